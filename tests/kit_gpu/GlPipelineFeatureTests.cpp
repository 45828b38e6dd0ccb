/*
 * Draws single triangles on a headless OpenGL device and reads texels back to check depth bias,
 * alpha to coverage, comparison sampling and one-texel copies into a buffer. The fixture makes a
 * library, queue and depth state for each test; tests build targets and pipelines from them, and
 * draw() encodes a whole render pass and waits for it, so texels can be read as soon as it
 * returns. A pipeline's sample count has to match the targets it draws into. Refused copies show
 * up either as an exception while encoding or as an error status after the commit.
 */
#include "FlatShaders.hpp"
#include "HeadlessGpu.hpp"

#include "kit/gpu/BindingTable.hpp"
#include "kit/gpu/BlitCommandEncoder.hpp"
#include "kit/gpu/GpuError.hpp"
#include "kit/gpu/RenderCommandEncoder.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace {

using kit::PixelFormat;
using kit::TextureDescriptor;
using Compare = kit::DepthStencilDescriptor::CompareFunction;
using StoreAction = kit::RenderPassDescriptor::StoreAction;
using LoadAction = kit::RenderPassDescriptor::LoadAction;

// A fragment program that answers the comparison sampler's verdict.
constexpr const char* shadowedShader = R"(
#ifdef FRAGMENT_shadowed
layout(std430, binding = FRAGMENT_BUFFER(0)) readonly buffer Reference { vec4 reference; };
layout(binding = FRAGMENT_TEXTURE(0)) uniform sampler2DShadow shadow;
layout(location = 0) out vec4 result;
void main() { result = vec4(texture(shadow, vec3(0.5, 0.5, reference.x))); }
#endif
)";

// Covers the whole target at depth z.
std::array<float, 12> fullScreen(float z)
{
    // Three x, y, z, w corners: (-1, -1), (-1, 3) and (3, -1). The long edge runs along x + y = 2
    // and touches the clip square only at (1, 1), so no pixel is left out. Depth is the same z
    // everywhere, which gives the triangle a slope of zero.
    return {-1, -1, z, 1, -1, 3, z, 1, 3, -1, z, 1};
}

class GlPipelineFeature : public ::testing::Test {
  protected:
    void SetUp() override
    {
        device = headlessDevice();
        // The definitions go first because the shader text uses their macros, and a GLSL macro
        // must be defined before its use.
        library = device->makeLibrary(kit::BindingTable::glslDefinitions() + flatShaders + shadowedShader);
        queue = device->makeCommandQueue();
        kit::DepthStencilDescriptor depth;
        // Comparing with always lets each draw replace the stored depth, even by an equal or
        // greater value, so depthAt() reports the latest draw and not the nearest one.
        depth.depthCompareFunction = Compare::always;
        depth.depthWriteEnabled = true;
        depthWrite = device->makeDepthStencilState(depth);
    }

    // Builds a new pipeline on each call. The colour and depth formats are fixed, so the targets
    // passed to draw() must be rgba8Unorm and depth32Float with the same sample count.
    std::shared_ptr<kit::RenderPipelineState> pipeline(const char* fragment, std::uint32_t samples,
                                                       bool alphaToCoverage = false)
    {
        kit::RenderPipelineDescriptor d;
        d.library = library.get();
        // The vertex function is dereferenced here, so "corners" must exist in the library; the
        // result of the fragment lookup is handed over as it is.
        d.vertexFunction = *library->function("corners");
        d.fragmentFunction = library->function(fragment);
        d.colorAttachments[0].pixelFormat = PixelFormat::rgba8Unorm;
        d.depthAttachmentPixelFormat = PixelFormat::depth32Float;
        d.sampleCount = samples;
        d.alphaToCoverageEnabled = alphaToCoverage;
        return device->makeRenderPipelineState(d);
    }

