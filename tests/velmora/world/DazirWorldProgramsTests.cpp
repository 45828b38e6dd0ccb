#include "FrameRig.hpp"
#include "WorldProgramsSupport.hpp"

#include "kit/gpu/CommandQueue.hpp"
#include "kit/gpu/ComputeCommandEncoder.hpp"
#include "kit/gpu/CommandBuffer.hpp"
#include "kit/gpu/RenderPipelineDescriptor.hpp"
#include "kit/gpu/SamplerDescriptor.hpp"
#include "velmora/world/catalog/CatalogMotion.hpp"
#include "velmora/world/planet/DazirCloudField.hpp"
#include "velmora/world/core/DazirMatrix.hpp"
#include "velmora/world/core/DazirUniforms.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using namespace velmora;
using testing_support::worldLibrary;

struct ProbeVertex {
    kit::Float4 position, normal, color, properties, anchor;
};
static_assert(sizeof(ProbeVertex) == 80);

struct ProbeCell {
    kit::Float4 centerDensity, shape, detail;
};
static_assert(sizeof(ProbeCell) == 48);
using CloudCells = std::array<ProbeCell, 24>;

std::shared_ptr<kit::Texture> cloudNoise()
{
    static std::shared_ptr<kit::Texture> noise = DazirCloudField::makeNoise(*headlessDevice());
    return noise;
}

std::shared_ptr<kit::SamplerState> repeatingLinear()
{
    kit::SamplerDescriptor descriptor;
    descriptor.minFilter = descriptor.magFilter = kit::SamplerDescriptor::Filter::linear;
    descriptor.sAddressMode = descriptor.tAddressMode = descriptor.rAddressMode =
        kit::SamplerDescriptor::AddressMode::repeat;
    static std::shared_ptr<kit::SamplerState> sampler = headlessDevice()->makeSamplerState(descriptor);
    return sampler;
}

// Runs the probe kernel over `cases` (one result each) with the frame block `u`, the probe vertices and
// the cloud cells.
std::vector<kit::Float4> probe(const std::vector<kit::Float4>& cases, const DazirUniforms& u,
                               std::vector<ProbeVertex> vertices = {ProbeVertex{}},
                               const CloudCells& cells = {}, std::shared_ptr<kit::Texture> depth = nullptr)
{
    auto device = headlessDevice();
    auto pipeline = device->makeComputePipelineState(*worldLibrary(), "worldProbe");
    const std::size_t bytes = cases.size() * sizeof(kit::Float4);
    auto results = device->makeBuffer(bytes, nullptr);
    std::memset(results->contents(), 0, bytes);
    auto input = device->makeBuffer(bytes, cases.data());
    auto mesh = device->makeBuffer(vertices.size() * sizeof(ProbeVertex), vertices.data());
    auto queue = device->makeCommandQueue();
    auto buffer = queue->makeCommandBuffer();
    auto compute = buffer->makeComputeCommandEncoder();
    compute.setComputePipelineState(pipeline);
    compute.setBuffer(results, 0, 0);
    compute.setBytes(&u, sizeof u, 1);
    compute.setBuffer(input, 0, 2);
    compute.setBuffer(mesh, 0, 3);
    compute.setBytes(cells.data(), sizeof cells, 5);
    compute.setTexture(cloudNoise(), 6);
    compute.setSamplerState(repeatingLinear(), 6);
    if (depth) {
        static std::shared_ptr<kit::SamplerState> nearest =
            headlessDevice()->makeSamplerState(kit::SamplerDescriptor{});
        compute.setTexture(std::move(depth), 7);
        compute.setSamplerState(nearest, 7);
    }
    compute.dispatchThreadgroups({static_cast<std::uint32_t>(cases.size()), 1, 1}, {1, 1, 1});
    compute.endEncoding();
    buffer->commit();
    buffer->waitUntilCompleted();
    EXPECT_EQ(buffer->status(), kit::CommandBuffer::Status::completed) << buffer->error();
    std::vector<kit::Float4> out(cases.size());
    std::memcpy(out.data(), results->contents(), bytes);
    return out;
}

