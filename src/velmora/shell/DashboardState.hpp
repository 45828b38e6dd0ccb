#pragma once

#include "kit/ui/Geometry.hpp"
#include "velmora/viewkit/ShellMetrics.hpp"
#include "velmora/viewkit/ShellWindowSizeKey.hpp"

#include <optional>
#include <string>

namespace velmora {

/// The main window's own state, beside the model: never saved, fresh with every new root.
struct DashboardState {
    std::string taskDraft;
    int resetStep = 0;
    bool showStorageAlert = false;
    bool showCameraHelp = false;
    std::optional<std::string> worldSourceExplanation;
    int cameraOverviewToken = 0;
    bool expanded = false;
    bool pointerActive = false;
    bool pointerNearBottom = false;
    bool toolsOpen = false;
    bool cameraPinned = false;
    bool eegOpen = false;
    kit::Size windowSize = ShellWindowSizeKey::defaultValue;
    bool shellFocused = false;
    bool toolsButtonFocused = false;
    /// The gift card's presenter asks for the card.
    bool giftCardShown = false;

    bool compact() const { return ShellMetrics::isCompact(windowSize); }
    /// The EEG mode panel, the camera help card or the world-source card.
    bool cornerPanelOpen() const { return eegOpen || showCameraHelp || worldSourceExplanation.has_value(); }
    /// The world, the chrome and the EEG button take no clicks while a panel lies over them.
    bool baseBlocked() const { return toolsOpen || cornerPanelOpen(); }
    void closeCornerPanels()
    {
        toolsOpen = false;
        eegOpen = false;
        showCameraHelp = false;
        worldSourceExplanation.reset();
    }

    friend bool operator==(const DashboardState&, const DashboardState&) = default;
};

} // namespace velmora
