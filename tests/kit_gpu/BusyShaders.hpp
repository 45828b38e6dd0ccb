#pragma once

#include "kit/gpu/BindingTable.hpp"
#include "kit/gpu/Device.hpp"
#include "kit/gpu/RenderCommandEncoder.hpp"
#include "kit/gpu/RenderPipelineDescriptor.hpp"
#include "kit/gpu/ShaderLibrary.hpp"

#include <array>
#include <memory>
#include <string>

// The flat corners and a fragment program long enough that its translated copies outweigh a context's own
// bookkeeping; `seed` makes each source its own, so the driver's shader cache on disk (which keeps what
// earlier runs compiled) answers for none of them.
inline std::string busyShaders(int seed)
{
    std::string source = kit::BindingTable::glslDefinitions() + R"(
#ifdef VERTEX_corners
layout(std430, binding = VERTEX_BUFFER(0)) readonly buffer Corners { vec4 corners[]; };
void main() { gl_Position = corners[gl_VertexID]; }
#endif
#ifdef FRAGMENT_busy
layout(std430, binding = FRAGMENT_BUFFER(0)) readonly buffer Colour { vec4 colour; };
layout(location = 0) out vec4 result;
void main()
{
    vec4 a = colour;
)";
    for (int line = 0; line < 60; ++line) {
        source += "    a = sin(a * " + std::to_string(line % 7 + 1) + "." + std::to_string(line) +
                  " + 0.25) + cos(a.yzwx * " + std::to_string(line % 5 + 1) + "." + std::to_string(seed) +
                  ");\n";
    }
    source += "    result = a;\n}\n#endif\n";
    return source;
}

inline std::shared_ptr<kit::RenderPipelineState> busyPipeline(kit::Device& device, int seed)
{
    auto library = device.makeLibrary(busyShaders(seed));
    kit::RenderPipelineDescriptor d;
    d.library = library.get();
    d.vertexFunction = *library->function("corners");
    d.fragmentFunction = library->function("busy");
    d.colorAttachments[0].pixelFormat = kit::PixelFormat::rgba8Unorm;
    return device.makeRenderPipelineState(d);
}

// Encodes one triangle over the whole target with `pipeline`, its fragment buffer 0 holding `colour`.
inline void drawCovering(kit::RenderCommandEncoder& encoder,
                         const std::shared_ptr<kit::RenderPipelineState>& pipeline,
                         const std::array<float, 4>& colour)
{
    encoder.setRenderPipelineState(pipeline);
    const std::array<float, 12> cover = {-1, -1, 0, 1, -1, 3, 0, 1, 3, -1, 0, 1};
    encoder.setVertexBytes(cover.data(), sizeof cover, 0);
    encoder.setFragmentBytes(colour.data(), sizeof colour, 0);
    encoder.drawPrimitives(kit::GpuCommand::PrimitiveType::triangle, 0, 3);
}
