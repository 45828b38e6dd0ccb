#pragma once

#include "velmora/world/view/DazirMetalView.hpp"

namespace velmora {

// The one call through which an ocean view draws a frame into a drawable: the renderer's frame routine
// over the view as its surface. Returns what became of the frame: only a submitted one went to the GPU (an
// unchanged or throttled frame leaves the drawable as it was).
namespace DazirFrameEntry {

DazirRenderer::FrameStatus draw(DazirRenderer& renderer, DazirRenderSurface& surface,
                                const DazirMetalView::Drawable& drawable);

} // namespace DazirFrameEntry
} // namespace velmora