    // Makes a square target. More than one sample selects the multisample type; such a target is
    // resolved into a single-sample one before its texels are read.
    std::shared_ptr<kit::Texture> target(PixelFormat format, std::uint32_t samples = 1,
                                         std::uint32_t size = 16)
    {
        TextureDescriptor d;
        d.type = samples > 1 ? TextureDescriptor::Type::type2DMultisample : TextureDescriptor::Type::type2D;
        d.pixelFormat = format;
        d.width = d.height = size;
        d.sampleCount = samples;
        d.storageMode = TextureDescriptor::StorageMode::privateStorage;
        // Shader reads are allowed as well as rendering because the comparison test samples a
        // depth target it has just drawn.
        d.usage = TextureDescriptor::renderTarget | TextureDescriptor::shaderRead;
        return device->makeTexture(d);
    }

    // Blocks until the GPU is done, which every read-back relies on. The assertion returns from
    // this function only: after a failure the calling test is marked as failed but keeps running.
    void finish(const std::shared_ptr<kit::CommandBuffer>& buffer)
    {
        buffer->commit();
        buffer->waitUntilCompleted();
        ASSERT_EQ(buffer->status(), kit::CommandBuffer::Status::completed) << buffer->error();
    }

    // Draws one triangle into a colour and depth pair, cleared first, with an optional depth bias.
    void draw(const std::shared_ptr<kit::Texture>& color, const std::shared_ptr<kit::Texture>& depth,
              const std::shared_ptr<kit::RenderPipelineState>& state, const std::array<float, 12>& corners,
              std::array<float, 4> colour, std::optional<std::array<float, 3>> bias = std::nullopt,
              std::shared_ptr<kit::Texture> resolve = nullptr)
    {
        kit::RenderPassDescriptor pass;
        pass.colorAttachments[0].texture = color;
        pass.colorAttachments[0].loadAction = LoadAction::clear;
        pass.colorAttachments[0].clearColor = {0, 0, 0, 0};
        // Four samples cannot be read as one texel, so the pass averages them into the
        // single-sample texture when it ends.
        if (resolve) {
            pass.colorAttachments[0].storeAction = StoreAction::multisampleResolve;
            pass.colorAttachments[0].resolveTexture = resolve;
        }
        pass.depthAttachment.texture = depth;
        // The depth has to outlive the pass, since depthAt() and the comparison sampler read it
        // afterwards.
        pass.depthAttachment.storeAction = StoreAction::store;
        auto buffer = queue->makeCommandBuffer();
        auto encoder = buffer->makeRenderCommandEncoder(pass);
        encoder.setRenderPipelineState(state);
        encoder.setDepthStencilState(depthWrite);
        if (bias) {
            encoder.setDepthBias((*bias)[0], (*bias)[1], (*bias)[2]);
        }
        // Here sizeof applied to the reference gives the whole array, 12 floats or 48 bytes.
        encoder.setVertexBytes(corners.data(), sizeof corners, 0);
        encoder.setFragmentBytes(colour.data(), sizeof colour, 0);
        encoder.drawPrimitives(kit::GpuCommand::PrimitiveType::triangle, 0, 3);
        encoder.endEncoding();
        finish(buffer);
    }

    // Reads one depth texel, whose row is 4 bytes long. The row y counts from the top of the
    // image. Call it after draw() has returned, and only on a single-sample depth32Float target.
    float depthAt(const std::shared_ptr<kit::Texture>& depth, std::uint32_t x, std::uint32_t y)
    {
        float value = 0;
        depth->getBytes(&value, 4, 0, {x, y, 0, 1, 1, 1}, 0, 0);
        return value;
    }

    // The device is shared by the whole test program; the other three are made again for each
    // test. Members are released in reverse order, so the device reference goes last.
    std::shared_ptr<kit::Device> device;
    std::shared_ptr<kit::ShaderLibrary> library;
    std::shared_ptr<kit::CommandQueue> queue;
    std::shared_ptr<kit::DepthStencilState> depthWrite;
};

