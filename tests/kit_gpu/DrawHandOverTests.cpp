// A software rasteriser sets up every triangle of a pass on the submitting thread and holds it until its
// threads have shaded it; a pass of many triangles is handed to them in steps while the rest is set up, so
// the pass never holds all of its set-up at once. The steps must leave the picture exactly as one hand-over
// would: every draw of an additive pass counts once.
#include "HeadlessGpu.hpp"

#include "kit/gpu/BindingTable.hpp"
#include "kit/gpu/CommandBuffer.hpp"
#include "kit/gpu/RenderCommandEncoder.hpp"
#include "kit/gpu/TextureDescriptor.hpp"
#include "kit/gpu/gl/GlExecutor.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Triangles covering the whole target, each adding 2⁻¹² to it: a float target sums them without rounding.
constexpr const char* coveringShaders = R"(
#ifdef VERTEX_covering
void main()
{
    vec2 corners[3] = vec2[3](vec2(-1.0, -1.0), vec2(3.0, -1.0), vec2(-1.0, 3.0));
    gl_Position = vec4(corners[gl_VertexID % 3], 0.5, 1.0);
}
#endif
#ifdef FRAGMENT_adding
layout(location = 0) out vec4 result;
void main() { result = vec4(1.0 / 4096.0); }
#endif
)";

} // namespace

TEST(DrawHandOver, ASoftwareRasteriserIsHandedALargePassInStepsThatDrawTheSamePicture)
{
    auto device = headlessDevice();
    if (!device->isSoftwareRasterizer()) {
        GTEST_SKIP() << "a GPU sets up and shades on its own";
    }
    auto library = device->makeLibrary(kit::BindingTable::glslDefinitions() + coveringShaders);
    kit::RenderPipelineDescriptor p;
    p.library = library.get();
    p.vertexFunction = *library->function("covering");
    p.fragmentFunction = library->function("adding");
    p.colorAttachments[0].pixelFormat = kit::PixelFormat::r32Float;
    p.colorAttachments[0].blendingEnabled = true;
    p.colorAttachments[0].destinationRGBBlendFactor = kit::RenderPipelineDescriptor::BlendFactor::one;
    p.colorAttachments[0].destinationAlphaBlendFactor = kit::RenderPipelineDescriptor::BlendFactor::one;
    const auto pipeline = device->makeRenderPipelineState(p);
    ASSERT_NE(pipeline, nullptr);

    const struct {
        const char* what;
        std::uint32_t draws, vertices;
        bool handedInSteps;
    } rows[] = {
        {"twelve draws of 8,000 triangles", 12, 24'000, true},
        {"a hundred single triangles", 100, 3, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        auto queue = device->makeCommandQueue();
        auto* executor = dynamic_cast<kit::GlExecutor*>(&queue->executor());
        ASSERT_NE(executor, nullptr);
        kit::TextureDescriptor d;
        d.pixelFormat = kit::PixelFormat::r32Float;
        d.width = d.height = 16;
        d.storageMode = kit::TextureDescriptor::StorageMode::privateStorage;
        d.usage = kit::TextureDescriptor::renderTarget | kit::TextureDescriptor::shaderRead;
        kit::RenderPassDescriptor pass;
        pass.colorAttachments[0].texture = device->makeTexture(d);
        pass.colorAttachments[0].loadAction = kit::RenderPassDescriptor::LoadAction::clear;
        auto commands = queue->makeCommandBuffer();
        auto encoder = commands->makeRenderCommandEncoder(pass);
        encoder.setRenderPipelineState(pipeline);
        for (std::uint32_t draw = 0; draw < row.draws; ++draw) {
            encoder.drawPrimitives(kit::GpuCommand::PrimitiveType::triangle, 0, row.vertices);
        }
        encoder.endEncoding();
        commands->commit();
        commands->waitUntilCompleted();
        ASSERT_EQ(commands->status(), kit::CommandBuffer::Status::completed);

        const std::uint64_t vertices = std::uint64_t{row.draws} * row.vertices;
        if (row.handedInSteps) {
            // Each step is the draws that reach it: two of these, six steps, the last with the pass's end.
            EXPECT_GE(executor->handOvers(), 5u) << "the pass is handed over while the rest is set up";
        } else {
            EXPECT_EQ(executor->handOvers(), 0u) << "a small pass goes over whole, at its end";
        }
        std::vector<float> texels(16 * 16);
        pass.colorAttachments[0].texture->getBytes(texels.data(), 16 * 4, 0, {0, 0, 0, 16, 16, 1}, 0, 0);
        const float expected = float(vertices / 3) / 4096.0f;
        for (std::size_t i = 0; i < texels.size(); ++i) {
            ASSERT_EQ(texels[i], expected) << "texel " << i << ": every triangle adds once";
        }
    }
}
