#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace tessavin {

// Counters of one headband stream: what arrived, what was accepted, and why the rest was not.
struct MuseStreamHealth {
    std::int64_t received = 0;
    std::int64_t accepted = 0;
    std::int64_t missingValues = 0;
    std::int64_t discontinuities = 0;
    std::map<std::string, std::int64_t> reasons;
    std::optional<double> lastArrival;
    std::optional<double> lastAccepted;
    std::optional<double> continuousSince;
    std::optional<double> nominalRate;
    std::optional<double> observedRate;
    std::string lastReason = "waiting";
    std::optional<double> clockSkewSeconds;

    // The six counters and texts are always written and required; the optional times only when present.
    nlohmann::ordered_json toJson() const;
    static std::optional<MuseStreamHealth> fromJson(const nlohmann::json& json);

    bool operator==(const MuseStreamHealth&) const = default;
};

}  // namespace tessavin
