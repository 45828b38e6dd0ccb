#pragma once

#include "kit/ui/View.hpp"

namespace velmora {

class AppModel;

/// The developer lab in the chrome's session row, given a close button for its card's top-trailing corner
/// (`labCloseButton`) that takes the lab away through the chrome.
kit::View ShellLabOverlay(AppModel& model, kit::View labPanel);

} // namespace velmora
