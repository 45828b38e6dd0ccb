#include "MeshChecks.hpp"
#include "support/doubles/LogCapture.hpp"
#include "WorldMeshFile.hpp"
#include "kit_foundation/TemporaryFolder.hpp"

#include "kit/foundation/Log.hpp"
#include "velmora/world/core/DazirAssetLoader.hpp"
#include "velmora/world/planet/DazirContinents.hpp"
#include "velmora/world/planet/DazirGeometry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using namespace velmora;
using namespace velmora::DazirGeometry;
using kit::Float3;
using kit::Float4;
using testing_support::facing;
using testing_support::TemporaryFolder;

DazirAssetLoader loaderOver(const std::filesystem::path& folder)
{
    DazirAssetSearch search;
    search.bundleRoots = {folder};
    return DazirAssetLoader(search, [](double, std::function<void()>) {});
}

TEST(DazirTerrain, IslandPeaksAndTheOpenSeaFloor)
{
    EXPECT_FLOAT_EQ(terrainHeight(islands()[0].center), 0.136f);
    for (const Island& island : islands()) {
        EXPECT_NEAR(terrainHeight(island.center), island.height - 0.024f, 1e-6f);
    }
    // Every island's bump ends 0.024 below sea level, so far from all of them the floor is −0.024, not the
    // field's −0.027 start, which no candidate ever goes below.
    EXPECT_EQ(terrainHeight({0, -1, 0}), -0.024f);
    float lowest = 1;
    for (int i = 0; i <= 90; ++i) {
        for (int j = 0; j < 180; ++j) {
            const float theta = std::numbers::pi_v<float> * static_cast<float>(i) / 90;
            const float phi = 2 * std::numbers::pi_v<float> * static_cast<float>(j) / 180;
            lowest = std::min(lowest, terrainHeight({std::sin(theta) * std::cos(phi), std::cos(theta),
                                                     std::sin(theta) * std::sin(phi)}));
        }
    }
    EXPECT_EQ(lowest, -0.024f);
}

TEST(DazirTerrain, TheLighthouseStandsOnIslandZero)
{
    const Float3 up = lighthouseNormal();
    EXPECT_NEAR(kit::length(up), 1, 1e-6f);
    EXPECT_GT(kit::dot(up, islands()[0].center), 0.99f);
    EXPECT_GT(terrainHeight(up), 0.05f);
    // The lantern sits above the tower's top (0.096) and below the roof (0.131).
    const float lanternHeight = kit::dot(lanternPosition() - up * (1 + terrainHeight(up)), up);
    EXPECT_GT(lanternHeight, 0.096f);
    EXPECT_LT(lanternHeight, 0.131f);
}

TEST(DazirWorld, WithoutTheAuthoredFileTheProceduralPlanetStandsInAndTheReasonIsLogged)
{
    TemporaryFolder folder;
    auto loader = loaderOver(folder.path());
    kit::LogCapture capture;
    const World world = makeWorld(loader);
    ASSERT_EQ(
        capture
            .matching("Dazir authored asset unavailable; using fallback: Dazir asset resource was not found")
            .size(),
        1u);
    EXPECT_EQ(world.waterIndexCount, 0u);
    testing_support::expectWellFormed(world.vertices, world.indices);
    ASSERT_GT(world.vertices.size(), fallbackSphereVertexCount);
    // The ground sphere comes first; its triangles use only its own vertices.
    for (std::size_t i = 0; i < fallbackSphereIndexCount; ++i) {
        ASSERT_LT(world.indices[i], fallbackSphereVertexCount);
    }
    EXPECT_GE(world.indices[fallbackSphereIndexCount], fallbackSphereVertexCount);

    // A broken file is logged with its reason, and the planet is the same.
    TemporaryFolder::write(folder / "dazir-world.oceanmesh", "VMOCEAN1");
    const World again = makeWorld(loader);
    EXPECT_EQ(capture.matching("using fallback: Invalid Dazir mesh: header or vertex layout").size(), 1u);
    EXPECT_EQ(testing_support::meshHash(again.vertices, again.indices),
              testing_support::meshHash(world.vertices, world.indices));
}

TEST(DazirWorld, FallbackGroundSitsOnTheSeaOrTheIslandsAndKeepsTheDepthBelow)
{
    const DazirMesh mesh = makeFallbackWorld();
    std::size_t overWater = 0;
    for (std::uint32_t i = 0; i < fallbackSphereVertexCount; ++i) {
        const DazirVertex& v = mesh.vertices[i];
        const float h = v.properties.z;
        EXPECT_EQ(v.properties.x, 0); // ground and water material
        const float radius = kit::length(v.position.xyz());
        if (h < 0) {
            ++overWater;
            EXPECT_NEAR(radius, 1, 2e-7f);
        } else {
            EXPECT_NEAR(radius, 1 + h, 2e-7f);
        }
        EXPECT_NEAR(kit::length(v.normal.xyz()), 1, 1e-5f);
    }
    EXPECT_GT(overWater, fallbackSphereVertexCount / 2);
    // The ground's triangles are wound the other way from its normals (the reverse of the water sphere), all
    // of them, apart from the slivers at the poles.
    const auto ground = facing(mesh.vertices, std::span(mesh.indices).first(fallbackSphereIndexCount));
    EXPECT_EQ(ground.front, 0u);
    EXPECT_EQ(ground.back + ground.flat, fallbackSphereIndexCount / 3);
    EXPECT_LE(ground.flat, 2u * 288);
}

