/*
 * Checks the meshes, pipelines and buffers that draw the echo bay, and how building them fails.
 * The mesh tests need no device and compare counts, index ranges and vertex fields with fixed
 * numbers. The fixture tests build a DazirEchoGPU from a shared catalog and read its pipelines and
 * buffers back. The failure tests give the same builder a manifest with an asset removed, or a
 * device told to fail at its k-th request, and look at the exception that comes out.
 */
#include "../HeadlessGpu.hpp"
#include "EchoFixtures.hpp"
#include "FlakyDevice.hpp"

#include "kit/gpu/Buffer.hpp"
#include "kit/gpu/GpuError.hpp"
#include "kit/gpu/RenderPipelineState.hpp"
#include "velmora/world/core/DazirAssetLoader.hpp"
#include "velmora/world/echo/DazirEchoFrameState.hpp"
#include "velmora/world/echo/DazirEchoGPU.hpp"
#include "velmora/world/echo/DazirEchoMeshes.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace velmora;
namespace Meshes = DazirEchoMeshes;
using Range = DazirEchoMeshes::Range;

TEST(DazirEchoMeshesTest, IcosphereLevelsHaveTheirCountsAndUnitVertices)
{
    struct Row {
        int level;
        std::size_t vertices, indices;
    };
    // A level splits each triangle into four, so indices grow as 60 * 4^level. Neighbours share
    // their edge midpoints, which gives 10 * 4^level + 2 vertices, 162 at level 2; repeated
    // midpoints would give more.
    for (const Row row : {Row{0, 12, 60}, Row{1, 42, 240}, Row{2, 162, 960}}) {
        SCOPED_TRACE(row.level);
        const auto sphere = Meshes::icosphere(row.level);
        EXPECT_EQ(sphere.vertices.size(), row.vertices);
        EXPECT_EQ(sphere.indices.size(), row.indices);
        for (const kit::Float3 v : sphere.vertices) {
            EXPECT_NEAR(kit::length(v), 1.0f, 1e-6f);
        }
        for (const auto index : sphere.indices) {
            EXPECT_LT(index, sphere.vertices.size());
        }
    }
}

TEST(DazirEchoMeshesTest, ProxiesHoldEveryMeshInItsRange)
{
    const auto& proxies = Meshes::make();
    EXPECT_EQ(proxies.vertices.size(), 738u);
    EXPECT_EQ(proxies.indices.size(), 4236u);
    struct Row {
        const char* name;
        Range range, expected;
        kit::Float4 material;
    };
    // The ranges are half-open and lie end to end in one index buffer, so resizing a mesh shifts
    // those after it. Bead, coarse ball and ball span 60, 240 and 960 indices, the sizes of
    // icosphere levels 0 to 2; inner spans 960 again.
    const std::vector<Row> rows = {
        {"bead", proxies.bead, {0, 60}, Meshes::body},
        {"coarse ball", proxies.coarseBall, {60, 300}, Meshes::body},
        {"ball", proxies.ball, {300, 1260}, Meshes::body},
        {"net", proxies.net, {1260, 3276}, Meshes::netMaterial},
        {"inner", proxies.inner, {3276, 4236}, Meshes::body},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.range, row.expected);
        for (std::uint32_t i = row.range.lower; i < row.range.upper; ++i) {
            // Indices count from the start of the shared vertex array, not from the mesh's own
            // first vertex.
            const CatalogVertex& v = proxies.vertices.at(proxies.indices[i]);
            ASSERT_EQ(v.material, row.material);
            ASSERT_EQ(v.position.w, 1.0f);
            ASSERT_EQ(v.color.w, 1.0f);
            ASSERT_EQ(v.articulation, kit::Float4{});
        }
    }
    // The fine ball sits on the float's centre, radius 0.5.
    const CatalogVertex& top = proxies.vertices.at(proxies.indices[proxies.ball.lower]);
    EXPECT_NEAR(kit::length(top.position.xyz() - kit::Float3{0, 0, 0.04f}), 0.5f, 1e-6f);
}

