#pragma once

#include "velmora/world/DazirMetalView.hpp"

namespace velmora {

// The one call through which an ocean view draws a frame into a drawable: the renderer's frame routine
// over the view as its surface. Returns whether a frame went to the GPU (an unchanged or throttled frame
// leaves the drawable as it was).
namespace DazirFrameEntry {

bool draw(DazirRenderer& renderer, DazirRenderSurface& surface, const DazirMetalView::Drawable& drawable);

} // namespace DazirFrameEntry
} // namespace velmora
