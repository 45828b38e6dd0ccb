/*
 * Wraps the elapsed time into one inhale-plus-exhale cycle and reads phase, expansion and progress
 * from the position in it, with no state between calls.
 */
#include "tessavin/world/BreathingGuide.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tessavin::BreathingGuide {
namespace {

double seconds(double value, double fallback)
{
    // The lower bound of 1 also keeps the divisors in `state` above zero.
    return std::isfinite(value) ? std::clamp(value, 1.0, 20.0) : fallback;
}

} // namespace

BreathingState state(double elapsed, double inhale, double exhale)
{
    const double in = seconds(inhale, 4);
    const double out = seconds(exhale, 6);
    const double t = std::isfinite(elapsed) && elapsed > 0 ? elapsed : 0.0;
    // With 4 s in and 6 s out, 13 s lands at position 3: inhale, progress 0.75.
    const double position = std::fmod(t, in + out);
    if (position < in) {
        const double progress = std::clamp(position / in, 0.0, 1.0);
        return {BreathingPhase::inhale, (1 - std::cos(std::numbers::pi * progress)) / 2, progress};
    }
    const double progress = std::clamp((position - in) / out, 0.0, 1.0);
    return {BreathingPhase::exhale, (1 + std::cos(std::numbers::pi * progress)) / 2, progress};
}

} // namespace tessavin::BreathingGuide
