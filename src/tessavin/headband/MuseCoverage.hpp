#pragma once

#include <map>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace tessavin {

// Seconds of observation, by how far the signal got at both ends of each tick interval.
struct MuseCoverage {
    double observedSeconds = 0;
    double receivedSeconds = 0;
    double continuousSeconds = 0;
    double analyzableSeconds = 0;
    double interpretedSeconds = 0;
    std::map<std::string, double> reasonSeconds;

    nlohmann::ordered_json toJson() const;
    static std::optional<MuseCoverage> fromJson(const nlohmann::json& json);

    bool operator==(const MuseCoverage&) const = default;
};

}  // namespace tessavin
