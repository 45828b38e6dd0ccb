/*
 * Scales a top speed of 0.0105 by separate factors for zoom, idle time, sway and pauses, so the
 * orbit rests whenever the zoom, idle or pause factor is 0.
 */
#include "tessavin/world/AutonomousOrbit.hpp"

#include "kit/foundation/Numeric.hpp"

#include <algorithm>
#include <cmath>

namespace tessavin {

float AutonomousOrbit::rate(double time, double secondsSinceInteraction, float zoom, bool enabled,
                            bool reducedMotion)
{
    if (!enabled || reducedMotion)
        return 0;
    if (!std::isfinite(time) || !std::isfinite(secondsSinceInteraction) || !std::isfinite(zoom))
        return 0;
    if (secondsSinceInteraction <= 20 || zoom >= 0.66f)
        return 0;
    const double t = std::clamp(time, 0.0, 1e9);
    // The sway factor stays between 0.56 and 1; the pause factor is 0 while its sine is at or
    // below -0.8.
    const double rate = (1 - kit::smoothstep<double>(0.36, 0.66, std::max(static_cast<double>(zoom), 0.0))) *
                        kit::smoothstep<double>(20, 38, secondsSinceInteraction) *
                        (0.78 + 0.22 * std::sin(t / 23 + 0.5)) *
                        kit::smoothstep<double>(0.1, 0.88, 0.5 + 0.5 * std::sin(t / 57 + 1.2)) * 0.0105;
    return static_cast<float>(rate);
}

} // namespace tessavin
