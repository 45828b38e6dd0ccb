#include "velmora/world/DazirFrameEntry.hpp"

#include "kit/gpu/CommandBuffer.hpp"
#include "kit/gpu/RenderCommandEncoder.hpp"
#include "kit/gpu/RenderPassDescriptor.hpp"

namespace velmora::DazirFrameEntry {

void draw(DazirRenderer& renderer, const DazirMetalView::Drawable& drawable, double uptime)
{
    const float elapsed = renderer.takeFrameStep(uptime);
    renderer.advanceClocks(elapsed);
    renderer.advanceSmoothing(elapsed);
    renderer.camera.advance(elapsed, renderer.autonomousMotion && !renderer.reducedMotion);
    if (!drawable.texture || !renderer.queue()) {
        return;
    }
    kit::RenderPassDescriptor pass;
    pass.label = "Ocean Frame";
    pass.colorAttachments[0].texture = drawable.texture;
    pass.colorAttachments[0].loadAction = kit::RenderPassDescriptor::LoadAction::clear;
    pass.colorAttachments[0].clearColor = {background[0], background[1], background[2], 1};
    std::shared_ptr<kit::CommandBuffer> commands = renderer.queue()->makeCommandBuffer();
    commands->label = "Ocean Frame";
    kit::RenderCommandEncoder encoder = commands->makeRenderCommandEncoder(pass);
    encoder.endEncoding();
    commands->commit();
}

} // namespace velmora::DazirFrameEntry
