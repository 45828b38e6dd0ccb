/*
 * Passes on only the drawable's texture, so its id, needed to free the slot, stays with the
 * caller.
 */
#include "velmora/world/view/DazirFrameEntry.hpp"

namespace velmora::DazirFrameEntry {

DazirRenderer::FrameStatus draw(DazirRenderer& renderer, DazirRenderSurface& surface,
                                const DazirMetalView::Drawable& drawable)
{
    return renderer.drawFrame(surface, drawable.texture);
}

} // namespace velmora::DazirFrameEntry
