// Headless renders of the generated world through the real sea and island programs. The pictures land in
// the build folder's test-output/ocean/ for a person to look at; the tests check stated properties.
#include "FrameRig.hpp"
#include "OceanImageChecks.hpp"
#include "RendererSupport.hpp"
#include "WorldProgramsSupport.hpp"

#include "kit/gpu/CommandBuffer.hpp"
#include "kit/gpu/DepthStencilDescriptor.hpp"
#include "kit/gpu/RenderCommandEncoder.hpp"
#include "kit/gpu/RenderPassDescriptor.hpp"
#include "kit/gpu/RenderPipelineDescriptor.hpp"
#include "kit/gpu/SamplerDescriptor.hpp"
#include "kit/gpu/TextureDescriptor.hpp"
#include "velmora/world/core/DazirAssetLoader.hpp"
#include "velmora/world/planet/DazirCloudCells.hpp"
#include "velmora/world/planet/DazirCloudField.hpp"
#include "velmora/world/planet/DazirContinentClimate.hpp"
#include "velmora/world/planet/DazirGeometry.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

namespace {

using namespace velmora;
using testing_support::RendererRig;
using testing_support::worldLibrary;

using namespace testing_support::ocean;

using testing_support::generatedWorld;

// Each texture can be both drawn into and sampled, because the results of one pass in renderWorld
// are the inputs of a later one. Storage is private to the GPU, so the small inputs get their
// contents from a clearing pass rather than an upload.
std::shared_ptr<kit::Texture> texture(kit::Device& device, kit::PixelFormat format, std::uint32_t w,
                                      std::uint32_t h)
{
    kit::TextureDescriptor descriptor;
    descriptor.pixelFormat = format;
    descriptor.width = w;
    descriptor.height = h;
    descriptor.storageMode = kit::TextureDescriptor::StorageMode::privateStorage;
    descriptor.usage = kit::TextureDescriptor::renderTarget | kit::TextureDescriptor::shaderRead;
    return device.makeTexture(descriptor);
}

// The flags pick departures from the descriptor's defaults. linearRepeat sets linear filtering and
// wrapping, comparison sets linear filtering and a depth test, and linearClamped sets linear
// filtering alone, leaving the address modes at their default. With no flag set the default
// filters stay too.
std::shared_ptr<kit::SamplerState> sampler(kit::Device& device, bool linearRepeat, bool comparison = false,
                                           bool linearClamped = false)
{
    kit::SamplerDescriptor descriptor;
    if (linearRepeat || comparison || linearClamped) {
        descriptor.minFilter = descriptor.magFilter = kit::SamplerDescriptor::Filter::linear;
    }
    if (linearRepeat) {
        descriptor.sAddressMode = descriptor.tAddressMode = descriptor.rAddressMode =
            kit::SamplerDescriptor::AddressMode::repeat;
    }
    if (comparison) {
        // A reference depth passes when it is at most the stored one. Against a shadow map cleared
        // to 1, a reference of 0.7 passes because 0.7 <= 1, which is what makes everything lit.
        descriptor.compareFunction = kit::DepthStencilDescriptor::CompareFunction::lessEqual;
    }
    return device.makeSamplerState(descriptor);
}

// The formats given here have to match the textures of the pass that uses the pipeline.
// attachments only separates one target from more than one, and the second target is always
// rgba16Float. The vertex function is dereferenced, so its name must exist in the library. The
// result is returned unchecked.
std::shared_ptr<kit::RenderPipelineState> pipelineFor(const char* vertex, const char* fragment,
                                                      kit::PixelFormat first, int attachments, bool depth)
{
    kit::RenderPipelineDescriptor descriptor;
    descriptor.library = worldLibrary().get();
    descriptor.vertexFunction = *worldLibrary()->function(vertex);
    descriptor.fragmentFunction = worldLibrary()->function(fragment);
    descriptor.colorAttachments[0].pixelFormat = first;
    if (attachments > 1) {
        descriptor.colorAttachments[1].pixelFormat = kit::PixelFormat::rgba16Float;
    }
    if (depth) {
        descriptor.depthAttachmentPixelFormat = kit::PixelFormat::depth32Float;
    }
    return headlessDevice()->makeRenderPipelineState(descriptor);
}

// The world's main pass alone: a cleared shadow map (everything lit), neutral rock, no underwater view.
OceanImage renderWorld(const DazirUniforms& u, float cloudCoverage)
{
    // All passes go into one command buffer in the order they depend on each other: small inputs,
    // world, sky, cloud layer, composite. Only then is the buffer finished and the images read
    // back.
    auto device = headlessDevice();
    const DazirGeometry::World& world = generatedWorld();
    // The statics are built on the first call and reused by later ones, as none of them depends on
    // u or cloudCoverage. They stay tied to the device of that first call. The textures further
    // down are created anew for each call, so two renders never share a target.
    static auto vertices =
        device->makeBuffer(world.vertices.size() * sizeof(DazirVertex), world.vertices.data());
    static auto indices =
        device->makeBuffer(world.indices.size() * sizeof(std::uint32_t), world.indices.data());
    static auto noise = DazirCloudField::makeNoise(*device);

    static auto pipeline =
        pipelineFor("dazirWorldVertex", "dazirWorldFragment", kit::PixelFormat::rgba16Float, 2, true);
    static auto skyPipeline =
        pipelineFor("dazirSkyVertex", "dazirSkyFragment", kit::PixelFormat::rgba16Float, 2, true);
    static auto compositePipeline =
        pipelineFor("dazirSkyVertex", "dazirCompositeFragment", kit::PixelFormat::rgba8Unorm, 1, false);
    kit::DepthStencilDescriptor depthDescriptor;
    depthDescriptor.depthCompareFunction = kit::DepthStencilDescriptor::CompareFunction::less;
    depthDescriptor.depthWriteEnabled = true;
    static auto depthState = device->makeDepthStencilState(depthDescriptor);
    kit::DepthStencilDescriptor skyDescriptor;
    // Sky at the far plane has depth 1, equal to the cleared value, so a plain less would reject
    // it everywhere. With lessEqual it passes where depth is still 1 and fails where the world
    // wrote something nearer, such as 0.8.
    skyDescriptor.depthCompareFunction = kit::DepthStencilDescriptor::CompareFunction::lessEqual;
    static auto skyDepthState = device->makeDepthStencilState(skyDescriptor);

    auto colour = texture(*device, kit::PixelFormat::rgba16Float, width, height);
    auto surface = texture(*device, kit::PixelFormat::rgba16Float, width, height);
    auto depth = texture(*device, kit::PixelFormat::depth32Float, width, height);
    // Inputs with one value throughout need no resolution, so 4 by 4 texels are enough.
    auto shadow = texture(*device, kit::PixelFormat::depth32Float, 4, 4);
    auto underwater = texture(*device, kit::PixelFormat::rgba16Float, 4, 4);
    auto underwaterDepth = texture(*device, kit::PixelFormat::rgba16Float, 4, 4);
    auto rock = texture(*device, kit::PixelFormat::rgba16Float, 4, 4);
    auto aurora = texture(*device, kit::PixelFormat::rgba16Float, width / 2, height / 2);
    auto cloudVolume = texture(*device, kit::PixelFormat::rgba16Float, width / 2, height / 2);
    auto display = texture(*device, kit::PixelFormat::rgba8Unorm, width, height);

    auto queue = device->makeCommandQueue();
    auto buffer = queue->makeCommandBuffer();
    {
        // Clear the small inputs: the shadow map to the far plane, the underwater view to nothing, rock to
        // its neutral middle.
        kit::RenderPassDescriptor clears;
        clears.colorAttachments[0].texture = underwater;
        clears.colorAttachments[0].loadAction = kit::RenderPassDescriptor::LoadAction::clear;
        clears.colorAttachments[0].clearColor = {0, 0, 0, 0};
        clears.colorAttachments[1].texture = underwaterDepth;
        clears.colorAttachments[1].loadAction = kit::RenderPassDescriptor::LoadAction::clear;
        clears.colorAttachments[1].clearColor = {1, 1, 1, 1};
        clears.colorAttachments[2].texture = rock;
        clears.colorAttachments[2].loadAction = kit::RenderPassDescriptor::LoadAction::clear;
        clears.colorAttachments[2].clearColor = {0.39, 0.5, 0.79, 1};
        clears.colorAttachments[3].texture = aurora;
        clears.colorAttachments[3].loadAction = kit::RenderPassDescriptor::LoadAction::clear;
        clears.colorAttachments[3].clearColor = {0, 0, 0, 0};
        clears.depthAttachment.texture = shadow;
        clears.depthAttachment.clearDepth = 1;
        // The main pass samples this depth, so the cleared value has to be kept beyond the end of
        // this pass.
        clears.depthAttachment.storeAction = kit::RenderPassDescriptor::StoreAction::store;
        // Nothing is drawn here: the clears happen as the pass loads its attachments, so opening
        // and closing the encoder is enough.
        buffer->makeRenderCommandEncoder(clears).endEncoding();
    }

    DazirCloudCells::List cells{};
    DazirCloudCells::Inputs inputs;
    inputs.coverage = cloudCoverage;
    // The cells take their altitude from the same uniforms the shaders receive, so a change to
    // cloudTuning.z reaches both. Inputs not set here keep their defaults.
    inputs.altitude = u.cloudTuning.z;
    DazirCloudCells::build(inputs, cells);
    const DazirContinentClimate::Shading continents{{1, 0, 0, 0}, {1, 1, 0, 0}, {0, 0, 0, 0}};
    const std::vector<kit::Float4> noLights(2, kit::Float4{0, 0, 0, 0});

    kit::RenderPassDescriptor pass;
    pass.colorAttachments[0].texture = colour;
    pass.colorAttachments[0].loadAction = kit::RenderPassDescriptor::LoadAction::clear;
    pass.colorAttachments[0].clearColor = {0, 0, 0, 0};
    pass.colorAttachments[1].texture = surface;
    pass.colorAttachments[1].loadAction = kit::RenderPassDescriptor::LoadAction::clear;
    pass.colorAttachments[1].clearColor = {0, 0, 0, 0};
    pass.depthAttachment.texture = depth;
    // Both depth tests rely on this 1: world triangles must be less than it, and the sky must be
    // able to equal it.
    pass.depthAttachment.clearDepth = 1;
    auto encoder = buffer->makeRenderCommandEncoder(pass);
    encoder.setRenderPipelineState(pipeline);
    encoder.setDepthStencilState(depthState);
    encoder.setVertexBuffer(vertices, 0, 0);
    encoder.setVertexBytes(&u, sizeof u, 1);
    encoder.setFragmentBytes(&u, sizeof u, 1);
    encoder.setFragmentTexture(shadow, 0);
    encoder.setFragmentSamplerState(sampler(*device, false, true), 0);
    // One neutral texture serves all three rock slots, each with a wrapping sampler.
    for (std::uint32_t index : {1u, 2u, 3u}) {
        encoder.setFragmentTexture(rock, index);
        encoder.setFragmentSamplerState(sampler(*device, true), index);
    }
    encoder.setFragmentTexture(underwater, 4);
    encoder.setFragmentSamplerState(sampler(*device, false), 4);
    encoder.setFragmentTexture(underwaterDepth, 5);
    encoder.setFragmentSamplerState(sampler(*device, false), 5);
    // Empty emitter, wake and light lists: a count record of 0.
    for (std::uint32_t index : {2u, 3u, 4u}) {
        encoder.setFragmentBytes(noLights.data(), noLights.size() * sizeof(kit::Float4), index);
    }
    // Buffer slots are numbered apart from texture slots, so the cells in buffer 5 do not displace
    // underwaterDepth in texture 5.
    encoder.setFragmentBytes(cells.data(), sizeof cells, 5);
    encoder.setFragmentTexture(noise, 6);
    encoder.setFragmentSamplerState(sampler(*device, true), 6);
    encoder.setFragmentBytes(&continents, sizeof continents, 10);
    encoder.drawIndexedPrimitives(kit::RenderCommandEncoder::PrimitiveType::triangle,
                                  static_cast<std::uint32_t>(world.indices.size()),
                                  kit::RenderCommandEncoder::IndexType::uint32, indices, 0);
    // The sky fills what the world left at the far plane.
    encoder.setRenderPipelineState(skyPipeline);
    // The sky must come after the world, since it relies on the depths already written. The
    // uniforms bound at index 1 stay in force across the change of pipeline and are not set again.
    encoder.setDepthStencilState(skyDepthState);
    encoder.drawPrimitives(kit::RenderCommandEncoder::PrimitiveType::triangle, 0, 3);
    // An encoder has to be ended before the next one is opened on the same command buffer, and
    // before its targets are sampled by the composite.
    encoder.endEncoding();

    {
        // A clear air layer: nothing in-scattered, everything transmitted.
        kit::RenderPassDescriptor air;
        air.colorAttachments[0].texture = cloudVolume;
        air.colorAttachments[0].loadAction = kit::RenderPassDescriptor::LoadAction::clear;
        air.colorAttachments[0].clearColor = {0, 0, 0, 1};
        buffer->makeRenderCommandEncoder(air).endEncoding();
    }
    kit::RenderPassDescriptor compositePass;
    compositePass.colorAttachments[0].texture = display;
    // The old contents are left undefined, so the single triangle drawn below has to cover the
    // whole frame.
    compositePass.colorAttachments[0].loadAction = kit::RenderPassDescriptor::LoadAction::dontCare;
    auto composite = buffer->makeRenderCommandEncoder(compositePass);
    composite.setRenderPipelineState(compositePipeline);
    composite.setVertexBytes(&u, sizeof u, 1);
    composite.setFragmentBytes(&u, sizeof u, 1);
    // The position in this array is the texture slot the composite program reads, so the order
    // must not change.
    const std::shared_ptr<kit::Texture> compositeInputs[5] = {colour, depth, surface, aurora, cloudVolume};
    for (std::uint32_t index = 0; index < 5; ++index) {
        composite.setFragmentTexture(compositeInputs[index], index);
        // Only slots 0 and 3, colour and aurora, are filtered linearly. Depth, surface and
        // cloudVolume keep the default filter.
        composite.setFragmentSamplerState(sampler(*device, false, false, index == 0 || index == 3), index);
    }
    composite.drawPrimitives(kit::RenderCommandEncoder::PrimitiveType::triangle, 0, 3);
    composite.endEncoding();

    OceanImage image;
    // This finishes the command buffer holding every pass, so it must come before the other two
    // reads. A finished buffer takes no more work, hence the second one for the surface.
    image.color = testing_support::finishAndReadHalfTexels(*buffer, *colour, width, height);
    auto readSurface = queue->makeCommandBuffer();
    image.surface = testing_support::finishAndReadHalfTexels(*readSurface, *surface, width, height);
    image.display.resize(std::size_t{width} * height * 4);
    // The rgba8Unorm texels take 4 bytes each, which gives both the row stride and the size
    // reserved above.
    display->getBytes(image.display.data(), std::size_t{width} * 4, 0, {0, 0, 0, width, height, 1}, 0, 0);
    for (float value : image.color) {
        // A single NaN or infinity makes the flag false for the whole image. Only the colour
        // target is tested, not surface or display.
        image.finite = image.finite && std::isfinite(value);
    }
    return image;
}

// The renderer's default camera; the sun behind the camera for day, on the far side for night.
DazirUniforms uniforms(bool day)
{
    RendererRig rig;
    auto renderer = rig.make();
    DazirUniforms u = renderer->makeUniforms(width, height);
    const kit::Float3 eye{u.camera.x, u.camera.y, u.camera.z};
    // The offset swings the sun away from the camera's own direction, so the light does not fall
    // straight along the view. An eye at (0, 0, 3) would give (0.8, 1.4, 3), normalised to about
    // (0.23, 0.41, 0.88).
    const kit::Float3 toward = kit::normalize(eye + kit::Float3{0.8f, 1.4f, 0});
    // Day and night differ only in sun and daylight, with the night direction exactly opposite.
    // Everything else stays as makeUniforms set it, so the two renders can be compared.
    u.sun = day ? kit::Float4{toward, 1} : kit::Float4{toward * -1.0f, 0.0f};
    u.daylight = day ? kit::Float4{1, 0.96f, 0.9f, 1} : kit::Float4{0.3f, 0.35f, 0.5f, 0.05f};
    return u;
}

TEST(DazirOceanRenderTest, SeaSkyAndCompositeProgramsCompileFromTheWholeSource)
{
    auto device = headlessDevice();
    using Pair = std::pair<const char*, const char*>;
    for (const auto& [vertex, fragment] :
         {Pair{"dazirWorldVertex", "dazirWorldFragment"}, Pair{"dazirWorldVertex", "dazirUnderwaterFragment"},
          Pair{"dazirSkyVertex", "dazirSkyFragment"}, Pair{"dazirSkyVertex", "dazirCompositeFragment"}}) {
        kit::RenderPipelineDescriptor descriptor;
        descriptor.library = worldLibrary().get();
        descriptor.vertexFunction = *worldLibrary()->function(vertex);
        descriptor.fragmentFunction = worldLibrary()->function(fragment);
        // Every pair gets the same two targets and no depth format, even the composite, which
        // renderWorld builds with one rgba8Unorm target. What is checked is that the programs
        // build, not that they suit their real passes.
        descriptor.colorAttachments[0].pixelFormat = kit::PixelFormat::rgba16Float;
        descriptor.colorAttachments[1].pixelFormat = kit::PixelFormat::rgba16Float;
        EXPECT_NE(device->makeRenderPipelineState(descriptor), nullptr) << fragment;
    }
    // A compute kernel has no vertex and fragment pair, so it is built outside the loop.
    EXPECT_NE(device->makeComputePipelineState(*worldLibrary(), "dazirResolveSurface"), nullptr);
}

TEST(DazirOceanRenderTest, DaySeaIsBlueAndEveryTexelFinite)
{
    const OceanImage day = renderWorld(uniforms(true), 0.2f);
    // The picture is written before any check, so it is there to look at even when the ASSERT
    // below ends the test early.
    writePng(day, "world-day.png");
    EXPECT_TRUE(day.finite);
    const Coverage c = coverage(day);
    // A twentieth of the frame is required first, so that the blue share further down does not
    // rest on a handful of texels.
    ASSERT_GT(c.sea, std::size_t{width} * height / 20) << "the planet's sea fills a good part of the frame";
    EXPECT_GT(c.land, 50u) << "islands facing the camera are drawn as land";
    // The share is tested by multiplying, which avoids a division: with 10000 sea texels, more
    // than 9500 must count as blue.
    EXPECT_GT(double(c.seaBlueish), 0.95 * double(c.sea));

    const SkyLight sky = skyLight(day);
    // Light near the limb is compared with light in the corners of the same image, so no absolute
    // brightness is fixed.
    EXPECT_GT(sky.limbLight, sky.cornerLight);
    EXPECT_GT(sky.limbBlue, sky.cornerBlue);
}

TEST(DazirOceanRenderTest, NightIsDarkerThanDayAndStaysFinite)
{
    const OceanImage day = renderWorld(uniforms(true), 0.2f);
    const OceanImage night = renderWorld(uniforms(false), 0.2f);
    writePng(night, "world-night.png");
    EXPECT_TRUE(night.finite);
    const Coverage d = coverage(day);
    const Coverage n = coverage(night);
    // The night count is a divisor in the next check, so zero has to stop the test here.
    ASSERT_GT(n.sea, 0u);
    // Means per sea texel are compared, not sums, so a different count of sea texels at night does
    // not skew the result. If day sums to 4000 over 10000 texels, its mean is 0.4 and the night
    // mean must stay below 0.2.
    EXPECT_LT(n.seaLight / double(n.sea), 0.5 * d.seaLight / double(d.sea));
}

} // namespace