DazirUniforms restingUniforms()
{
    DazirUniforms u{};
    u.model = kit::Float4x4::identity();
    u.viewProjection = kit::Float4x4::identity();
    u.frame = {480, 300, 1, 0};
    u.life = {0, 0.5f, 0.5f, 12};
    return u;
}

TEST(DazirWorldProgramsTest, EveryWorldEntryPointCompilesFromTheWholeSource)
{
    auto library = worldLibrary();
    ASSERT_TRUE(library);
    for (const char* name : {"dazirSkyVertex", "dazirWorldVertex", "dazirShadowVertex", "dazirCloudFragment",
                             "dazirRainVertex", "dazirRainFragment", "dazirLightningVertex",
                             "dazirLightningFragment", "cosmosBakeVeils", "cosmosBakeSprites"}) {
        EXPECT_TRUE(library->function(name)) << name;
    }
    auto device = headlessDevice();
    for (const char* name : {"cosmosBakeVeils", "cosmosBakeSprites", "worldProbe"}) {
        EXPECT_TRUE(device->makeComputePipelineState(*library, name)) << name;
    }
    // Stages link: each vertex program's outputs meet its fragment program's inputs.
    struct Pair {
        const char* vertex;
        const char* fragment;
    };
    for (const Pair pair :
         {Pair{"dazirSkyVertex", "dazirCloudFragment"}, Pair{"dazirRainVertex", "dazirRainFragment"},
          Pair{"dazirLightningVertex", "dazirLightningFragment"}}) {
        kit::RenderPipelineDescriptor descriptor;
        descriptor.library = library.get();
        descriptor.vertexFunction = *library->function(pair.vertex);
        descriptor.fragmentFunction = library->function(pair.fragment);
        descriptor.colorAttachments[0].pixelFormat = kit::PixelFormat::rgba16Float;
        descriptor.colorAttachments[1].pixelFormat = kit::PixelFormat::rgba16Float;
        EXPECT_TRUE(device->makeRenderPipelineState(descriptor)) << pair.vertex << " + " << pair.fragment;
    }
    kit::RenderPipelineDescriptor shadow;
    shadow.library = library.get();
    shadow.vertexFunction = *library->function("dazirShadowVertex");
    shadow.depthAttachmentPixelFormat = kit::PixelFormat::depth32Float;
    EXPECT_TRUE(device->makeRenderPipelineState(shadow));
}

TEST(DazirWorldProgramsTest, TheVertexSwellIsTheSurfaceTheCatalogRides)
{
    // The processor's three long swells (catalog motion) and the shader's must agree, or floating creatures
    // would bob off the drawn sea.
    const std::array<kit::Float3, 4> points = {
        kit::Float3{0, 0, 1}, kit::normalize(kit::Float3{0.3f, 0.5f, 0.8f}),
        kit::normalize(kit::Float3{-0.7f, 0.1f, 0.2f}), kit::normalize(kit::Float3{0.1f, -0.9f, -0.4f})};
    const std::array<float, 4> times = {0, 3.25f, 71.5f, 400};
    std::vector<kit::Float4> cases;
    for (std::size_t i = 0; i < points.size(); ++i) {
        cases.push_back({points[i], 0});
        cases.push_back({times[i], 0, 0, 99}); // carries the time; its own result is unused
    }
    const auto results = probe(cases, restingUniforms());
    for (std::size_t i = 0; i < points.size(); ++i) {
        const auto expected = CatalogMotion::water(points[i], times[i]);
        const kit::Float4 got = results[2 * i];
        EXPECT_NEAR(got.w, expected.height, 2e-6) << i;
        EXPECT_NEAR(got.x, expected.gradient.x, 2e-3) << i;
        EXPECT_NEAR(got.y, expected.gradient.y, 2e-3) << i;
        EXPECT_NEAR(got.z, expected.gradient.z, 2e-3) << i;
        EXPECT_NE(got.w, 0) << i;
    }
}

