/*
 * Turns a view's response angle by step over period of a full turn, wrapped below 2π.
 */
#include "velmora/world/frame/DazirLocalResponsePhase.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velmora {

void DazirLocalResponsePhase::advance(double delta, double period, bool paused)
{
    if (paused || !std::isfinite(delta) || !(delta > 0)) {
        return;
    }
    const double step = std::min(delta, 30.0);
    // A step of 3 s at period 2 uses 6, adding half a turn.
    const double p = std::isfinite(period) ? std::clamp(period, 6.0, 9.0) : 7.5;
    radians = std::fmod(radians + 2 * step * std::numbers::pi / p, 2 * std::numbers::pi);
}

} // namespace velmora
