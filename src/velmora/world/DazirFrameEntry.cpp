/*
 * Reduces the renderer's frame status to a bool: anything but submitted becomes false, without the
 * reason.
 */
#include "velmora/world/DazirFrameEntry.hpp"

namespace velmora::DazirFrameEntry {

bool draw(DazirRenderer& renderer, DazirRenderSurface& surface, const DazirMetalView::Drawable& drawable)
{
    return renderer.drawFrame(surface, drawable.texture) == DazirRenderer::FrameStatus::submitted;
}

} // namespace velmora::DazirFrameEntry
