/*
 * Chooses a view's budget by fixed precedence: hidden, away, steering, rest overlay, background
 * work, then ambient. The first two return early with no frames driven, so battery, low power mode
 * and heat matter just for the tiers after them.
 */
#include "tessavin/world/RenderPowerPolicy.hpp"

#include <algorithm>

namespace tessavin::RenderPowerPolicy {

RenderPowerBudget budget(const RenderPowerInputs& in)
{
    using Tier = RenderPowerBudget::Tier;
    RenderPowerBudget b;
    b.maxDrawableWidth = in.restOverlay ? restDrawableWidth : fullDrawableWidth;
    const bool hot = in.thermal == RenderPowerInputs::Thermal::serious ||
                     in.thermal == RenderPowerInputs::Thermal::critical;
    // A NaN idle time compares false and so never reaches the threshold.
    const bool idleAway = in.idleHintEnabled && !in.interacting && !in.restOverlay && in.idleSeconds &&
                          *in.idleSeconds >= idleAwaySeconds;

    if (!in.visible) {
        b.tier = Tier::hidden;
        b.framesPerSecond = 0;
        b.drawsOnlyOnChange = false;
        b.releasesTargetsAfter = hiddenReleaseDelay;
        return b;
    }
    // A locked screen wins even over steering and a rest overlay, while the idle pause gives way
    // to both.
    if (in.away || idleAway) {
        b.tier = Tier::away;
        b.framesPerSecond = 0;
        b.drawsOnlyOnChange = false;
        return b;
    }
    if (in.interacting) {
        b.tier = Tier::interactive;
        b.framesPerSecond = in.onBattery || in.lowPowerMode || hot ? 30 : 60;
    } else if (in.restOverlay) {
        b.tier = Tier::rest;
        // On battery the rate starts at 15, and low power or heat then caps it at 12; `min` keeps
        // the cap from raising it.
        b.framesPerSecond = in.onBattery ? 15 : 24;
        if (in.lowPowerMode || hot) {
            b.framesPerSecond = std::min(b.framesPerSecond, 12);
        }
    } else if ((in.phase == SessionPhase::working || in.phase == SessionPhase::wrapUp) && !in.keyWindow) {
        b.tier = Tier::working;
        b.framesPerSecond = in.onBattery ? 6 : 10;
    } else {
        b.tier = Tier::ambient;
        b.framesPerSecond = in.onBattery || in.lowPowerMode || hot ? 12 : 24;
    }
    // Steering moves the picture, so it turns frame skipping off even with reduced motion.
    b.drawsOnlyOnChange = in.reducedMotion && !in.interacting;
    return b;
}

} // namespace tessavin::RenderPowerPolicy