TEST(DazirEchoMeshesTest, TubesHaveThreeVerticesAPointAndEighteenIndicesASegment)
{
    struct Row {
        const char* name;
        std::size_t points;
        bool closed;
        std::size_t vertices, indices;
    };
    // A segment is six triangles between two rings of three vertices. Ten open points make 9
    // segments, 9 * 18 = 162 indices; closing the collar adds the one from last point to first,
    // 180.
    for (const Row row : {Row{"meridian rope", 10, false, 30, 162}, Row{"collar", 10, true, 30, 180},
                          Row{"waist", 20, true, 60, 360}}) {
        SCOPED_TRACE(row.name);
        Meshes::Proxies proxies;
        proxies.vertices.resize(5); // the tube's indices start after what is there
        std::vector<kit::Float3> path;
        for (std::size_t i = 0; i < row.points; ++i) {
            const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(row.points);
            path.push_back({std::cos(a), std::sin(a), 0.1f * static_cast<float>(i)});
        }
        Meshes::appendTube(proxies, path, 0.012f, row.closed);
        EXPECT_EQ(proxies.vertices.size() - 5, row.vertices);
        EXPECT_EQ(proxies.indices.size(), row.indices);
        for (const auto index : proxies.indices) {
            EXPECT_GE(index, 5u);
            EXPECT_LT(index, proxies.vertices.size());
        }
    }
}

class EchoGPU : public ::testing::Test {
  protected:
    static std::shared_ptr<DazirCatalogGPU> catalog()
    {
        // Made on the first call and then shared by the tests, so a test that alters an asset must
        // work on a copy.
        static auto made = testing_support::echoCatalog(*headlessDevice());
        return made;
    }
    // The default catalog lives on the headless device, so its buffers do not count toward the
    // request a FlakyDevice is set to fail.
    static DazirEchoGPU build(kit::Device& device, std::shared_ptr<DazirCatalogGPU> from = catalog())
    {
        return DazirEchoGPU(device, *testing_support::standInLibrary(device), 4, std::move(from),
                            testing_support::echoLayout());
    }
};

