#include "../HeadlessGpu.hpp"
#include "StandInWorldPrograms.hpp"

#include "kit/gpu/Buffer.hpp"
#include "kit/gpu/CommandBuffer.hpp"
#include "kit/gpu/RenderCommandEncoder.hpp"
#include "kit/gpu/RenderPipelineState.hpp"
#include "velmora/world/planet/IslandVolcanoGPU.hpp"
#include "velmora/world/planet/VolcanoPipelines.hpp"

#include <gtest/gtest.h>

#include <cstring>

using velmora::IslandVolcanoGPU;

namespace {

// The three points lie on one line, so the triangle has no area. That is enough here, where only
// the recorded commands matter. The material number travels in the first property of each vertex.
velmora::DazirMesh triangle(float material)
{
    velmora::DazirMesh mesh;
    for (int i = 0; i < 3; ++i) {
        velmora::DazirVertex v{};
        v.position = {float(i), 1, 0, 1};
        v.properties = {material, 0, 0, 0};
        mesh.vertices.push_back(v);
        mesh.indices.push_back(static_cast<std::uint32_t>(i));
    }
    return mesh;
}

// Field values differ within the ember so that a swapped field shows up in the uploaded record.
// Without fragments the ember mesh stays empty as well.
velmora::IslandVolcanoGeometry::Resources eruption(bool withFragments)
{
    velmora::IslandVolcanoGeometry::Resources resources;
    resources.ventPoint = {0, 1.05f, 0};
    resources.lavaMesh = triangle(14);
    if (withFragments) {
        resources.ejectaMesh = triangle(15);
        velmora::IslandVolcanoGeometry::Fragment f;
        f.origin = {1, 2, 3};
        f.emissionDelay = 0.25f;
        f.normal = {0, 1, 0};
        f.gravity = 0.22f;
        f.velocity = {4, 5, 6};
        f.lifetime = 1.5f;
        f.spinAxis = {0, 0, 1};
        f.spinRadiansPerSecond = 7;
        resources.fragments = {f};
        // The ember's delay plus its lifetime: 0.25 + 1.5.
        resources.maximumEventSeconds = 1.75f;
    }
    velmora::IslandVolcanoGeometry::Plume plume;
    plume.origin = {0, 1.05f, 0};
    plume.axis = {0, 1, 0};
    plume.drift = {0.01f, 0, 0};
    plume.height = 0.2f;
    plume.maximumRadius = 0.05f;
    // Half of the 64-bit range, so that the scaled seed has an exact value to compare: half of 31
    // is 15.5.
    plume.seed = std::uint64_t{1} << 63;
    resources.plumes = {plume, plume};
    return resources;
}

struct Encoded {
    std::size_t draws = 0;
    std::size_t indexedDraws = 0;
    std::vector<kit::GpuCommand::Draw> plainDraws;
    // The last buffer bound at index 3; encode does not look at the stage.
    std::shared_ptr<kit::Buffer> vertexSlot3;
    std::vector<std::size_t> bytesLengths;
};

// `smoke` chooses the pass: false records the pool and embers, true the plumes.
Encoded encode(const IslandVolcanoGPU& volcano, const velmora::VolcanoPipelines& pipelines, float t,
               bool smoke)
{
    kit::CommandBuffer commands;
    auto encoder = commands.makeRenderCommandEncoder({});
    volcano.draw(encoder, velmora::DazirUniforms{}, t, pipelines, smoke);
    encoder.endEncoding();
    Encoded out;
    for (const auto& command : commands.commands()) {
        if (const auto* d = std::get_if<kit::GpuCommand::Draw>(&command.call)) {
            out.plainDraws.push_back(*d);
            ++out.draws;
        } else if (std::holds_alternative<kit::GpuCommand::DrawIndexed>(command.call)) {
            ++out.indexedDraws;
            ++out.draws;
        } else if (const auto* b = std::get_if<kit::GpuCommand::SetBuffer>(&command.call);
                   b && b->index == 3) {
            out.vertexSlot3 = b->buffer;
        } else if (const auto* bytes = std::get_if<kit::GpuCommand::SetBytes>(&command.call)) {
            out.bytesLengths.push_back(bytes->length);
        }
    }
    return out;
}

class VolcanoGPU : public ::testing::Test {
  protected:
    // Declared before the pipelines because members are initialised in declaration order and the
    // pipelines are built from this device.
    kit::Device& device = *headlessDevice();
    velmora::VolcanoPipelines pipelines{device, *testing_support::standInLibrary(device), 4};
};

} // namespace

TEST_F(VolcanoGPU, RecordsAreBuiltFieldByFieldAndUploadedUnderTheirLabels)
{
    const IslandVolcanoGPU volcano(device, eruption(true));
    ASSERT_TRUE(volcano.fragments);
    velmora::VolcanoFragmentUniform record{};
    // One ember was given, so the first record is the whole of the data. Each four-part value
    // packs a vector with a scalar in w, such as the origin with the delay.
    std::memcpy(&record, volcano.fragments->contents(), sizeof record);
    EXPECT_EQ(record.originDelay, (kit::Float4{1, 2, 3, 0.25f}));
    EXPECT_EQ(record.normalGravity, (kit::Float4{0, 1, 0, 0.22f}));
    EXPECT_EQ(record.velocityLife, (kit::Float4{4, 5, 6, 1.5f}));
    EXPECT_EQ(record.spin, (kit::Float4{0, 0, 1, 7}));
    EXPECT_EQ(volcano.fragments->label(), "Ember trajectories");
    EXPECT_EQ(volcano.lavaVertices->label(), "Island vent pool");
    EXPECT_EQ(volcano.lavaIndices->label(), "Island vent pool triangles");
    EXPECT_EQ(volcano.ejectaVertices->label(), "Volcanic embers");
    EXPECT_EQ(volcano.ejectaIndices->label(), "Volcanic ember topology");
    ASSERT_EQ(volcano.plumes.size(), 2u);
    EXPECT_FLOAT_EQ(volcano.plumes[0].driftSeed.w, 15.5f) << "seed 2^63 is half-way into [0, 31)";
    // The event length here is 1.75 s, below the floor, so 2.2 is what comes back.
    EXPECT_EQ(volcano.timing(30).event, (kit::Float4{30, 2.2f, 0, 0})) << "D is at least 2.2 s";

    // With no embers their buffers are left null, so code using them has to test for that.
    const IslandVolcanoGPU quiet(device, eruption(false));
    EXPECT_FALSE(quiet.fragments);
    EXPECT_FALSE(quiet.ejectaVertices);
}

