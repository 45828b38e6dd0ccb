#pragma once

#include "kit/ui/View.hpp"

namespace velmora {

// The surface every card over the world wears: padding, a deep translucent
// gradient, rounded continuous corners, a faint inner edge and a soft shadow.
kit::View dazirPanel(kit::View content);

} // namespace velmora
