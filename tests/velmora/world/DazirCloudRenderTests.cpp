/*
 * Draws the cloud pass offscreen for a calm and a stormy climate and compares how much of the
 * background shows through. The test sets climate and cloud fields on a renderer, renderClouds
 * turns them into uniforms and cells, runs the shader against an empty depth buffer and reads the
 * texels back. The fields are read when renderClouds is called, so they must be set before it.
 * Each image is also composited and written as a PNG for viewing, but the expectations use only
 * the raw texels.
 */
#include "../PngWriter.hpp"
#include "RendererSupport.hpp"
#include "WorldProgramsSupport.hpp"

#include "kit/gpu/CommandBuffer.hpp"
#include "kit/gpu/RenderCommandEncoder.hpp"
#include "kit/gpu/RenderPassDescriptor.hpp"
#include "kit/gpu/RenderPipelineDescriptor.hpp"
#include "kit/gpu/SamplerDescriptor.hpp"
#include "kit/gpu/TextureDescriptor.hpp"
#include "velmora/world/planet/DazirCloudCells.hpp"
#include "velmora/world/planet/DazirCloudField.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>
#include "TestPaths.hpp"

namespace {

using namespace velmora;
using testing_support::RendererRig;
using testing_support::worldLibrary;

constexpr std::uint32_t width = 480;
constexpr std::uint32_t height = 300;

struct CloudImage {
    std::vector<float> texels; // rgba, rows top to bottom as the layer stores them
    // Average of the alpha channel: 1 lets the whole backdrop through, 0 hides it.
    double meanTransmittance = 0;
    bool finite = true;
};

// Both uses are needed for the depth target, which is cleared in one pass and sampled in the next.
// Storage is private to the GPU, so pixels come back only through a readback.
std::shared_ptr<kit::Texture> target(kit::Device& device, kit::PixelFormat format)
{
    kit::TextureDescriptor descriptor;
    descriptor.pixelFormat = format;
    descriptor.width = width;
    descriptor.height = height;
    descriptor.storageMode = kit::TextureDescriptor::StorageMode::privateStorage;
    descriptor.usage = kit::TextureDescriptor::renderTarget | kit::TextureDescriptor::shaderRead;
    return device.makeTexture(descriptor);
}

// The noise needs the repeating, linear kind so that lookups outside 0 to 1 wrap in all three
// directions; depth is read with the descriptor's defaults.
std::shared_ptr<kit::SamplerState> sampler(kit::Device& device, bool repeatLinear)
{
    kit::SamplerDescriptor descriptor;
    if (repeatLinear) {
        descriptor.minFilter = descriptor.magFilter = kit::SamplerDescriptor::Filter::linear;
        descriptor.sAddressMode = descriptor.tAddressMode = descriptor.rAddressMode =
            kit::SamplerDescriptor::AddressMode::repeat;
    }
    return device.makeSamplerState(descriptor);
}

// The cloud pass over an empty scene (depth cleared to the far plane), from the renderer's default camera.
CloudImage renderClouds(DazirRenderer& renderer)
{
    auto device = headlessDevice();
    const DazirUniforms u = renderer.makeUniforms(width, height);
    DazirCloudCells::List cells;
    DazirCloudCells::Inputs inputs;
    inputs.coverage = renderer.climate.cloudCoverage;
    inputs.storm = renderer.climate.storm;
    inputs.climateEvolution = renderer.climate.cloudEvolution;
    inputs.amount = renderer.cloudAmount;
    inputs.size = renderer.cloudSize;
    inputs.evolution = renderer.cloudEvolution;
    // Taken from the same uniforms that are bound for the shader, so cells and shader work from
    // one altitude.
    inputs.altitude = u.cloudTuning.z;
    DazirCloudCells::build(inputs, cells);

    // Made on the first call and kept, so both renders sample the same noise. It belongs to the
    // device of that first call.
    static auto noise = DazirCloudField::makeNoise(*device);
    auto depth = target(*device, kit::PixelFormat::depth32Float);
    auto colour = target(*device, kit::PixelFormat::rgba16Float);
    kit::RenderPipelineDescriptor pipelineDescriptor;
    pipelineDescriptor.library = worldLibrary().get();
    pipelineDescriptor.vertexFunction = *worldLibrary()->function("dazirSkyVertex");
    pipelineDescriptor.fragmentFunction = worldLibrary()->function("dazirCloudFragment");
    pipelineDescriptor.colorAttachments[0].pixelFormat = kit::PixelFormat::rgba16Float;
    auto pipeline = device->makeRenderPipelineState(pipelineDescriptor);

    auto queue = device->makeCommandQueue();
    auto buffer = queue->makeCommandBuffer();
    kit::RenderPassDescriptor clearDepth;
    clearDepth.depthAttachment.texture = depth;
    clearDepth.depthAttachment.loadAction = kit::RenderPassDescriptor::LoadAction::clear;
    clearDepth.depthAttachment.storeAction = kit::RenderPassDescriptor::StoreAction::store;
    // Nothing is drawn here: opening and ending the pass performs the clear, and the store action
    // keeps the result for the cloud pass to sample.
    buffer->makeRenderCommandEncoder(clearDepth).endEncoding();

    kit::RenderPassDescriptor pass;
    pass.colorAttachments[0].texture = colour;
    pass.colorAttachments[0].loadAction = kit::RenderPassDescriptor::LoadAction::clear;
    // Black with alpha 1 stands for no cloud: no added light and full transmittance.
    pass.colorAttachments[0].clearColor = {0, 0, 0, 1};
    pass.label = "Half-resolution depth bounded cloud volumes";
    auto encoder = buffer->makeRenderCommandEncoder(pass);
    encoder.setRenderPipelineState(pipeline);
    // The slot numbers here and below must match those the fragment function declares; a change on
    // one side needs the other.
    encoder.setFragmentBytes(&u, sizeof u, 1);
    encoder.setFragmentBytes(cells.data(), sizeof cells, 5);
    encoder.setFragmentTexture(noise, 6);
    encoder.setFragmentSamplerState(sampler(*device, true), 6);
    encoder.setFragmentTexture(depth, 0);
    encoder.setFragmentSamplerState(sampler(*device, false), 0);
    // No vertex buffer is bound, so the vertex function has to place the three corners by itself.
    encoder.drawPrimitives(kit::RenderCommandEncoder::PrimitiveType::triangle, 0, 3);
    encoder.endEncoding();
    CloudImage image;
    // Nothing above submits the command buffer, so the helper gets it along with the texture and
    // must finish it before reading.
    image.texels = testing_support::finishAndReadHalfTexels(*buffer, *colour, width, height);
    for (std::size_t i = 0; i < image.texels.size(); ++i) {
        image.finite = image.finite && std::isfinite(image.texels[i]);
        if (i % 4 == 3) {
            image.meanTransmittance += image.texels[i];
        }
    }
    // Divides by pixels, not floats: 480 * 300 = 144000, while texels holds four times as many
    // values.
    image.meanTransmittance /= double{width} * height;
    return image;
}

// The clouds over a plain night-blue backdrop, as the composite would apply them, tone mapped.
void writePng(const CloudImage& image, const std::string& name)
{
    std::vector<std::uint8_t> rgb(std::size_t{width} * height * 3);
    const float backdrop[3] = {0.02f, 0.05f, 0.12f};
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const float* texel = &image.texels[(std::size_t{y} * width + x) * 4];
            for (int c = 0; c < 3; ++c) {
                // The cloud's light is added as it is and only the backdrop is dimmed, so alpha 0
                // leaves just the cloud.
                const float v = backdrop[c] * texel[3] + texel[c];
                // For large v the curve tends to 2.51 / 2.43, about 1.03, so the clamp is needed
                // to keep the byte below in range.
                const float mapped =
                    std::clamp(v * (2.51f * v + 0.03f) / (v * (2.43f * v + 0.59f) + 0.14f), 0.0f, 1.0f);
                // The sRGB transfer curve, with its straight piece near black.
                const float encoded =
                    mapped <= 0.0031308f ? 12.92f * mapped : 1.055f * std::pow(mapped, 1 / 2.4f) - 0.055f;
                rgb[(std::size_t{y} * width + x) * 3 + c] =
                    static_cast<std::uint8_t>(std::lround(encoded * 255));
            }
        }
    }
    // A fatal assertion returns only from this function, so the calling test still goes on to its
    // own checks.
    ASSERT_TRUE(png::write(std::filesystem::path(SORELLE_TEST_OUTPUT) / "ocean" / name, width, height, rgb));
}

