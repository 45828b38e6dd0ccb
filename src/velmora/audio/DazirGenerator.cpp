/*
 * Filters one noise stream at two speeds, swells the slower part and pans the sum.
 */
#include "velmora/audio/DazirGenerator.hpp"

#include <cmath>

namespace velmora {

double DazirGenerator::pan(double t)
{
    return 0.1 * std::sin(0.11 * t);
}

StereoFrame DazirGenerator::next()
{
    const double n = noise_.sampleDouble();
    slow_ = slow_ + (n - slow_) * 0.021;
    fast_ = fast_ + (n - fast_) * 0.095;
    // The swell stays between 0.13 and 0.83, so the slow part never flips its sign.
    const double swell = 0.48 + 0.25 * std::sin(0.21 * t_) + 0.1 * std::sin(0.37 * t_);
    const double m = slow_ * swell * 2.5 + fast_ * 0.12;
    const double p = pan(t_);
    t_ = t_ + 1.0 / sampleRate;
    return {static_cast<float>(m * (1 - p)), static_cast<float>(m * (1 + p))};
}

} // namespace velmora
