#pragma once

#include "kit/gpu/Function.hpp"
#include "kit/gpu/Size3.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <variant>

namespace kit {

class Buffer;
class Texture;
class SamplerState;
class RenderPipelineState;
class ComputePipelineState;
class DepthStencilState;

// One call recorded by an encoder. A backend replays them in order; a test reads them to check pass order and
// bindings. Resources are held until the command buffer is done with them. Binding indices are the renderer's
// per-stage indices; the backend's binding table turns them into its own binding points.
struct GpuCommand {
    using Stage = Function::Stage;
    enum class PrimitiveType { point, line, lineStrip, triangle, triangleStrip };
    enum class IndexType { uint16, uint32 };
    enum class CullMode { none, front, back };
    // Which winding, seen on screen with y up, counts as front facing. The renderer's default is clockwise.
    enum class Winding { clockwise, counterClockwise };

    struct SetRenderPipeline {
        std::shared_ptr<RenderPipelineState> pipeline;
    };
    struct SetComputePipeline {
        std::shared_ptr<ComputePipelineState> pipeline;
    };
    struct SetDepthStencil {
        std::shared_ptr<DepthStencilState> state;
    };
    struct SetBuffer {
        Stage stage;
        std::uint32_t index;
        std::shared_ptr<Buffer> buffer; // empty: unbind
        std::size_t offset;
    };
    // Inline bytes: `offset` and `length` address the command buffer's byte store.
    struct SetBytes {
        Stage stage;
        std::uint32_t index;
        std::size_t offset;
        std::size_t length;
    };
    struct SetTexture {
        Stage stage;
        std::uint32_t index;
        std::shared_ptr<Texture> texture; // empty: unbind
    };
    struct SetSampler {
        Stage stage;
        std::uint32_t index;
        std::shared_ptr<SamplerState> sampler;
    };
    struct SetCullMode {
        CullMode mode;
    };
    struct SetFrontFacing {
        Winding winding;
    };
    struct SetViewport {
        double originX, originY, width, height, znear, zfar;
    };
    struct SetScissor {
        std::uint32_t x, y, width, height;
    };
    // Depth offset of the triangles drawn after it: `depthBias` in units of the depth format's resolution
    // plus `slopeScale` × the triangle's depth slope, limited in size to |clamp| (0: no limit).
    struct SetDepthBias {
        float depthBias, slopeScale, clamp;
    };
    struct Draw {
        PrimitiveType primitive;
        std::uint32_t vertexStart, vertexCount, instanceCount, baseInstance;
    };
    struct DrawIndexed {
        PrimitiveType primitive;
        std::uint32_t indexCount;
        IndexType indexType;
        std::shared_ptr<Buffer> indexBuffer;
        std::size_t indexBufferOffset;
        std::uint32_t instanceCount;
    };
    // `threadsPerGrid` true: `grid` counts threads (edge groups may be partial; kernels check their bounds);
    // false: `grid` counts threadgroups.
    struct Dispatch {
        Size3 grid;
        Size3 threadsPerThreadgroup;
        bool threadsPerGrid;
    };
    struct GenerateMipmaps {
        std::shared_ptr<Texture> texture;
    };
    struct CopyBuffer {
        std::shared_ptr<Buffer> source;
        std::size_t sourceOffset;
        std::shared_ptr<Buffer> destination;
        std::size_t destinationOffset;
        std::size_t size;
    };

    // A rectangle of one level and slice of a texture into a buffer, rows `bytesPerRow` apart, tightly packed
    // texels of the texture's own format.
    struct CopyTextureToBuffer {
        std::shared_ptr<Texture> source;
        std::uint32_t slice, level;
        std::uint32_t originX, originY, width, height;
        std::shared_ptr<Buffer> destination;
        std::size_t destinationOffset;
        std::size_t bytesPerRow;
    };

    // A finished frame (a 2D single-sample colour texture) stretched with linear filtering to `width` ×
    // `height` and copied into CPU memory as 8-bit RGBA, row 0 at the top, rows `bytesPerRow` apart. The
    // memory belongs to the caller and must stay untouched until the command buffer has completed.
    struct ReadBack {
        std::shared_ptr<Texture> frame;
        std::uint32_t width, height;
        void* rgba;
        std::size_t bytesPerRow;
    };

    using Call =
        std::variant<SetRenderPipeline, SetComputePipeline, SetDepthStencil, SetBuffer, SetBytes, SetTexture,
                     SetSampler, SetCullMode, SetFrontFacing, SetViewport, SetScissor, SetDepthBias, Draw,
                     DrawIndexed, Dispatch, GenerateMipmaps, CopyBuffer, CopyTextureToBuffer, ReadBack>;
    Call call;
};

} // namespace kit
