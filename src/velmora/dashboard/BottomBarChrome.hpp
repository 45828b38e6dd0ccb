#pragma once

namespace velmora {

/// What the window's chrome decides for the bottom bar: which leading element may show and whether the
/// camera controls and the remaining time show.
struct BottomBarChrome {
    bool statusLine = false;
    bool workLine = false;
    bool sessionPanel = false;
    bool startAffordance = false;
    bool cameraControls = false;
    bool timerText = false;
};

} // namespace velmora
