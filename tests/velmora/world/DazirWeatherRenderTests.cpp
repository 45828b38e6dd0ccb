/*
 * Renders the lightning and the rain and snow shader pairs offscreen and judges them by the light
 * they leave, not by comparing images. A baseline set of uniforms fixes camera, sun and sky, and
 * each test then sets the weather fields it needs. One helper draws those uniforms into a cleared
 * target, reads the texels back and reduces them to a sum and a finiteness flag. Each effect is
 * first shown to give light, then its inputs are changed and the sum must be exactly zero.
 */
#include "RendererSupport.hpp"
#include "WorldProgramsSupport.hpp"

#include "kit/gpu/CommandBuffer.hpp"
#include "kit/gpu/RenderCommandEncoder.hpp"
#include "kit/gpu/RenderPassDescriptor.hpp"
#include "kit/gpu/RenderPipelineDescriptor.hpp"
#include "kit/gpu/TextureDescriptor.hpp"
#include "velmora/world/core/DazirMatrix.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace velmora;
using testing_support::worldLibrary;

// Shared by the targets, the projection and the frame uniform, so the three agree on the image
// size.
constexpr std::uint32_t width = 480;
constexpr std::uint32_t height = 300;

// The light one additive draw of `instances` × 6 vertices leaves in a cleared HDR target: its sum over
// every texel, and whether every texel is finite.
struct Drawn {
    double light = 0;
    bool finite = true;
};

Drawn drawAdditive(const DazirUniforms& u, const char* vertex, const char* fragment, std::uint32_t instances)
{
    auto device = headlessDevice();
    kit::TextureDescriptor descriptor;
    descriptor.pixelFormat = kit::PixelFormat::rgba16Float;
    descriptor.width = width;
    descriptor.height = height;
    descriptor.storageMode = kit::TextureDescriptor::StorageMode::privateStorage;
    descriptor.usage = kit::TextureDescriptor::renderTarget | kit::TextureDescriptor::shaderRead;
    auto colour = device->makeTexture(descriptor);
    // The pipeline declares two colour attachments, so the pass needs a second texture; its colour
    // writes are masked off and only the first texture is read back.
    auto surface = device->makeTexture(descriptor);

    kit::RenderPipelineDescriptor pipelineDescriptor;
    pipelineDescriptor.library = worldLibrary().get();
    pipelineDescriptor.vertexFunction = *worldLibrary()->function(vertex);
    pipelineDescriptor.fragmentFunction = worldLibrary()->function(fragment);
    auto& additive = pipelineDescriptor.colorAttachments[0];
    additive.pixelFormat = kit::PixelFormat::rgba16Float;
    additive.blendingEnabled = true;
    // A destination factor of one keeps what earlier instances left, so overlapping quads add up
    // instead of replacing each other.
    additive.destinationRGBBlendFactor = kit::RenderPipelineDescriptor::BlendFactor::one;
    additive.destinationAlphaBlendFactor = kit::RenderPipelineDescriptor::BlendFactor::one;
    pipelineDescriptor.colorAttachments[1].pixelFormat = kit::PixelFormat::rgba16Float;
    pipelineDescriptor.colorAttachments[1].writesColor = false;
    auto pipeline = device->makeRenderPipelineState(pipelineDescriptor);

    auto queue = device->makeCommandQueue();
    auto buffer = queue->makeCommandBuffer();
    kit::RenderPassDescriptor pass;
    pass.colorAttachments[0].texture = colour;
    pass.colorAttachments[0].loadAction = kit::RenderPassDescriptor::LoadAction::clear;
    // Blending reads the target, so it has to start at zero for a sum of exactly 0 to mean that
    // nothing was added.
    pass.colorAttachments[0].clearColor = {0, 0, 0, 0};
    pass.colorAttachments[1].texture = surface;
    pass.colorAttachments[1].loadAction = kit::RenderPassDescriptor::LoadAction::clear;
    auto encoder = buffer->makeRenderCommandEncoder(pass);
    encoder.setRenderPipelineState(pipeline);
    encoder.setVertexBytes(&u, sizeof u, 1);
    encoder.setFragmentBytes(&u, sizeof u, 1);
    // No vertex buffer is bound, only the uniforms at index 1; 48 instances make 288 vertex
    // invocations.
    encoder.drawPrimitives(kit::RenderCommandEncoder::PrimitiveType::triangle, 0, 6, instances);
    encoder.endEncoding();
    const std::vector<float> texels =
        testing_support::finishAndReadHalfTexels(*buffer, *colour, width, height);
    Drawn drawn;
    for (std::size_t i = 0; i < texels.size(); ++i) {
        const float value = texels[i];
        // Checked apart from the sum because an infinite texel would still pass a greater-than
        // test on the light; alpha is included here.
        drawn.finite = drawn.finite && std::isfinite(value);
        // Four floats make a texel: indices 0, 1 and 2 are summed and 3, the alpha, is skipped.
        if (i % 4 != 3) {
            drawn.light += value;
        }
    }
    return drawn;
}

