#pragma once

#include "tessavin/records/SessionPhase.hpp"
#include "velmora/shell/DashboardState.hpp"

namespace velmora::DashboardReactions {

// At most one corner panel is open: opening one closes the others.
void toolsOpened(DashboardState& state);
void eegOpened(DashboardState& state);
void cameraHelpOpened(DashboardState& state);
void worldSourceShown(DashboardState& state);
/// The gift card, a session sheet or a hidden interface covers the world: every corner panel closes.
void worldCovered(DashboardState& state);
/// The collection sheet and the lab keep the tools panel.
void collectionOpened(DashboardState& state);
void labOpened(DashboardState& state);
void storageErrorChanged(DashboardState& state, bool errorPresent);
/// The reset flow opens in the expanded panel when the interface is hidden or the window compact; a
/// rest closes the corner panels; every phase change folds the panel otherwise.
void phaseChanged(DashboardState& state, tessavin::SessionPhase phase, bool hideInterface);

} // namespace velmora::DashboardReactions
