#pragma once

#include "kit/ui/View.hpp"
#include "velmora/shell/DashboardState.hpp"
#include "velmora/shell/RestOverlayConfiguration.hpp"
#include "velmora/shell/ShellChrome.hpp"

#include <functional>

namespace velmora {

class AppModel;
class DashboardView;

/// What a neighbouring view is handed when the main window places it.
struct DashboardSlotContext {
    AppModel& model;
    DashboardView& dashboard;
    const DashboardState& state;
    const ShellChrome& chrome;
};

using DashboardSlot = std::function<kit::View(const DashboardSlotContext&)>;

/// The places in the main window that other parts of the application fill. An empty slot draws
/// nothing and takes no input.
struct DashboardSlots {
    // Base layers, back to front.
    DashboardSlot world;
    std::function<kit::View(const RestOverlayConfiguration&)> restImmersion;
    DashboardSlot seaWords;
    // Inside the chrome.
    DashboardSlot header;
    /// The tools button at the end of the header's action capsule.
    DashboardSlot toolsButton;
    DashboardSlot sessionPanel;
    DashboardSlot directionCheck;
    DashboardSlot taskList;
    DashboardSlot worldCaption;
    DashboardSlot labPanel;
    DashboardSlot bottomBar;
    // Overlays, back to front.
    DashboardSlot dataSafetyBanner;
    DashboardSlot collectionHost;
    DashboardSlot eegButton;
    DashboardSlot eegPanel;
    DashboardSlot toolsPanel;
    DashboardSlot giftCard;
    // Sheets of the model's flags, with the notice of a parked menu action under each.
    DashboardSlot intentSheet;
    DashboardSlot recoverySheet;
    DashboardSlot settingsSheet;
    DashboardSlot reviewSheet;
    DashboardSlot footprintsSheet;
    DashboardSlot wrapUpSheet;
    DashboardSlot museLabSheet;
    DashboardSlot pendingActionNotice;
    // Behind the composition.
    DashboardSlot statusBarBridge;
};

} // namespace velmora