TEST(DazirWorldProgramsTest, SharedFunctionsKeepTheirEdgeValues)
{
    const std::vector<kit::Float4> cases = {
        {1, 0, 0, 1},            // a miss: positive near value, negative far value
        {0, 0, -1, 1},           // straight at the planet: enters at 2, leaves at 4
        {10, 0, 0, 2},           // a dolphin below the water for the first 17.6 s of its period
        {17.6f + 2.7f, 0, 0, 2}, // the breach's top, half way through its 5.4 s
        {23 + 17.0f, 0, 0, 2},   // the next period, still below
        {kit::normalize(kit::Float3{-0.42f, 0.48f, 0.86f}), 4}, // the first island's centre: inside its shelf
        {0, 0, -1, 4},
    };
    const auto r = probe(cases, restingUniforms());
    EXPECT_FLOAT_EQ(r[0].x, 1e5f);
    EXPECT_FLOAT_EQ(r[0].y, -1e5f);
    EXPECT_NEAR(r[1].x, 2, 1e-5);
    EXPECT_NEAR(r[1].y, 4, 1e-5);
    EXPECT_EQ(r[2].x, 0);
    EXPECT_NEAR(r[3].x, 0.053, 1e-5);
    EXPECT_NEAR(r[3].y, 0, 1e-4); // level at the top
    EXPECT_EQ(r[4].x, 0);
    EXPECT_NEAR(r[5].x, -0.27 * 0.825, 0.27 * 0.03);
    EXPECT_GT(r[6].x, 0);
}

TEST(DazirWorldProgramsTest, GrowthFloatingAndFixedPartsMoveAsTheirMaterialSays)
{
    const kit::Float4 anchor{0, 0, 1.0f, 1};
    const kit::Float4 offset{0.01f, 0.02f, 1.0f, 1};
    std::vector<ProbeVertex> vertices = {
        {offset, {0, 0, 1, 0}, {}, {3, 0.6f, 0, 0}, anchor},  // grows in from richness 0.6: collapsed at 0.5
        {offset, {0, 0, 1, 0}, {}, {3, 0.3f, 0, 0}, anchor},  // full size from 0.43
        {offset, {0, 0, 1, 0}, {}, {3, 0.45f, 0, 0}, anchor}, // half way in
        {offset, {0, 0, 1, 0}, {}, {11, 0, 2, 0}, anchor},    // marked floating but never floats
        {offset, {0, 0, 1, 0}, {}, {4, 0, 2, 0}, anchor},     // a boat drifts away from its authored place
    };
    std::vector<kit::Float4> cases;
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        cases.push_back({static_cast<float>(i), 0, 0, 3});
    }
    const auto r = probe(cases, restingUniforms(), vertices);
    const auto distance = [](kit::Float4 a, kit::Float4 b) { return kit::length(a.xyz() - b.xyz()); };
    EXPECT_NEAR(distance(r[0], anchor), 0, 1e-6);
    EXPECT_NEAR(distance(r[1], offset), 0, 1e-6);
    const float half = distance(r[2], anchor) / distance(offset, anchor);
    EXPECT_GT(half, 0.05);
    EXPECT_LT(half, 0.95);
    EXPECT_NEAR(distance(r[3], offset), 0, 1e-6);
    EXPECT_GT(distance(r[4], offset), 0.01);
    EXPECT_NEAR(kit::length(r[4].xyz()), kit::length(offset.xyz()), 0.03); // still riding the sea
}

// A clear day seen from the overview: the camera on +z at 3.65, the sun behind it.
DazirUniforms clearDay()
{
    DazirUniforms u = restingUniforms();
    u.camera = {0, 0, 3.65f, 1};
    u.sun = {kit::normalize(kit::Float3{0.3f, 0.4f, 0.87f}), 1};
    u.daylight = {1.0f, 0.96f, 0.9f, 1};
    u.weather = {0.5f, 0, 0.2f, 0.3f};
    u.skyLight = {1, 1, 1, 0};
    return u;
}

