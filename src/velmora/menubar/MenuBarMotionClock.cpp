/*
 * Adds up the time between successive updates, wrapped at `period`; a clock that runs backwards
 * adds nothing and becomes the new starting point.
 */
#include "velmora/menubar/MenuBarMotionClock.hpp"

#include <cmath>

namespace velmora {

void MenuBarMotionClock::update(double now, bool animating)
{
    if (!std::isfinite(now) || now < 0 || !animating) {
        previous_.reset();
        return;
    }
    if (previous_ && *previous_ <= now && now - *previous_ <= 2)
        elapsed_ = std::fmod(elapsed_ + now - *previous_, period);
    previous_ = now;
}

} // namespace velmora
