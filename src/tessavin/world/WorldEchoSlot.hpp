#pragma once

#include <cstdint>

namespace tessavin {

/// Where an echo float hangs.
struct WorldEchoSlot {
    /// Days since the echo epoch day (0 on that day).
    std::int64_t day = 0;
    /// Place of the round among the day's kept rounds in finishing order, 0 to 5.
    std::int64_t ordinal = 0;
    /// In [0, 1), hashed from the round's id: the same round always gets the same value.
    double jitter = 0;

    friend bool operator==(const WorldEchoSlot&, const WorldEchoSlot&) = default;
};

} // namespace tessavin