TEST_F(GlPipelineFeature, FourSamplesAreOfferedForTheSceneFormatsAndNoMemorylessStorage)
{
    // Counts of 3 and 0 must be turned down for a format that does support 1 and 4, so the answer
    // cannot be a mere upper limit.
    for (const PixelFormat format : {PixelFormat::rgba16Float, PixelFormat::depth32Float}) {
        EXPECT_TRUE(device->supportsTextureSampleCount(format, 1));
        EXPECT_TRUE(device->supportsTextureSampleCount(format, 4)) << "llvmpipe offers four samples";
        EXPECT_FALSE(device->supportsTextureSampleCount(format, 3));
        EXPECT_FALSE(device->supportsTextureSampleCount(format, 0));
    }
    EXPECT_FALSE(device->supportsTextureSampleCount(PixelFormat::invalid, 1));
    EXPECT_FALSE(device->supportsMemorylessStorage());
}

TEST_F(GlPipelineFeature, DepthBiasPushesByConstantAndSlopeWithinItsClamp)
{
    auto color = target(PixelFormat::rgba8Unorm);
    auto depth = target(PixelFormat::depth32Float);
    const auto flat = pipeline("flat", 1);
    const std::array<float, 4> white = {1, 1, 1, 1};
    // The baseline: without a bias, clip depth 0.25 is stored as it is.
    draw(color, depth, flat, fullScreen(0.25f), white);
    EXPECT_FLOAT_EQ(depthAt(depth, 8, 8), 0.25f);

    // A float depth's unit at 0.25 is 2^-25: 100,000 units are about 0.003.
    draw(color, depth, flat, fullScreen(0.25f), white, std::array<float, 3>{100000, 0, 0});
    // Expected is 0.25 + 100,000 × 2^-25, about 0.25298. The bounds leave room for a driver with a
    // unit twice as large, which would give about 0.25596. The clamp of 0 in this draw means no
    // limit.
    const float pushed = depthAt(depth, 8, 8);
    EXPECT_GT(pushed, 0.252f);
    EXPECT_LT(pushed, 0.26f);

    // The same push of about 0.003 is now cut to 0.001, which gives 0.251.
    draw(color, depth, flat, fullScreen(0.25f), white, std::array<float, 3>{100000, 0, 0.001f});
    EXPECT_NEAR(depthAt(depth, 8, 8), 0.251f, 0.0001f) << "the clamp limits the offset";

    // A slanted triangle: depth changes across x, so the slope term adds and a flat one adds nothing.
    const std::array<float, 12> slanted = {-1, -1, 0.1f, 1, -1, 3, 0.1f, 1, 3, -1, 0.9f, 1};
    // Depth rises by 0.8 over 4 clip units, or 0.2 per unit. A clip unit is 8 pixels here, hence
    // 0.025 per pixel. A slope factor of 4 adds about 0.1, twice what the check asks for.
    draw(color, depth, flat, slanted, white);
    const float plain = depthAt(depth, 8, 8);
    draw(color, depth, flat, slanted, white, std::array<float, 3>{0, 4, 0});
    const float sloped = depthAt(depth, 8, 8);
    EXPECT_GT(sloped - plain, 0.05f) << "about 4 × 0.025 per pixel";
    // The flat triangle has no slope to multiply, so the factor of 4 leaves its depth exactly as
    // it was.
    draw(color, depth, flat, fullScreen(0.25f), white, std::array<float, 3>{0, 4, 0});
    EXPECT_FLOAT_EQ(depthAt(depth, 8, 8), 0.25f);

    // The next pass starts without a bias.
    draw(color, depth, flat, fullScreen(0.25f), white);
    EXPECT_FLOAT_EQ(depthAt(depth, 8, 8), 0.25f);
}