// One dense fair-weather cell over the point of the sea straight under the camera.
CloudCells oneCellOverhead()
{
    CloudCells cells{};
    cells[0] = {{0, 0, 1.05f, 0.9f}, {0.03f, 0.02f, 0.03f, 0}, {0.3f, 0, 0.06f, 0}};
    return cells;
}

TEST(DazirWorldProgramsTest, WithoutCellsTheAirIsHazeOnly)
{
    const kit::Float4 down{0, 0, -1, 5};
    const kit::Float4 toTheSurface{2.65f, 0, 0, 99};
    const kit::Float4 past{0, 1, 0, 5}; // a ray that misses the air shell
    const kit::Float4 farAway{20, 0, 0, 99};
    const auto clear = probe({down, toTheSurface, past, farAway}, clearDay());
    EXPECT_GT(clear[0].w, 0.3f);
    EXPECT_LT(clear[0].w, 1.0f);
    EXPECT_GT(clear[0].z, clear[0].x); // blue haze
    EXPECT_EQ(clear[2].w, 1.0f);
    EXPECT_EQ(clear[2].x, 0.0f);

    // Cells below the march threshold change nothing.
    CloudCells faint = oneCellOverhead();
    faint[0].centerDensity.w = 0.0039f;
    const auto withFaint = probe({down, toTheSurface}, clearDay(), {ProbeVertex{}}, faint);
    EXPECT_EQ(withFaint[0].w, clear[0].w);
    EXPECT_EQ(withFaint[0].x, clear[0].x);
}

TEST(DazirWorldProgramsTest, ACellDimsTheRayAndShadowsTheSeaUnderIt)
{
    const CloudCells cells = oneCellOverhead();
    const auto density = probe({{0, 0, 1.05f, 7}, {0, 0.5f, 1.05f, 7}}, clearDay(), {ProbeVertex{}}, cells);
    EXPECT_GT(density[0].x, 0.0f);
    EXPECT_EQ(density[1].x, 0.0f); // outside the cell's frame

    const kit::Float4 down{0, 0, -1, 5};
    const auto through = probe({down, {2.65f, 0, 0, 99}}, clearDay(), {ProbeVertex{}}, cells);
    const auto clear = probe({down, {2.65f, 0, 0, 99}}, clearDay());
    EXPECT_LT(through[0].w, clear[0].w * 0.9f);
    EXPECT_GT(through[0].x + through[0].y + through[0].z, clear[0].x + clear[0].y + clear[0].z);
    // Ground in front of the cloud stops the march before it.
    const auto stopped = probe({down, {2.5f, 0, 0, 99}}, clearDay(), {ProbeVertex{}}, cells);
    const auto stoppedClear = probe({down, {2.5f, 0, 0, 99}}, clearDay());
    EXPECT_EQ(stopped[0].w, stoppedClear[0].w);

    // The sun straight overhead: the sea under the cell is shaded, never below 0.22; without cells it is lit.
    DazirUniforms noon = clearDay();
    noon.sun = {0, 0, 1, 1};
    const auto shadow = probe({{0, 0, 1, 6}, {0, 1, 0, 6}}, noon, {ProbeVertex{}}, cells);
    EXPECT_LT(shadow[0].x, 0.95f);
    EXPECT_GE(shadow[0].x, 0.22f);
    EXPECT_EQ(shadow[1].x, 1.0f);
}

