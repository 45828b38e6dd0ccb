#pragma once

namespace kit {

/// How the desktop keeps a window: above every other, on every workspace, covering its screen. The
/// backend asks the window manager for them; a desktop without one ignores them.
struct WindowStates {
    bool above = false;
    bool onEveryWorkspace = false;
    bool fullScreen = false;

    bool any() const { return above || onEveryWorkspace || fullScreen; }
    bool operator==(const WindowStates&) const = default;
};

} // namespace kit
