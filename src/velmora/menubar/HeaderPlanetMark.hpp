#pragma once

#include "kit/ui/View.hpp"

namespace velmora {

// The small planet at the leading end of the main window's header: the tray's
// planet mark, still most of the time, turning for a few seconds when it comes
// on screen and while the pointer rests on it (see `HeaderPlanetMarkSpin`).
struct HeaderPlanetMark {
    // Whether the mark may move at all (no reduced motion, the window visible).
    bool animates = true;
    bool lowPowerMode = false;

    static constexpr double width = 38;
    static constexpr double height = 28;

    kit::View body() const;
    operator kit::View() const { return body(); }
};

// One still frame of the mark for a time in seconds: a turn every 24 s, an orbit every 7 s.
kit::View HeaderPlanetMarkFrame(double seconds);

} // namespace velmora
