/*
 * Maps counted and declared seconds to the light's breath, sunrise, strength and ripple. Nothing
 * is remembered, so equal inputs give equal light. The two sunrise functions expect the 0 … 1
 * result of `sweep`, not seconds.
 */
#include "tessavin/world/FocusLight.hpp"

#include "kit/foundation/Numeric.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tessavin::FocusLight {

double breath(double countedSeconds)
{
    if (!std::isfinite(countedSeconds)) {
        return 0.5;
    }
    return 0.5 -
           0.5 * std::cos(2 * std::numbers::pi * std::fmod(countedSeconds, breathPeriod) / breathPeriod);
}

double sweep(double countedSeconds)
{
    if (!std::isfinite(countedSeconds)) {
        return 1;
    }
    return std::clamp(countedSeconds / sweepSeconds, 0.0, 1.0);
}

double sunriseEnvelope(double s)
{
    if (!std::isfinite(s) || s <= 0 || s >= 1) {
        return 0;
    }
    const double a = std::min(8 * s, 1.0);
    // `a` reaches 1 at s = 0.125 and `c` leaves 0 at s = 0.5, so the envelope holds 1 between
    // them; at s = 0.75 it is 0.5.
    const double c = std::max(2 * s - 1, 0.0);
    return kit::smoothstepUnclamped<double>(a) * (1 - kit::smoothstepUnclamped<double>(c));
}

double sunriseAngle(double s)
{
    const double u = std::isfinite(s) ? std::clamp(s, 0.0, 1.0) : 1.0;
    return kit::smoothstepUnclamped<double>(u) * 2.12 - 0.12;
}

double strength(double countedWorkSeconds, double declaredSeconds)
{
    if (!std::isfinite(declaredSeconds) || declaredSeconds <= 0 || !std::isfinite(countedWorkSeconds)) {
        return startStrength;
    }
    const double share = countedWorkSeconds / declaredSeconds;
    if (!(share > 0)) {
        return startStrength;
    }
    // Half the declared time gives a strength of 0.7.
    return startStrength + (1 - startStrength) * kit::smoothstepUnclamped<double>(std::min(share, 1.0));
}

double ripple(double counted, double declared)
{
    if (!std::isfinite(counted) || counted <= 0) {
        return 0;
    }
    const double regular = std::floor(counted / rippleInterval) * rippleInterval;
    double start = regular;
    if (std::isfinite(declared) && declared > rippleSeconds) {
        // The end ripple starts early enough to finish exactly at the declared end.
        const double end = declared - rippleSeconds;
        // Starts less than 28 s apart count as a clash and the end ripple wins. With 1530 s
        // declared it starts at 1516, so the ripple due at 1500 is dropped and 1505 returns 0.
        if (std::abs(regular - end) < 2 * rippleSeconds) {
            if (counted >= end && end >= 0) {
                start = end;
            } else {
                return 0;
            }
        } else {
            // Otherwise the latest start already reached applies. With 1500 s declared, 1490 has a
            // regular start of 1200 but passed the end start of 1486, giving a progress of 4/14.
            start = counted >= end && regular <= end ? end : regular;
        }
    }
    if (start <= 0) {
        return 0; // no ripple at the very start of a round
    }
    const double p = (counted - start) / rippleSeconds;
    return p > 0 && p < 1 ? p : 0;
}

} // namespace tessavin::FocusLight
