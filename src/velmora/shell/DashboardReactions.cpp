/*
 * Brings the window's state into line after an event, working directly on the DashboardState it is
 * handed. The functions for an opened panel or card lower the flags of its rivals and never raise
 * its own, which is left to the caller.
 */
#include "velmora/shell/DashboardReactions.hpp"

namespace velmora::DashboardReactions {

namespace {

// Leaves toolsOpen alone, since toolsOpened, collectionOpened and labOpened all have to keep the
// tools panel.
void closeCardsAndEeg(DashboardState& state)
{
    state.eegOpen = false;
    state.showCameraHelp = false;
    state.worldSourceExplanation.reset();
}

} // namespace

void toolsOpened(DashboardState& state)
{
    closeCardsAndEeg(state);
    state.toolsButtonFocused = false;
}

void eegOpened(DashboardState& state)
{
    state.toolsOpen = false;
    state.toolsButtonFocused = false;
    state.showCameraHelp = false;
    state.worldSourceExplanation.reset();
}

void cameraHelpOpened(DashboardState& state)
{
    state.toolsOpen = false;
    state.eegOpen = false;
    state.worldSourceExplanation.reset();
}

void worldSourceShown(DashboardState& state)
{
    state.toolsOpen = false;
    state.eegOpen = false;
    state.showCameraHelp = false;
}

void worldCovered(DashboardState& state)
{
    state.closeCornerPanels();
}

void collectionOpened(DashboardState& state)
{
    closeCardsAndEeg(state);
}

void labOpened(DashboardState& state)
{
    closeCardsAndEeg(state);
    if (state.compact()) {
        state.expanded = false;
    }
}

void storageErrorChanged(DashboardState& state, bool errorPresent)
{
    state.showStorageAlert = errorPresent;
}

void phaseChanged(DashboardState& state, tessavin::SessionPhase phase, bool hideInterface)
{
    switch (phase) {
    case tessavin::SessionPhase::resetting:
        // Back to the start, so a new reset does not resume at the step where an earlier one
        // stopped.
        state.resetStep = 0;
        state.expanded = hideInterface || state.compact();
        break;
    case tessavin::SessionPhase::resting:
        state.closeCornerPanels();
        state.expanded = false;
        break;
    default:
        state.expanded = false;
        break;
    }
}

} // namespace velmora::DashboardReactions
