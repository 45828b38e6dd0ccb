/*
 * Adds four sine partials to heavily smoothed noise under a slow swell, then advances time by one
 * sample.
 */
#include "velmora/audio/SpaceGenerator.hpp"

#include <cmath>
#include <numbers>

namespace velmora {

StereoFrame SpaceGenerator::next()
{
    constexpr double twoPi = 2 * std::numbers::pi;
    const double n = noise_.sampleDouble();
    dust_ = dust_ + (n - dust_) * 0.0025;
    const double swell = 0.67 + 0.17 * std::sin(0.13 * t_) + 0.08 * std::sin(0.051 * t_);
    const double low = 0.25 * std::sin(twoPi * 65.4 * t_) + 0.14 * std::sin(twoPi * 98.0 * t_);
    const double high = 0.1 * std::sin(twoPi * 130.8 * t_) + 0.06 * std::sin(twoPi * 196.1 * t_);
    const double d = (0.22 + 0.12 * std::sin(0.17 * t_)) * dust_;
    // The sides differ in the weight of the high partials, and the noise enters the right side
    // inverted and weaker, which widens the image.
    const double left = swell * (d + low + 0.9 * high);
    const double right = swell * (low + 1.1 * high - 0.7 * d);
    t_ = t_ + 1.0 / sampleRate;
    return {static_cast<float>(left), static_cast<float>(right)};
}

} // namespace velmora
