#pragma once

namespace velmora {

// The phase of the body-signal response of one view: one turn per period, a long gap advancing at most 30 s.
struct DazirLocalResponsePhase {
    double radians = 0;

    void advance(double delta, double period, bool paused);
};

} // namespace velmora
