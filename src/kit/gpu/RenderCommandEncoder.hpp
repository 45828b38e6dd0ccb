#pragma once

#include "kit/gpu/GpuCommand.hpp"

#include <cstddef>
#include <memory>

namespace kit {

class CommandBuffer;

// Records one render pass. Binding indices are per stage, as the shaders declare them through the binding
// table (see BindingTable.hpp); inline bytes (at most 4 KB a call) are copied at once and reach the GPU
// through the backend's per-frame ring buffer.
class RenderCommandEncoder {
  public:
    using PrimitiveType = GpuCommand::PrimitiveType;
    using IndexType = GpuCommand::IndexType;
    using CullMode = GpuCommand::CullMode;
    using Winding = GpuCommand::Winding;
    static constexpr std::size_t maxInlineBytes = 4096;

    explicit RenderCommandEncoder(CommandBuffer& buffer) : buffer_(&buffer) {}

    void setRenderPipelineState(std::shared_ptr<RenderPipelineState> pipeline);
    void setDepthStencilState(std::shared_ptr<DepthStencilState> state);
    void setVertexBuffer(std::shared_ptr<Buffer> buffer, std::size_t offset, std::uint32_t index);
    void setFragmentBuffer(std::shared_ptr<Buffer> buffer, std::size_t offset, std::uint32_t index);
    void setVertexBytes(const void* bytes, std::size_t length, std::uint32_t index);
    void setFragmentBytes(const void* bytes, std::size_t length, std::uint32_t index);
    void setVertexTexture(std::shared_ptr<Texture> texture, std::uint32_t index);
    void setFragmentTexture(std::shared_ptr<Texture> texture, std::uint32_t index);
    void setFragmentSamplerState(std::shared_ptr<SamplerState> sampler, std::uint32_t index);
    void setCullMode(CullMode mode);
    void setFrontFacingWinding(Winding winding);
    void setViewport(double originX, double originY, double width, double height, double znear = 0,
                     double zfar = 1);
    // Shadow casters push their depth away from the light; see `GpuCommand::SetDepthBias`.
    void setDepthBias(float depthBias, float slopeScale, float clamp);
    void setScissorRect(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height);
    void drawPrimitives(PrimitiveType type, std::uint32_t vertexStart, std::uint32_t vertexCount,
                        std::uint32_t instanceCount = 1, std::uint32_t baseInstance = 0);
    void drawIndexedPrimitives(PrimitiveType type, std::uint32_t indexCount, IndexType indexType,
                               std::shared_ptr<Buffer> indexBuffer, std::size_t indexBufferOffset,
                               std::uint32_t instanceCount = 1);
    void endEncoding();

  private:
    void setBytes(GpuCommand::Stage stage, const void* bytes, std::size_t length, std::uint32_t index);
    CommandBuffer* buffer_;
};

} // namespace kit
