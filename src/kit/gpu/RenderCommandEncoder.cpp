/*
 * Turns encoder calls into `GpuCommand` values handed to the command buffer; no GL call is made
 * here. State setters and draws go through the same `record`, so a draw follows the state set
 * before it. Arguments that are checked are checked before recording, so a call that throws
 * `GpuError` here adds no command. The encoder keeps no pass state of its own, only a plain
 * pointer to the buffer, which must outlive it.
 */
#include "kit/gpu/RenderCommandEncoder.hpp"

#include "kit/gpu/BindingTable.hpp"
#include "kit/gpu/CommandBuffer.hpp"
#include "kit/gpu/GpuError.hpp"

namespace kit {

using Stage = GpuCommand::Stage;

void RenderCommandEncoder::setRenderPipelineState(std::shared_ptr<RenderPipelineState> pipeline)
{
    buffer_->record(GpuCommand::SetRenderPipeline{std::move(pipeline)});
}

void RenderCommandEncoder::setDepthStencilState(std::shared_ptr<DepthStencilState> state)
{
    buffer_->record(GpuCommand::SetDepthStencil{std::move(state)});
}

void RenderCommandEncoder::setVertexBuffer(std::shared_ptr<Buffer> buffer, std::size_t offset,
                                           std::uint32_t index)
{
    // The index is checked before anything is recorded. The buffer pointer is not: null goes into
    // the command as given.
    BindingTable::checkIndex(index);
    buffer_->record(GpuCommand::SetBuffer{Stage::vertex, index, std::move(buffer), offset});
}

void RenderCommandEncoder::setFragmentBuffer(std::shared_ptr<Buffer> buffer, std::size_t offset,
                                             std::uint32_t index)
{
    BindingTable::checkIndex(index);
    buffer_->record(GpuCommand::SetBuffer{Stage::fragment, index, std::move(buffer), offset});
}

void RenderCommandEncoder::setBytes(Stage stage, const void* bytes, std::size_t length, std::uint32_t index)
{
    BindingTable::checkIndex(index);
    // 1 and 4096 are accepted, 0 and 4097 throw. The message spells the limit out, so change it
    // together with `maxInlineBytes`.
    if (length == 0 || length > maxInlineBytes) {
        throw GpuError("Inline bytes must be 1 to 4096 bytes");
    }
    // The bytes are stored first because the command refers to them by the offset this returns,
    // not by the caller's pointer. That lets a caller pass the address of a local variable.
    std::size_t offset = buffer_->storeBytes(bytes, length);
    buffer_->record(GpuCommand::SetBytes{stage, index, offset, length});
}

void RenderCommandEncoder::setVertexBytes(const void* bytes, std::size_t length, std::uint32_t index)
{
    // Shares its checks and storage with the fragment variant; only the recorded stage differs.
    setBytes(Stage::vertex, bytes, length, index);
}

void RenderCommandEncoder::setFragmentBytes(const void* bytes, std::size_t length, std::uint32_t index)
{
    setBytes(Stage::fragment, bytes, length, index);
}

void RenderCommandEncoder::setVertexTexture(std::shared_ptr<Texture> texture, std::uint32_t index)
{
    BindingTable::checkIndex(index);
    buffer_->record(GpuCommand::SetTexture{Stage::vertex, index, std::move(texture)});
}

void RenderCommandEncoder::setFragmentTexture(std::shared_ptr<Texture> texture, std::uint32_t index)
{
    BindingTable::checkIndex(index);
    buffer_->record(GpuCommand::SetTexture{Stage::fragment, index, std::move(texture)});
}

void RenderCommandEncoder::setFragmentSamplerState(std::shared_ptr<SamplerState> sampler, std::uint32_t index)
{
    BindingTable::checkIndex(index);
    // Samplers have a setter for the fragment stage only, yet the command still names its stage.
    buffer_->record(GpuCommand::SetSampler{Stage::fragment, index, std::move(sampler)});
}

void RenderCommandEncoder::setCullMode(CullMode mode)
{
    buffer_->record(GpuCommand::SetCullMode{mode});
}

void RenderCommandEncoder::setFrontFacingWinding(Winding winding)
{
    buffer_->record(GpuCommand::SetFrontFacing{winding});
}

void RenderCommandEncoder::setViewport(double originX, double originY, double width, double height,
                                       double znear, double zfar)
{
    // Values pass through unchecked; a caller that omits the depth range gets 0 to 1.
    buffer_->record(GpuCommand::SetViewport{originX, originY, width, height, znear, zfar});
}

void RenderCommandEncoder::setDepthBias(float depthBias, float slopeScale, float clamp)
{
    buffer_->record(GpuCommand::SetDepthBias{depthBias, slopeScale, clamp});
}

void RenderCommandEncoder::setScissorRect(std::uint32_t x, std::uint32_t y, std::uint32_t width,
                                          std::uint32_t height)
{
    buffer_->record(GpuCommand::SetScissor{x, y, width, height});
}

void RenderCommandEncoder::drawPrimitives(PrimitiveType type, std::uint32_t vertexStart,
                                          std::uint32_t vertexCount, std::uint32_t instanceCount,
                                          std::uint32_t baseInstance)
{
    // Counts are recorded as given, zero included.
    buffer_->record(GpuCommand::Draw{type, vertexStart, vertexCount, instanceCount, baseInstance});
}

void RenderCommandEncoder::drawIndexedPrimitives(PrimitiveType type, std::uint32_t indexCount,
                                                 IndexType indexType, std::shared_ptr<Buffer> indexBuffer,
                                                 std::size_t indexBufferOffset, std::uint32_t instanceCount)
{
    // Refusing null here makes the error surface at the call that caused it, while the pass is
    // being recorded.
    if (!indexBuffer) {
        throw GpuError("An indexed draw needs an index buffer");
    }
    buffer_->record(GpuCommand::DrawIndexed{type, indexCount, indexType, std::move(indexBuffer),
                                            indexBufferOffset, instanceCount});
}

void RenderCommandEncoder::endEncoding()
{
    // The buffer, not this object, tracks that the pass has ended.
    buffer_->endEncoding();
}

} // namespace kit
