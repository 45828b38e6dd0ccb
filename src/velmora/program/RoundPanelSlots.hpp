#pragma once

#include "velmora/dashboard/DashboardContext.hpp"
#include "velmora/dashboard/DashboardInputs.hpp"
#include "velmora/shell/DashboardSlots.hpp"

namespace velmora {

class DashboardView;

/// Puts the round panels into the main window: the header, the bottom bar (with the camera controls),
/// the world caption, the phase's panel, the direction check and today's task list. The panels read
/// and write the window's own state through bindings onto the dashboard, so it stays the one source.
struct RoundPanelSlots {
    /// Fills each of those slots that the caller left empty; the others keep what they hold.
    static void fillEmpty(DashboardSlots& slots, const DashboardContext& context);
    /// The dashboard's state as the panels' inputs: reads go to its state, writes through its setters.
    static DashboardInputs inputs(DashboardView& dashboard, bool systemReduceMotion);
    /// The phase's panel for the snapshot's phase; nothing while resting.
    static kit::View phasePanel(const DashboardContext& context, const DashboardInputs& inputs);
};

} // namespace velmora
