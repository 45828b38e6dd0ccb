#pragma once

#include "tessavin/records/SessionPhase.hpp"

namespace velmora {

/// What the chrome decision reads; the main window builds it afresh at every evaluation of its root.
struct ShellInputs {
    tessavin::SessionPhase phase = tessavin::SessionPhase::idle;
    bool hideInterface = false;
    bool strictRest = false;
    /// The window content is narrower than 820 points or lower than 560 points.
    bool compact = false;
    /// The session panel is expanded, or a direction check is pending during work.
    bool expanded = false;
    /// The pointer moved recently, or keyboard focus is in the chrome.
    bool pointerActive = false;
    /// The pointer is within 84 points of the window's bottom edge.
    bool pointerNearBottom = false;
    bool cameraPinned = false;
    bool toolsOpen = false;
    /// The EEG mode panel, the camera help card or the world-source card is open.
    bool cornerPanelOpen = false;
    bool showTimer = false;
    bool showLab = false;
    /// The gift card is asked for: outside a rest it lies over the whole window.
    bool giftCard = false;

    friend bool operator==(const ShellInputs&, const ShellInputs&) = default;
};

} // namespace velmora