TEST_F(VolcanoGPU, NothingIsDrawnOutsideTheEruptionsHundredAndTwentySeconds)
{
    const IslandVolcanoGPU volcano(device, eruption(true));
    // Both ends are excluded: exactly 0 and exactly 120 draw nothing, in either pass.
    for (float t : {0.0f, -3.0f, 120.0f, 400.0f}) {
        EXPECT_EQ(encode(volcano, pipelines, t, false).draws, 0u) << t;
        EXPECT_EQ(encode(volcano, pipelines, t, true).draws, 0u) << t;
    }
    const auto solid = encode(volcano, pipelines, 30, false);
    EXPECT_EQ(solid.indexedDraws, 2u) << "pool and embers";
    EXPECT_EQ(solid.vertexSlot3, volcano.fragments);
    // The whole list is compared, so adding, dropping or reordering a byte block in the solid pass
    // breaks this check.
    EXPECT_EQ(solid.bytesLengths, (std::vector<std::size_t>{576, 576, 16, 16}));
    const auto smoke = encode(volcano, pipelines, 30, true);
    ASSERT_EQ(smoke.plainDraws.size(), 2u) << "one instanced draw per plume";
    EXPECT_EQ(smoke.plainDraws[0].vertexCount, 6u);
    EXPECT_EQ(smoke.plainDraws[0].instanceCount, 24u);
    EXPECT_EQ(smoke.bytesLengths.back(), 48u);

    const IslandVolcanoGPU quiet(device, eruption(false));
    // Slot 3 must stay bound even with no trajectories to put there.
    const auto pool = encode(quiet, pipelines, 30, false);
    EXPECT_EQ(pool.indexedDraws, 1u);
    EXPECT_EQ(pool.vertexSlot3, quiet.lavaVertices) << "the pool takes the trajectories' slot";
}

TEST_F(VolcanoGPU, TheSummitLightJoinsTheListWhileItGlows)
{
    const IslandVolcanoGPU volcano(device, eruption(true));
    const auto lit = volcano.addingLights({}, 30);
    // The list is one header, whose x is the number of lights, followed by two entries per light:
    // 1 + 2 = 3. The light sits 0.004 above the vent, at 1.05 + 0.004.
    ASSERT_EQ(lit.size(), 3u);
    EXPECT_EQ(lit[0].x, 1);
    EXPECT_NEAR(lit[1].y, 1.054f, 1e-6);
    EXPECT_EQ(lit[1].w, 0.09f);
    EXPECT_FLOAT_EQ(lit[2].w, 0.42f);
    // The glow is over by 110, before the 120 at which drawing stops. An empty list then stays
    // empty and gains no header with a zero count.
    for (float t : {0.0f, -1.0f, 110.0f, 130.0f}) {
        EXPECT_TRUE(volcano.addingLights({}, t).empty()) << t;
    }
    // Room for a header and 24 lights: 1 + 2 × 24 = 49.
    std::vector<kit::Float4> full(49, kit::Float4{});
    full[0].x = 24;
    EXPECT_EQ(volcano.addingLights(full, 30), full) << "24 lights are the most";
    // The limit is judged by the header's count and not by the list's length: with 23 in the
    // header, two entries are appended to the same 49, giving 51.
    full[0].x = 23;
    EXPECT_EQ(volcano.addingLights(full, 30).size(), 51u);
}

TEST_F(VolcanoGPU, OneSampleBlendsThePoolEdgeWhileSeveralLeaveItToCoverage)
{
    const auto& multi = pipelines.solid->descriptor();
    EXPECT_EQ(pipelines.solid->label(), "volcanoVertex/volcanoFragment");
    EXPECT_EQ(multi.sampleCount, 4u);
    EXPECT_FALSE(multi.colorAttachments[0].blendingEnabled);
    // Same programs at one sample per pixel, where there is no partial coverage to soften the
    // pool's edge and blending takes over.
    const velmora::VolcanoPipelines single(device, *testing_support::standInLibrary(device), 1);
    EXPECT_TRUE(single.solid->descriptor().colorAttachments[0].blendingEnabled);
    const auto& smoke = pipelines.smoke->descriptor();
    // A source factor of one adds the fragment's colour unscaled, so any multiplication by alpha
    // has to happen in the shader.
    EXPECT_EQ(smoke.colorAttachments[0].sourceRGBBlendFactor,
              kit::RenderPipelineDescriptor::BlendFactor::one);
    // Smoke leaves the second attachment as earlier draws wrote it.
    EXPECT_FALSE(smoke.colorAttachments[1].writesColor);
}
