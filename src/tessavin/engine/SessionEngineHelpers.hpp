#pragma once

#include "kit/foundation/Date.hpp"
#include "tessavin/records/SessionPhase.hpp"

#include <cmath>
#include <optional>

// Small rules the session engine's parts share; private to the engine's sources.
namespace tessavin::SessionEngineHelpers {

// A phase whose timer runs down.
inline bool isTimed(SessionPhase phase)
{
    return phase == SessionPhase::working || phase == SessionPhase::wrapUp || phase == SessionPhase::resting;
}

// A phase of the work part of a round (no phase is not one).
inline bool isWork(std::optional<SessionPhase> phase)
{
    return phase == SessionPhase::working || phase == SessionPhase::wrapUp;
}

// A phase that waits for the person to come back before anything runs on.
inline bool isWaiting(SessionPhase phase)
{
    return phase == SessionPhase::returning || phase == SessionPhase::paused ||
           phase == SessionPhase::resetting;
}

// Both clocks readable: a moment or an uptime that is not a number changes nothing.
inline bool finite(kit::Date now, double uptime)
{
    return std::isfinite(now.seconds) && std::isfinite(uptime);
}

inline kit::Date earlier(kit::Date a, kit::Date b)
{
    return b < a ? b : a;
}

inline kit::Date later(kit::Date a, kit::Date b)
{
    return a < b ? b : a;
}

} // namespace tessavin::SessionEngineHelpers