TEST(DazirWorldProgramsTest, DisplayEncodingFollowsTheToneCurveAndSrgb)
{
    const float values[] = {0, 0.002f, 0.0031308f, 0.18f, 1, 16};
    std::vector<kit::Float4> cases;
    for (float v : values) {
        cases.push_back({v, 0, 0, 8});
    }
    const auto r = probe(cases, restingUniforms());
    for (std::size_t i = 0; i < std::size(values); ++i) {
        const float v = values[i];
        const float aces =
            std::clamp(v * (2.51f * v + 0.03f) / (v * (2.43f * v + 0.59f) + 0.14f), 0.0f, 1.0f);
        const float srgb = v <= 0.0031308f ? 12.92f * v : 1.055f * std::pow(v, 1 / 2.4f) - 0.055f;
        EXPECT_NEAR(r[i].x, aces, 1e-5) << v;
        EXPECT_NEAR(r[i].y, srgb, 1e-4) << v;
    }
    EXPECT_NEAR(r[5].x, 1, 0.05); // bright light saturates towards white
}

// Image uv of a pixel's centre in a 480 × 300 target.
kit::Float2 pixelUV(std::uint32_t x, std::uint32_t y)
{
    return {(float(x) + 0.5f) / 480, (float(y) + 0.5f) / 300};
}

TEST(DazirWorldProgramsTest, ScreenLookupsAddressTargetsAsTheLayerStoresThem)
{
    // A frame near the sea: sky fills the top rows, sea the bottom ones, so a lookup turned upside down
    // finds the other.
    testing_support::FrameRig rig(4);
    auto renderer = rig.make();
    renderer->reducedMotion = true;
    renderer->camera.zoom = renderer->camera.targetZoom = 0.9f;
    ASSERT_EQ(renderer->drawFrame(rig.surface), DazirRenderer::FrameStatus::submitted);
    auto wait = renderer->queue()->makeCommandBuffer();
    wait->commit();
    wait->waitUntilCompleted();
    const DazirUniforms u = renderer->makeUniforms(480, 300);
    const std::shared_ptr<kit::Texture> depth = renderer->sceneTargets().sceneDepth;
    std::vector<float> depths(std::size_t{480} * 300);
    depth->getBytes(depths.data(), 480 * 4, 0, {0, 0, 0, 480, 300, 1}, 0, 0);
    const auto depthAt = [&](std::uint32_t x, std::uint32_t y) { return depths[std::size_t{y} * 480 + x]; };
    ASSERT_GE(depthAt(240, 6), 0.99999f) << "row 0 is the top of the picture: sky";
    ASSERT_LT(depthAt(240, 292), 0.999f) << "the bottom rows are sea";

    const kit::Float2 sky = pixelUV(240, 6);
    const kit::Float2 sea = pixelUV(240, 292);
    const kit::Float3 eye{u.camera.x, u.camera.y, u.camera.z};
    // Where the bottom pixel's depth puts the sea, found on the processor from the same texel.
    const kit::Float4 clip{2 * sea.x - 1, 1 - 2 * sea.y, depthAt(240, 292), 1};
    const kit::Float4 q = DazirMatrix::transform(u.inverseViewProjection, clip);
    const kit::Float3 seaPoint = q.xyz() / q.w;
    ASSERT_NEAR(kit::length(seaPoint), 1, 0.01) << "the sea sphere";
    const kit::Float4 projected = DazirMatrix::transform(u.viewProjection, kit::Float4{seaPoint, 1});

    const auto r = probe({{sky.x, sky.y, 0, 9},
                          {sea.x, sea.y, 0, 9},
                          {projected.x / projected.w, projected.y / projected.w, 0, 10}},
                         u, {ProbeVertex{}}, {}, depth);
    EXPECT_GT(kit::length(r[0].xyz() - eye), 20) << "the top pixel reconstructs to the far plane";
    EXPECT_LT(kit::length(r[1].xyz() - seaPoint), 1e-4f) << "the bottom pixel reconstructs onto the sea";
    EXPECT_NEAR(r[2].x, sea.x, 0.5f / 480) << "a projected point addresses the texel it was drawn into";
    EXPECT_NEAR(r[2].y, sea.y, 0.5f / 300);
}

} // namespace
