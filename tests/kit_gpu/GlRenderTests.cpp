/*
 * Renders one white triangle into 64 × 64 targets and checks where its pixels and depths land,
 * with and without multisampling. Each test describes its own pass; the fixture's draw() adds a
 * matching pipeline, the depth test, back-face culling and the winding, then waits for the GPU so
 * the test can read the targets back. The sample count given to draw() must be that of the pass's
 * attachments.
 */
#include "FlatShaders.hpp"
#include "HeadlessGpu.hpp"

#include "kit/gpu/BindingTable.hpp"
#include "kit/gpu/RenderCommandEncoder.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

using kit::TextureDescriptor;
using Winding = kit::GpuCommand::Winding;

class GlRender : public ::testing::Test {
  protected:
    void SetUp() override
    {
        device = headlessDevice();
        library = device->makeLibrary(kit::BindingTable::glslDefinitions() + flatShaders);
        queue = device->makeCommandQueue();
        kit::DepthStencilDescriptor depth;
        // With less, a triangle is kept only where it is nearer than the stored depth. The drawn
        // depths 0.25 and 0.5 pass against the 1.0 that untouched pixels hold.
        depth.depthCompareFunction = kit::DepthStencilDescriptor::CompareFunction::less;
        depth.depthWriteEnabled = true;
        depthState = device->makeDepthStencilState(depth);
    }

    // The sample count is the only part that varies; the formats are those of the targets that
    // both tests create.
    std::shared_ptr<kit::RenderPipelineState> pipeline(std::uint32_t samples)
    {
        kit::RenderPipelineDescriptor d;
        d.library = library.get();
        d.vertexFunction = *library->function("corners");
        d.fragmentFunction = library->function("flat");
        d.colorAttachments[0].pixelFormat = kit::PixelFormat::rgba8Unorm;
        d.depthAttachmentPixelFormat = kit::PixelFormat::depth32Float;
        d.sampleCount = samples;
        return device->makeRenderPipelineState(d);
    }

    // Unlike a sample count alone, the type is passed in too, so the caller must pair a
    // multisample type with a count above one and type2D with 1.
    std::shared_ptr<kit::Texture> target(TextureDescriptor::Type type, kit::PixelFormat format,
                                         std::uint32_t samples)
    {
        TextureDescriptor d;
        d.type = type;
        d.pixelFormat = format;
        d.width = d.height = 64;
        d.sampleCount = samples;
        d.storageMode = TextureDescriptor::StorageMode::privateStorage;
        d.usage = TextureDescriptor::renderTarget | TextureDescriptor::shaderRead;
        return device->makeTexture(d);
    }

    // One triangle, white, at depth z, through the given pass.
    void draw(const kit::RenderPassDescriptor& pass, const std::array<float, 12>& corners, Winding winding,
              std::uint32_t samples)
    {
        auto buffer = queue->makeCommandBuffer();
        auto encoder = buffer->makeRenderCommandEncoder(pass);
        encoder.setRenderPipelineState(pipeline(samples));
        encoder.setDepthStencilState(depthState);
        // Culling makes the winding visible in the image: a triangle whose corners run against the
        // given front-facing order leaves no pixels at all.
        encoder.setCullMode(kit::GpuCommand::CullMode::back);
        encoder.setFrontFacingWinding(winding);
        encoder.setVertexBytes(corners.data(), sizeof corners, 0);
        const float white[4] = {1, 1, 1, 1};
        encoder.setFragmentBytes(white, sizeof white, 0);
        encoder.drawPrimitives(kit::GpuCommand::PrimitiveType::triangle, 0, 3);
        encoder.endEncoding();
        buffer->commit();
        buffer->waitUntilCompleted();
        // A fatal failure returns from draw() only, so the test goes on to its own checks and may
        // report more failures.
        ASSERT_EQ(buffer->status(), kit::CommandBuffer::Status::completed) << buffer->error();
    }

    std::shared_ptr<kit::Device> device;
    std::shared_ptr<kit::ShaderLibrary> library;
    std::shared_ptr<kit::CommandQueue> queue;
    std::shared_ptr<kit::DepthStencilState> depthState;
};

// Clockwise as seen on screen (y up): lower left, top, lower right; all in the upper half, at depth 0.25.
constexpr std::array<float, 12> upperTriangle = {-0.5f, 0.1f, 0.25f, 1,    0,     0.9f,
                                                 0.25f, 1,    0.5f,  0.1f, 0.25f, 1};

