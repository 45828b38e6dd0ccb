#pragma once

#include "kit/foundation/Date.hpp"
#include "tessavin/seawords/SeaWordEnumerations.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessavin {

/// The scheduler's memory. Its JSON form (kept in the preferences) writes dates as seconds since
/// 2001-01-01 00:00:00 UTC and leaves absent optionals out; seed, draws, ambientSeconds and recentIDs are
/// required on reading, and any unknown moment name makes the whole value unreadable.
struct SeaWordSchedulerState {
    static constexpr std::size_t recentLimit = 32;

    std::uint64_t seed = 0;
    std::uint64_t draws = 0;
    double ambientSeconds = 0;
    std::optional<double> ambientThreshold;
    std::optional<kit::Date> lastShownAt;
    std::vector<std::string> recentIDs; ///< newest first
    std::optional<SeaWordMoment> pending;
    std::optional<kit::Date> pendingAt;

    SeaWordSchedulerState() = default;
    explicit SeaWordSchedulerState(std::uint64_t seedValue) : seed(seedValue) {}

    /// The next draw in [0, 1): SplitMix64 at step `draws` (counted first) from `seed`, its top 53 bits.
    double draw();

    friend bool operator==(const SeaWordSchedulerState&, const SeaWordSchedulerState&) = default;
};

} // namespace tessavin

template <> struct kit::JsonCoding<tessavin::SeaWordSchedulerState> {
    static Json encode(const tessavin::SeaWordSchedulerState& value);
    static tessavin::SeaWordSchedulerState decode(const Json& value, const std::string& path);
};