TEST(DazirWorld, RuinsLampsAndTheLanternCarryTheirThresholds)
{
    const DazirMesh mesh = makeFallbackWorld();
    // After the sphere: eleven boxes per island (lamp last), then the lighthouse's tower, gallery, lantern,
    // roof.
    std::size_t at = fallbackSphereVertexCount;
    for (std::size_t k = 0; k < 7; ++k) {
        const DazirVertex& plinth = mesh.vertices[at];
        EXPECT_EQ(plinth.properties, Float4(2, 0, 0, 0));
        const DazirVertex& lamp = mesh.vertices[at + 10 * 24];
        EXPECT_EQ(lamp.properties.x, 5);
        EXPECT_FLOAT_EQ(lamp.properties.y, 0.03f + 0.04f * static_cast<float>(k));
        const Float3 c = islands()[k].center;
        EXPECT_EQ(lamp.anchor.xyz(), c * (1 + std::max(terrainHeight(c), 0.0f)));
        at += 11 * 24;
    }
    // Island 1's ruins are island 0's, scaled by 0.7: compare the plinth's width in its own frame.
    auto plinthWidth = [&](std::size_t island) {
        const std::size_t first = fallbackSphereVertexCount + island * 11 * 24;
        return kit::length(mesh.vertices[first + 1].position.xyz() - mesh.vertices[first].position.xyz());
    };
    EXPECT_NEAR(plinthWidth(1) / plinthWidth(0), 0.7f, 1e-4f);

    at += 2 * 20; // tower and gallery
    Float3 lanternCentre{};
    for (std::size_t i = 0; i < 24; ++i) {
        lanternCentre += mesh.vertices[at + i].position.xyz();
        EXPECT_EQ(mesh.vertices[at + i].properties, Float4(5, 0.025f, 0, 0));
    }
    const Float3 expected = lanternPosition();
    EXPECT_NEAR(kit::length(lanternCentre / 24 - expected), 0, 1e-6f);
}

TEST(DazirWorld, AroundTheAuthoredMeshTheWaterComesFirstAndEveryIndexIsShifted)
{
    const DazirMesh authored = testing_support::smallMesh();
    const World world = makeWorld(authored);
    EXPECT_EQ(world.waterIndexCount, 786'432u);
    for (std::size_t i = 0; i < world.waterIndexCount; ++i) {
        ASSERT_LT(world.indices[i], waterVertexCount);
    }
    EXPECT_EQ(world.indices[786'432], 131'841u);
    EXPECT_EQ(world.vertices[131'841], authored.vertices[0]);
    // The three dolphins and eight fish follow, then the continents (on unless the environment turns them
    // off).
    const DazirMesh life = makeProceduralLife();
    const DazirMesh continents = DazirContinents::makeMesh();
    EXPECT_EQ(DazirContinents::isEnabled(), !continents.vertices.empty());
    EXPECT_EQ(world.vertices.size(), 131'841u + 3 + life.vertices.size() + continents.vertices.size());
    EXPECT_EQ(world.indices.size(), 786'432u + 3 + life.indices.size() + continents.indices.size());
    EXPECT_EQ(world.indices[786'435], life.indices[0] + 131'844u);
    testing_support::expectWellFormed(world.vertices, world.indices);

    // Water vertices lie on the unit sphere and carry the ground height beneath them.
    for (std::uint32_t i = 0; i < waterVertexCount; i += 97) {
        const DazirVertex& v = world.vertices[i];
        EXPECT_NEAR(kit::length(v.position.xyz()), 1, 2e-7f);
        EXPECT_EQ(v.properties.z, terrainHeight(v.position.xyz()));
        EXPECT_EQ(v.anchor, Float4(v.position.xyz(), 1));
    }
    const auto water = facing(world.vertices, std::span(world.indices).first(world.waterIndexCount));
    EXPECT_EQ(water.back, 0u);
    EXPECT_LE(water.flat, 2u * 512);
}

TEST(DazirWorld, MakeWorldReadsTheFileThroughTheLoader)
{
    TemporaryFolder folder;
    TemporaryFolder::write(folder / "dazir-world.oceanmesh",
                           testing_support::WorldMeshFile::of(testing_support::smallMesh()).bytes());
    auto loader = loaderOver(folder.path());
    const World world = makeWorld(loader);
    EXPECT_EQ(world.waterIndexCount, waterIndexCount);
    EXPECT_EQ(world.vertices[waterVertexCount], testing_support::smallMesh().vertices[0]);
}

TEST(DazirWorld, ProceduralLifeFacesOutward)
{
    const DazirMesh life = makeProceduralLife();
    testing_support::expectWellFormed(life.vertices, life.indices);
    const auto f = facing(life.vertices, life.indices);
    // Each body quad faces its first corner's normal; judged by all three corners a few thin fin quads may
    // lean the other way, but never many.
    EXPECT_LT(f.back, f.front / 50);
}

// The procedural geometry is the same on every launch: golden digests of the buffers as uploaded. The two
// continents raise the ground where they lie, so they change the fallback planet's props that stand on the
// ground height and add their terrain and plants to the world; these digests are the planet with continents.
TEST(DazirWorld, GeneratedBuffersAreStable)
{
    if (!DazirContinents::isEnabled()) {
        GTEST_SKIP()
            << "continents are turned off in this environment; the digests hold the planet with them";
    }
    const DazirMesh fallback = makeFallbackWorld();
    EXPECT_EQ(fallback.vertices.size(), 56'917u);
    EXPECT_EQ(fallback.indices.size(), 271'350u);
    EXPECT_EQ(testing_support::meshHash(fallback.vertices, fallback.indices),
              "1b079bf31f8dd698f8fc3f79f09ad8b13c8f3b7028bd77a2948f8fdf93440c06");

    const World world = makeWorld(testing_support::smallMesh());
    EXPECT_EQ(testing_support::meshHash(world.vertices, world.indices),
              "088cb06e0879861d0415f0e5b937fd49cb4a6578448b6f33dca7ac11b72a9987");
}

} // namespace