TEST_F(GlRender, UpperLeftOriginZeroToOneDepthAndClockwiseFrontFaces)
{
    auto color = target(TextureDescriptor::Type::type2D, kit::PixelFormat::rgba8Unorm, 1);
    auto depth = target(TextureDescriptor::Type::type2D, kit::PixelFormat::depth32Float, 1);
    kit::RenderPassDescriptor pass;
    pass.colorAttachments[0].texture = color;
    pass.colorAttachments[0].loadAction = kit::RenderPassDescriptor::LoadAction::clear;
    pass.colorAttachments[0].clearColor = {0, 0, 0, 0};
    pass.depthAttachment.texture = depth;
    // Stored because the test reads the depth after the pass has ended.
    pass.depthAttachment.storeAction = kit::RenderPassDescriptor::StoreAction::store;
    draw(pass, upperTriangle, Winding::clockwise, 1);

    std::vector<std::uint32_t> pixels(64 * 64);
    // Rows are 64 texels of 4 bytes, so texel (x, y) ends up at index y × 64 + x.
    color->getBytes(pixels.data(), 64 * 4, 0, {0, 0, 0, 64, 64, 1}, 0, 0);
    // Row 16, column 32 has its centre at about clip (0.02, 0.48), inside the triangle. Row 48
    // mirrors it at y = -0.52, where nothing is drawn. With a lower left origin the two results
    // would be swapped.
    EXPECT_EQ(pixels[16 * 64 + 32], 0xFFFFFFFFu) << "the top half of the image is row 0 onwards";
    EXPECT_EQ(pixels[48 * 64 + 32], 0u);
    std::vector<float> depths(64 * 64);
    depth->getBytes(depths.data(), 64 * 4, 0, {0, 0, 0, 64, 64, 1}, 0, 0);
    // OpenGL's default range of -1 to 1 would have stored 0.25 × 0.5 + 0.5 = 0.625, so this also
    // proves the zero to one range.
    EXPECT_FLOAT_EQ(depths[16 * 64 + 32], 0.25f) << "clip z lands in the depth buffer unchanged";
    // No triangle reached this pixel, so it shows the value the depth was cleared to.
    EXPECT_FLOAT_EQ(depths[48 * 64 + 32], 1.0f);

    // The same triangle with counter-clockwise front faces is a back face and is culled.
    draw(pass, upperTriangle, Winding::counterClockwise, 1);
    color->getBytes(pixels.data(), 64 * 4, 0, {0, 0, 0, 64, 64, 1}, 0, 0);
    EXPECT_EQ(pixels[16 * 64 + 32], 0u);
}

// Compares a resolved colour and a resolved depth pixel by pixel, using alpha as the measure of
// how many samples the triangle covered.
TEST_F(GlRender, MultisampleResolveKeepsTheNearestDepthOfEveryCoveredPixel)
{
    auto color = target(TextureDescriptor::Type::type2DMultisample, kit::PixelFormat::rgba8Unorm, 4);
    auto depth = target(TextureDescriptor::Type::type2DMultisample, kit::PixelFormat::depth32Float, 4);
    auto resolvedColor = target(TextureDescriptor::Type::type2D, kit::PixelFormat::rgba8Unorm, 1);
    auto resolvedDepth = target(TextureDescriptor::Type::type2D, kit::PixelFormat::depth32Float, 1);
    ASSERT_TRUE(color && depth && resolvedColor && resolvedDepth);
    kit::RenderPassDescriptor pass;
    pass.colorAttachments[0].texture = color;
    pass.colorAttachments[0].loadAction = kit::RenderPassDescriptor::LoadAction::clear;
    pass.colorAttachments[0].clearColor = {0, 0, 0, 0};
    pass.colorAttachments[0].storeAction = kit::RenderPassDescriptor::StoreAction::multisampleResolve;
    pass.colorAttachments[0].resolveTexture = resolvedColor;
    pass.depthAttachment.texture = depth;
    pass.depthAttachment.storeAction = kit::RenderPassDescriptor::StoreAction::multisampleResolve;
    pass.depthAttachment.resolveTexture = resolvedDepth;
    // A partly covered pixel holds 0.5 in some samples and 1.0 in the others. The minimum is 0.5
    // however many are covered, whereas an average over two of four would give 0.75.
    pass.depthAttachment.resolveFilter = kit::RenderPassDescriptor::DepthResolveFilter::min;
    // A thin slanted triangle: many pixels along its edges are only partly covered.
    const std::array<float, 12> sliver = {-0.9f, -0.8f, 0.5f, 1, -0.2f, 0.9f, 0.5f, 1, 0.83f, -0.3f, 0.5f, 1};
    draw(pass, sliver, Winding::clockwise, 4);

    std::vector<std::uint32_t> pixels(64 * 64);
    resolvedColor->getBytes(pixels.data(), 64 * 4, 0, {0, 0, 0, 64, 64, 1}, 0, 0);
    std::vector<float> depths(64 * 64);
    resolvedDepth->getBytes(depths.data(), 64 * 4, 0, {0, 0, 0, 64, 64, 1}, 0, 0);
    int partial = 0;
    int covered = 0;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // Alpha is the top byte of the little-endian word. White over a cleared 0 makes it the
        // covered share of the samples: one of four gives about 64, so zero means none was
        // covered.
        const std::uint32_t alpha = pixels[i] >> 24;
        if (alpha == 0) {
            // Exact comparison works because 0.5 and 1.0 are exact floats and a minimum picks one
            // of the samples without computing a new value.
            EXPECT_EQ(depths[i], 1.0f);
            continue;
        }
        ++covered;
        partial += alpha < 255 ? 1 : 0;
        EXPECT_EQ(depths[i], 0.5f) << "pixel " << i << " alpha " << alpha;
    }
    // These counts keep the loop from passing on an empty image, and make sure that the edge
    // pixels, where the filter matters, were really met.
    EXPECT_GT(covered, 200);
    EXPECT_GT(partial, 20);
}

} // namespace
