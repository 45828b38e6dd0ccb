#pragma once

#include "velmora/dashboard/DashboardContext.hpp"
#include "velmora/shell/DashboardSlots.hpp"

#include <functional>
#include <memory>

namespace velmora {

class MenuBarPreviewLight;

/// Puts the round sheets into the main window's sheet slots (the intent sheet, the rest start sheet and
/// the wrap-up sheet, each closing by clearing the model flag that presents it) and the data-safety
/// banner along its top edge.
struct RoundSheetSlots {
    /// Fills each of those slots that the caller left empty; the others keep what they hold. The settings
    /// sheet's light preview plays on `menuBarLight` (none: a resting stand-in), and it holds
    /// `keepsakeSection` where the keepsake preferences go, and the footprints sheet holds
    /// `keepsakeFootprints` (none: nothing there); `seaWordsSection` is the settings' sea-words place.
    static void fillEmpty(DashboardSlots& slots, const DashboardContext& context,
                          std::shared_ptr<MenuBarPreviewLight> menuBarLight = nullptr,
                          std::function<kit::View()> keepsakeSection = {},
                          std::function<kit::View()> keepsakeFootprints = {},
                          std::function<kit::View()> seaWordsSection = {});
};

} // namespace velmora
