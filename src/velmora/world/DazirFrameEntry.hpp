#pragma once

#include "velmora/world/DazirMetalView.hpp"

namespace velmora {

// The one call through which an ocean view draws a frame into a drawable. Until the renderer's full frame
// routine is in, it advances the clocks, the smoothing and the camera and fills the drawable with the sea's
// background colour; switching it to the frame routine changes nothing else in the view.
namespace DazirFrameEntry {

// The sea's background, behind everything the passes draw (linear RGB).
inline constexpr double background[3] = {0.031, 0.061, 0.087};

void draw(DazirRenderer& renderer, const DazirMetalView::Drawable& drawable, double uptime);

} // namespace DazirFrameEntry
} // namespace velmora
