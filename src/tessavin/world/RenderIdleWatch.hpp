#pragma once

#include <optional>

namespace tessavin {

/// Turns the system's idle time into an away state and tells the poller when to look again: about 10 s before
/// the five minutes could run out, every second over the last 15 s and the first minute away, every 3 s
/// after.
struct RenderIdleWatch {
    struct Observation {
        /// Delay before the next look; none: don't look again.
        std::optional<double> next;
        /// Whether `isAway` flipped in this look.
        bool changed = false;
        friend bool operator==(const Observation&, const Observation&) = default;
    };

    static constexpr double fastAwaySeconds = 60.0;
    static constexpr double slowPoll = 3.0;

    bool isAway = false;

    Observation observe(std::optional<double> idleSeconds);

    friend bool operator==(const RenderIdleWatch&, const RenderIdleWatch&) = default;
};

} // namespace tessavin
