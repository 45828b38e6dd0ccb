/*
 * Plain record that the signal pipeline updates per sample and that can be stored as JSON.
 */
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "kit/foundation/Json.hpp"

namespace tessavin {

// Counters of one headband stream: what arrived, what was accepted, and why the rest was not.
struct MuseStreamHealth {
    std::int64_t received = 0;
    std::int64_t accepted = 0;
    // Counts single absent values, not samples, so one sample can add several.
    std::int64_t missingValues = 0;
    std::int64_t discontinuities = 0;
    // Occurrences by rejection reason; a sample after a timeline gap can count here and as
    // accepted.
    std::map<std::string, std::int64_t> reasons;
    std::optional<double> lastArrival;
    std::optional<double> lastAccepted;
    std::optional<double> continuousSince;
    std::optional<double> nominalRate;
    std::optional<double> observedRate;
    std::string lastReason = "waiting";
    // Arrival time minus the time the sample clock assigned.
    std::optional<double> clockSkewSeconds;

    bool operator==(const MuseStreamHealth&) const = default;
};

} // namespace tessavin

template <> struct kit::JsonCoding<tessavin::MuseStreamHealth> {
    static Json encode(const tessavin::MuseStreamHealth& value);
    static tessavin::MuseStreamHealth decode(const Json& value, const std::string& path);
};
