#pragma once

#include "velmora/shell/DashboardSlots.hpp"
#include "velmora/tools/ShellToolsServices.hpp"

namespace velmora {

/// Puts the tools button into the main window's header and the tools panel over its content. The window's
/// own state holds the open flag, the camera pin and the button's focus.
struct ToolsPanelSlots {
    static void fill(DashboardSlots& slots, ShellToolsServices services);
};

} // namespace velmora
