#pragma once

#include <map>
#include <optional>
#include <string>

#include "kit/foundation/Json.hpp"

namespace tessavin {

// Seconds of observation, by how far the signal got at both ends of each tick interval.
struct MuseCoverage {
    double observedSeconds = 0;
    double receivedSeconds = 0;
    double continuousSeconds = 0;
    double analyzableSeconds = 0;
    double interpretedSeconds = 0;
    std::map<std::string, double> reasonSeconds;

    bool operator==(const MuseCoverage&) const = default;
};

} // namespace tessavin

template <> struct kit::JsonCoding<tessavin::MuseCoverage> {
    static Json encode(const tessavin::MuseCoverage& value);
    static tessavin::MuseCoverage decode(const Json& value, const std::string& path);
};