TEST_F(GlPipelineFeature, AlphaToCoverageCoversSamplesByAlpha)
{
    ASSERT_TRUE(device->supportsTextureSampleCount(PixelFormat::rgba8Unorm, 4));
    auto color = target(PixelFormat::rgba8Unorm, 4);
    auto depth = target(PixelFormat::depth32Float, 4);
    auto resolved = target(PixelFormat::rgba8Unorm);
    const std::array<float, 4> halfWhite = {1, 1, 1, 0.5f};
    // The low byte of the little-endian word is red. It is read from the resolved texture, so it
    // holds the average of the pixel's four samples.
    auto redOf = [&] {
        std::uint32_t pixel = 0;
        resolved->getBytes(&pixel, 4, 0, {8, 8, 0, 1, 1, 1}, 0, 0);
        return pixel & 0xFFu;
    };
    draw(color, depth, pipeline("flat", 4), fullScreen(0.5f), halfWhite, std::nullopt, resolved);
    EXPECT_EQ(redOf(), 255u) << "without coverage from alpha every sample is written";
    // Two covered samples of four average to (2 × 255 + 2 × 0) / 4 = 127.5, because the uncovered
    // ones keep the cleared 0. The tolerance rules out one sample (about 64) and three (about
    // 191).
    draw(color, depth, pipeline("flat", 4, true), fullScreen(0.5f), halfWhite, std::nullopt, resolved);
    EXPECT_NEAR(static_cast<double>(redOf()), 128.0, 40.0) << "about half the samples are covered";
}

TEST_F(GlPipelineFeature, AComparisonSamplerAnswersTheDepthTest)
{
    auto shadowColor = target(PixelFormat::rgba8Unorm, 1, 4);
    auto shadowDepth = target(PixelFormat::depth32Float, 1, 4);
    // Fills the shadow map with depth 0.5. The colour target is there only because the pipeline
    // declares a colour attachment.
    draw(shadowColor, shadowDepth, pipeline("flat", 1), fullScreen(0.5f), {0, 0, 0, 1});

    kit::SamplerDescriptor compare;
    // The sampler answers 1 where the reference is less than the stored depth: 0.4 < 0.5 gives 1
    // and thus 255 in red, while 0.6 < 0.5 fails and gives 0.
    compare.compareFunction = Compare::less;
    const auto sampler = device->makeSamplerState(compare);
    ASSERT_TRUE(sampler);
    auto color = target(PixelFormat::rgba8Unorm);
    auto depth = target(PixelFormat::depth32Float);
    auto lit = [&](float reference) {
        kit::RenderPassDescriptor pass;
        pass.colorAttachments[0].texture = color;
        pass.colorAttachments[0].loadAction = LoadAction::clear;
        pass.depthAttachment.texture = depth;
        auto buffer = queue->makeCommandBuffer();
        auto encoder = buffer->makeRenderCommandEncoder(pass);
        encoder.setRenderPipelineState(pipeline("shadowed", 1));
        const auto corners = fullScreen(0.5f);
        encoder.setVertexBytes(corners.data(), sizeof corners, 0);
        // The shader's storage block declares a vec4 and reads only x, so the reference is padded
        // to 16 bytes.
        const float ref[4] = {reference, 0, 0, 0};
        encoder.setFragmentBytes(ref, sizeof ref, 0);
        // Texture and sampler share slot 0 because the shader sees them as one combined
        // sampler2DShadow.
        encoder.setFragmentTexture(shadowDepth, 0);
        encoder.setFragmentSamplerState(sampler, 0);
        encoder.drawPrimitives(kit::GpuCommand::PrimitiveType::triangle, 0, 3);
        encoder.endEncoding();
        finish(buffer);
        std::uint32_t pixel = 0;
        color->getBytes(&pixel, 4, 0, {8, 8, 0, 1, 1, 1}, 0, 0);
        return pixel & 0xFFu;
    };
    EXPECT_EQ(lit(0.4f), 255u) << "nearer than the stored depth: lit";
    EXPECT_EQ(lit(0.6f), 0u) << "behind the stored depth: in shadow";
}

