/*
 * Works out from the passed-in times alone when the mark turns, with no timer of its own. Calls
 * that start or stop the turning first settle a stop that has come due, so a late call still
 * freezes the mark at its due time.
 */
#include "velmora/menubar/HeaderPlanetMarkSpin.hpp"

namespace velmora {

void HeaderPlanetMarkSpin::settle(double now)
{
    if (spinning_ && stopAt_ && !hovering_ && now >= *stopAt_) {
        restAt_ = *stopAt_;
        spinning_ = false;
        stopAt_.reset();
    }
}

void HeaderPlanetMarkSpin::spin(bool holding, double now)
{
    settle(now);
    if (!animates_ || lowPower_)
        return;
    spinning_ = true;
    stopAt_.reset();
    if (!holding)
        stopAt_ = now + spinAfterExit;
}

void HeaderPlanetMarkSpin::stop(double now)
{
    settle(now);
    stopAt_.reset();
    // A mark already at rest keeps its frame; only a turning one takes `now`.
    if (spinning_)
        restAt_ = now;
    spinning_ = false;
}

void HeaderPlanetMarkSpin::hover(bool inside, double now)
{
    settle(now);
    hovering_ = inside;
    spin(inside, now);
}

void HeaderPlanetMarkSpin::setAnimates(bool animates, double now)
{
    if (animates == animates_)
        return;
    animates_ = animates;
    if (!animates)
        stop(now);
}

void HeaderPlanetMarkSpin::setLowPower(bool lowPower, double now)
{
    if (lowPower == lowPower_)
        return;
    lowPower_ = lowPower;
    if (lowPower)
        stop(now);
}

bool HeaderPlanetMarkSpin::isSpinning(double now) const
{
    if (!spinning_)
        return false;
    return !stopAt_ || hovering_ || now < *stopAt_;
}

double HeaderPlanetMarkSpin::frameSeconds(double now) const
{
    if (isSpinning(now))
        return now;
    // This const query cannot settle, so it returns what `settle` would store: with `appear` at 10
    // and a query at 20, frame 16.
    if (spinning_ && stopAt_)
        return *stopAt_; // the delayed stop came due: the frame it froze on
    return restAt_;
}

} // namespace velmora
