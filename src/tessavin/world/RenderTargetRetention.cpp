/*
 * Measures how long a view has been hidden and reports the release of its targets once per spell.
 * `update` keeps the spell's state and must see visible budgets too, since they reset it;
 * `secondsUntilRelease` just reads that state.
 */
#include "tessavin/world/RenderTargetRetention.hpp"

#include <algorithm>
#include <cmath>

namespace tessavin {

bool RenderTargetRetention::update(const RenderPowerBudget& budget, bool restOverlayActive, double now)
{
    if (budget.tier != RenderPowerBudget::Tier::hidden || !budget.releasesTargetsAfter) {
        hiddenSince.reset();
        released = false;
        return false;
    }
    // An uptime that is not a number can't start or shorten a spell.
    if (std::isfinite(now)) {
        // Keeping the earliest time means a clock that steps back can't make the elapsed time
        // negative.
        hiddenSince = std::min(hiddenSince.value_or(now), now);
    }
    if (released) {
        return false;
    }
    const bool due = hiddenSince && std::isfinite(now) && now - *hiddenSince >= *budget.releasesTargetsAfter;
    if (restOverlayActive || due) {
        released = true;
        return true;
    }
    return false;
}

std::optional<double> RenderTargetRetention::secondsUntilRelease(const RenderPowerBudget& budget,
                                                                 double now) const
{
    if (budget.tier != RenderPowerBudget::Tier::hidden || released || !budget.releasesTargetsAfter) {
        return std::nullopt;
    }
    // With a start at 100, a delay of 60 and `now` at 130, 30 s remain.
    const double seconds = hiddenSince.value_or(now) + *budget.releasesTargetsAfter - now;
    return std::isfinite(seconds) ? std::max(0.0, seconds) : *budget.releasesTargetsAfter;
}

} // namespace tessavin
