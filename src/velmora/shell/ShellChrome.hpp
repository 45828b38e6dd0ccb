#pragma once

#include "velmora/shell/ShellTier.hpp"

namespace velmora {

/// Which parts of the window chrome show; the views only read it. The chrome animates whenever it changes.
struct ShellChrome {
    ShellTier tier = ShellTier::ambient;
    bool topBar = false;
    bool sessionPanel = false;
    bool statusLine = false;
    bool workLine = false;
    bool startAffordance = false;
    bool restOverlay = false;
    bool cameraControls = false;
    bool showInterfaceButton = false;
    bool timerText = false;
    bool lab = false;
    bool overviewShortcutEnabled = false;
    bool restEscapeEndsRest = false;

    friend bool operator==(const ShellChrome&, const ShellChrome&) = default;
};

} // namespace velmora
