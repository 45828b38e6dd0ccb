/*
 * Turns a breath position into the halo's look and steps its fade. No state is kept, so the caller
 * must pass the last `presence` result back in as `previous`.
 */
#include "tessavin/world/CosmicHalo.hpp"

#include "tessavin/world/BreathingGuide.hpp"

#include <algorithm>
#include <cmath>

namespace tessavin::CosmicHalo {

CosmicHaloFrame frame(double expansion, bool reducedMotion)
{
    double e = 0.5;
    if (!reducedMotion) {
        e = std::isfinite(expansion) ? std::clamp(expansion, 0.0, 1.0) : 0.0;
    }
    // At e = 0.5 the radius is 1.30, the brightness 0.79 and the glow 0.16.
    return {settledRadius + (inhaledRadius - settledRadius) * e, settledBrightness + 0.42 * e,
            settledGlow + (inhaledGlow - settledGlow) * e, e};
}

CosmicHaloFrame frame(double elapsed, double inhale, double exhale, bool reducedMotion)
{
    return frame(BreathingGuide::state(elapsed, inhale, exhale).expansion, reducedMotion);
}

double presence(double previous, bool showing, double elapsed, bool reducedMotion)
{
    const double target = showing ? 1.0 : 0.0;
    if (reducedMotion) {
        return target;
    }
    // One second covers about half of the remaining way, in one frame or many.
    const double k = std::isfinite(elapsed) && elapsed > 0 ? 1.0 - std::exp(-fadeRate * elapsed) : 0.0;
    const double p = std::isfinite(previous) ? std::clamp(previous, 0.0, 1.0) : 0.0;
    const double v = p + k * (target - p);
    // The exponential only approaches its target, so the last 0.001 is closed here.
    return std::abs(v - target) < 0.001 ? target : v;
}

bool shows(bool resting, double breathingStyle, bool enabled)
{
    return resting && enabled && breathingStyle > 0;
}

} // namespace tessavin::CosmicHalo