// Looking from `eye` at `target` (planet frame, the model the identity), daylight from above.
DazirUniforms looking(kit::Float3 eye, kit::Float3 target, float zoom)
{
    DazirUniforms u{};
    u.model = kit::Float4x4::identity();
    u.viewProjection = DazirMatrix::multiply(DazirRenderer::projection(0.7853981633974483f, width, height),
                                             DazirRenderer::lookAt(eye, target, {0, 1, 0}));
    u.camera = {eye, 1};
    // The zoom travels in z: the tests pass 0 for the distant overview and 1 for the view close to
    // the sea.
    u.frame = {width, height, zoom, 0};
    u.life = {0, 0.5f, 0.5f, 42};
    u.sun = {kit::normalize(kit::Float3{0.2f, 0.9f, 0.3f}), 1};
    u.daylight = {1, 0.96f, 0.9f, 1};
    u.cloudTuning = {1, 1, 0.08f, 1};
    u.skyLight = {1, 1, 1, 0};
    return u;
}

TEST(DazirWeatherRenderTest, LightningDrawsOnlyWithAFlashAndWithoutSuppression)
{
    // From the overview, on the storm's side of the planet.
    const kit::Float3 storm = kit::normalize(kit::Float3{-0.48f, 0.38f, 0.78f});
    DazirUniforms u = looking(storm * 3.65f, {0, 0, 0}, 0);
    u.weatherDetail = {0, 1, 1, 0}; // storm and a full flash
    const Drawn flash = drawAdditive(u, "dazirLightningVertex", "dazirLightningFragment", 48);
    EXPECT_TRUE(flash.finite);
    EXPECT_GT(flash.light, 10);

    DazirUniforms suppressed = u;
    suppressed.effects.y = 1; // reduced flashing: the bolt is not drawn (the flash still lights clouds)
    // Only this one field differs from the draw that gave light, so the zero can be put down to
    // it.
    EXPECT_EQ(drawAdditive(suppressed, "dazirLightningVertex", "dazirLightningFragment", 48).light, 0);
    DazirUniforms dark = u;
    dark.weatherDetail.z = 0;
    EXPECT_EQ(drawAdditive(dark, "dazirLightningVertex", "dazirLightningFragment", 48).light, 0);
}

TEST(DazirWeatherRenderTest, RainAndSnowFallOnlyNearTheSeaAndOnlyWhenItRainsOrSnows)
{
    // Close over the sea, looking along the surface: the particle patch surrounds the camera.
    const kit::Float3 eye{0, 0, 1.03f};
    // The eye is 0.03 above the unit sphere and the target at radius about 1.04, so the line of
    // sight skims over the sea without meeting it.
    DazirUniforms u = looking(eye, {0.3f, 0, 1.0f}, 1);
    u.weather = {0.8f, 1, 0.2f, 0.5f};
    const Drawn rain = drawAdditive(u, "dazirRainVertex", "dazirRainFragment", 768);
    EXPECT_TRUE(rain.finite);
    EXPECT_GT(rain.light, 0.5);

    DazirUniforms snow = u;
    // Rain is switched off before snow is raised, so the light below can't be left over from the
    // rain.
    snow.weather.y = 0;
    snow.weatherDetail.x = 1;
    const Drawn flakes = drawAdditive(snow, "dazirRainVertex", "dazirRainFragment", 768);
    EXPECT_TRUE(flakes.finite);
    EXPECT_GT(flakes.light, 0.5);

    DazirUniforms dry = u;
    // Copied from the rain case, not the snow one, so neither rain nor snow is on while the other
    // weather values stay as they were.
    dry.weather.y = 0;
    EXPECT_EQ(drawAdditive(dry, "dazirRainVertex", "dazirRainFragment", 768).light, 0);
    DazirUniforms far = looking({0, 0, 3.65f}, {0, 0, 0}, 0); // the overview shows no particles
    // The rain is kept at full, so the zero comes from the changed view and zoom and not from dry
    // weather.
    far.weather = u.weather;
    EXPECT_EQ(drawAdditive(far, "dazirRainVertex", "dazirRainFragment", 768).light, 0);
}

} // namespace
