#pragma once

#include <cstdint>
#include <optional>

namespace tessavin {

/// Tells the director whether the machine stayed awake through the interval since the previous world
/// update: awake at both updates, with no sleep, screen lock or display change in between. Without that
/// proof a long interval is taken as sleep and earns no awake time.
struct WorldAwakeContinuity {
    /// Counts presence changes; wraps.
    std::uint64_t serial = 0;
    /// The serial seen at the previous tick.
    std::optional<std::uint64_t> serialAtLastTick;
    bool awakeAtLastTick = false;

    /// Sleep, screen lock, display sleep or wake.
    void presenceChanged() { serial += 1; }

    /// Called once per world update; its result is the update's `awakeThroughout`.
    bool tick(bool awake)
    {
        const bool throughout = awake && awakeAtLastTick && serialAtLastTick && *serialAtLastTick == serial;
        serialAtLastTick = serial;
        awakeAtLastTick = awake;
        return throughout;
    }

    friend bool operator==(const WorldAwakeContinuity&, const WorldAwakeContinuity&) = default;
};

} // namespace tessavin