TEST(DazirCloudRenderTest, CloudsAndHazeDrawFiniteLightAndThickenWithCoverage)
{
    RendererRig rig;
    auto renderer = rig.make();
    renderer->climate.cloudCoverage = 0;
    renderer->climate.storm = 0;
    // Clouds are turned down, not off: 0.25 is the lowest amount the cells accept.
    renderer->cloudAmount = 0.25f;
    const CloudImage clear = renderClouds(*renderer);
    EXPECT_TRUE(clear.finite);
    writePng(clear, "clouds-clear.png");

    renderer->climate.cloudCoverage = 0.9f;
    renderer->climate.storm = 0.9f;
    renderer->climate.cloudEvolution = 25;
    renderer->cloudAmount = 1.5f;
    const CloudImage overcast = renderClouds(*renderer);
    EXPECT_TRUE(overcast.finite);
    writePng(overcast, "clouds-storm.png");

    for (const CloudImage* image : {&clear, &overcast}) {
        // Alpha sits at 3, 7, 11 and so on. Outside 0 to 1 it could not act as a transmittance,
        // and the mean below would lose its meaning.
        for (std::size_t i = 3; i < image->texels.size(); i += 4) {
            ASSERT_GE(image->texels[i], 0.0f);
            ASSERT_LE(image->texels[i], 1.0f);
        }
    }
    // The margin of 0.01 asks for a visible change and not a rounding difference.
    EXPECT_LT(overcast.meanTransmittance, clear.meanTransmittance - 0.01);
}

} // namespace