TEST_F(EchoGPU, PipelinesHaveTheirLabelsSamplesAndBlending)
{
    const DazirEchoGPU gpu = build(*headlessDevice());
    struct Row {
        kit::RenderPipelineState* pipeline;
        const char* label;
        std::uint32_t samples;
        std::size_t colours;
        bool blends;
    };
    // The 4-sample rows have two colour attachments, underwater has one, and the shadow row has
    // none and writes depth alone.
    const std::vector<Row> rows = {
        {gpu.surfacePipeline.get(), "Echo echoFloatVertex", 4, 2, false},
        {gpu.beadPipeline.get(), "Echo echoFloatVertex", 4, 2, false},
        {gpu.transparentPipeline.get(), "Echo echoFloatVertex", 4, 2, true},
        {gpu.underwaterPipeline.get(), "Echo echoFloatVertex", 1, 1, false},
        {gpu.shadowPipeline.get(), "Echo echoFloatShadowVertex", 1, 0, false},
        {gpu.ropePipeline.get(), "Echo echoRopeVertex", 4, 2, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        ASSERT_NE(row.pipeline, nullptr);
        const auto& d = row.pipeline->descriptor();
        EXPECT_EQ(row.pipeline->label(), row.label);
        EXPECT_EQ(d.sampleCount, row.samples);
        EXPECT_EQ(d.depthAttachmentPixelFormat, kit::PixelFormat::depth32Float);
        std::size_t colours = 0;
        for (const auto& a : d.colorAttachments) {
            colours += a.pixelFormat == kit::PixelFormat::rgba16Float ? 1 : 0;
        }
        EXPECT_EQ(colours, row.colours);
        EXPECT_EQ(d.colorAttachments[0].blendingEnabled, row.blends);
        if (row.blends) {
            EXPECT_FALSE(d.colorAttachments[1].writesColor); // the surface attachment keeps the water's
        }
    }
    // Lengths are in bytes: 96 a vertex gives 70,848 and 4 an index gives 16,944. The counts come
    // from Meshes::make(), so a change to the proxies must be carried here.
    EXPECT_EQ(gpu.proxyVertices->length(), 738u * 96);
    EXPECT_EQ(gpu.proxyIndices->length(), 4236u * 4);
    EXPECT_EQ(gpu.floatAsset.number, 4);
    EXPECT_EQ(gpu.bottleAsset.number, 2);
}

TEST_F(EchoGPU, PlacedBottleKeepsTheLevelsButNeverTheGlowOrGroundNormal)
{
    CatalogAsset authored = catalog()->manifest.assets.at(1);
    // Glow and ground normal are filled in first, so their absence from the placed asset shows
    // that they were dropped.
    authored.glow = CatalogAsset::Glow{{0, 0, 0}, {1, 1, 1}};
    authored.groundNormal = std::vector<float>{0, 0, 1};
    authored.behavior = "drifts";
    const DazirEchoLayout layout = testing_support::echoLayout();
    const CatalogAsset placed = DazirEchoFrameState::placedBottle(layout, authored);
    EXPECT_EQ(placed.number, 2);
    EXPECT_EQ(placed.id, "echo-bottle");
    EXPECT_EQ(placed.zone, "surface");
    EXPECT_EQ(placed.behavior, "drifts");
    EXPECT_EQ(placed.name, authored.name);
    EXPECT_FLOAT_EQ(placed.scale, 0.024f);
    EXPECT_FLOAT_EQ(placed.heading, 0.9f);
    EXPECT_FALSE(placed.glow);
    EXPECT_FALSE(placed.groundNormal);
    EXPECT_EQ(placed.lods, authored.lods);
    ASSERT_EQ(placed.anchor.size(), 3u);
    // The factor 1.0004 sets the anchor 0.04 percent farther from the origin than the layout's
    // bottle point.
    EXPECT_FLOAT_EQ(placed.anchor[0], layout.bottle().x * 1.0004f);
    EXPECT_FLOAT_EQ(placed.anchor[2], layout.bottle().z * 1.0004f);
}

TEST_F(EchoGPU, MissingAssetOrBufferMakesTheBuildUnavailable)
{
    for (const std::int64_t missing : {2, 4}) {
        SCOPED_TRACE(missing);
        // A new manifest for each pass keeps the removals apart: the second lacks asset 4 but
        // still has asset 2.
        auto manifest = testing_support::validCatalogManifest(12, 400);
        std::erase_if(manifest.assets, [&](const CatalogAsset& a) { return a.number == missing; });
        auto without = testing_support::echoCatalog(*headlessDevice(), manifest);
        try {
            build(*headlessDevice(), without);
            // Reached only when build() returns. An exception of another type passes the catch and
            // fails the test as well.
            ADD_FAILURE() << "built without asset " << missing;
        } catch (const DazirAssetLoader::AssetError& error) {
            EXPECT_EQ(error.kind(), DazirAssetLoader::AssetError::Kind::unavailable);
        }
    }
    for (const int k : {1, 2}) {
        SCOPED_TRACE(k);
        // A new device starts its count again, so k picks the first buffer request, then the
        // second.
        FlakyDevice device;
        device.failBufferAt = k;
        try {
            build(device);
            ADD_FAILURE() << "built without buffer " << k;
        } catch (const DazirAssetLoader::AssetError& error) {
            EXPECT_EQ(error.kind(), DazirAssetLoader::AssetError::Kind::unavailable);
        }
    }
}

TEST_F(EchoGPU, APipelineThatCannotBeMadeEndsTheBuild)
{
    // The pipelines test lists six, so these stand for the start, middle and end of the sequence.
    // The failure is expected as a GpuError, where a failed buffer gives an unavailable
    // AssetError.
    for (const int k : {1, 4, 6}) {
        SCOPED_TRACE(k);
        FlakyDevice device;
        device.failPipelineAt = k;
        EXPECT_THROW(build(device), kit::GpuError);
        EXPECT_EQ(device.pipelineRequests, k); // nothing is made after the failure
    }
}

} // namespace