TEST_F(GlPipelineFeature, OneTexelIsCopiedIntoABufferAndBadCopiesAreRefused)
{
    auto color = target(PixelFormat::rgba8Unorm);
    auto depth = target(PixelFormat::depth32Float);
    // The corners (-1, -1), (-1, 0) and (0, -1) cover half of the lower left quarter. Texel (2,
    // 14), counted from the top left, has its centre at clip (-0.69, -0.81) and lies inside; texel
    // (14, 2) lies far outside.
    const std::array<float, 12> lowerLeft = {-1, -1, 0.75f, 1, -1, 0, 0.75f, 1, 0, -1, 0.75f, 1};
    draw(color, depth, pipeline("flat", 1), lowerLeft, {1, 0, 0, 1});
    auto readBack = device->makeBuffer(64);
    // A known filler makes stray writes on either side of the copied texels visible.
    std::memset(readBack->contents(), 0xAB, 64);

    // Returns the status instead of asserting on it, since some of the copies below are expected
    // to fail.
    auto copy = [&](const std::shared_ptr<kit::Texture>& texture, std::uint32_t x, std::uint32_t y,
                    std::size_t offset) {
        auto buffer = queue->makeCommandBuffer();
        auto blit = buffer->makeBlitCommandEncoder();
        blit.copyFromTexture(texture, 0, 0, x, y, 1, 1, readBack, offset, 4);
        blit.endEncoding();
        buffer->commit();
        buffer->waitUntilCompleted();
        return buffer->status();
    };
    // Three texels of 4 bytes each go to offsets 16, 20 and 24, so bytes 15 and 28 are the nearest
    // ones that must keep the filler.
    ASSERT_EQ(copy(color, 2, 14, 16), kit::CommandBuffer::Status::completed);
    ASSERT_EQ(copy(color, 14, 2, 20), kit::CommandBuffer::Status::completed);
    ASSERT_EQ(copy(depth, 2, 14, 24), kit::CommandBuffer::Status::completed);
    const auto* bytes = static_cast<const std::uint8_t*>(readBack->contents());
    std::uint32_t covered = 0, empty = 0;
    float nearest = 0;
    std::memcpy(&covered, bytes + 16, 4);
    std::memcpy(&empty, bytes + 20, 4);
    std::memcpy(&nearest, bytes + 24, 4);
    EXPECT_EQ(covered, 0xFF0000FFu) << "the lower left quarter is red";
    EXPECT_EQ(empty, 0u);
    EXPECT_FLOAT_EQ(nearest, 0.75f);
    EXPECT_EQ(bytes[15], 0xAB) << "nothing before the offset is touched";
    EXPECT_EQ(bytes[28], 0xAB) << "nothing after the texel is touched";

    // The last column of a 16 texel wide target is 15. This copy and the next one encode without
    // an exception and fail only once committed.
    EXPECT_EQ(copy(color, 16, 0, 0), kit::CommandBuffer::Status::error) << "outside the texture";
    // A texel at offset 61 would end at byte 65 of 64; offset 60 is the last that fits.
    EXPECT_EQ(copy(color, 0, 0, 61), kit::CommandBuffer::Status::error) << "past the buffer's end";
    auto buffer = queue->makeCommandBuffer();
    auto blit = buffer->makeBlitCommandEncoder();
    // An empty region and a null texture are refused at once, before anything is committed, so
    // this buffer is dropped without a commit.
    EXPECT_THROW(blit.copyFromTexture(color, 0, 0, 0, 0, 0, 1, readBack, 0, 4), kit::GpuError);
    EXPECT_THROW(blit.copyFromTexture(nullptr, 0, 0, 0, 0, 1, 1, readBack, 0, 4), kit::GpuError);
    blit.endEncoding();
}

} // namespace
