#include "tessavin/world/RenderIdleWatch.hpp"

#include "tessavin/world/RenderPowerPolicy.hpp"

#include <cmath>

namespace tessavin {

RenderIdleWatch::Observation RenderIdleWatch::observe(std::optional<double> idleSeconds)
{
    if (!idleSeconds || !std::isfinite(*idleSeconds) || *idleSeconds < 0) {
        // Without a usable idle time the view is not away. If it was, say so: the poller stops here, and a
        // view budgeted "away" would otherwise stay frozen until some other change woke it.
        const bool changed = isAway;
        isAway = false;
        return {std::nullopt, changed};
    }
    const double idle = *idleSeconds;
    const bool away = idle >= RenderPowerPolicy::idleAwaySeconds;
    const bool changed = away != isAway;
    isAway = away;
    if (away) {
        return {idle - RenderPowerPolicy::idleAwaySeconds < fastAwaySeconds ? 1.0 : slowPoll, changed};
    }
    const double remaining = RenderPowerPolicy::idleAwaySeconds - idle;
    return {remaining > 15 ? remaining - 10 : 1.0, changed};
}

} // namespace tessavin
