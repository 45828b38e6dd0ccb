/*
 * Builds height maps from small hand-made meshes and checks which cells receive land. A Source
 * supplies the mesh through loadWorld and, where enabled, continents with a height field; make
 * projects both onto a longitude and latitude grid whose untouched cells hold noLand. In that grid
 * +z falls in the middle, -z on the left and right edges, and +y on the top row. Bad sizes,
 * impossible geometry and cancellation come back as an Error, whose kind the failure helper
 * extracts. The last test runs the mesh file that ships with the program.
 */
#include "velmora/planetcard/MenuPlanetTerrain.hpp"
#include "velmora/world/core/DazirAssetLoader.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stop_token>
#include "TestPaths.hpp"

namespace {

using kit::Float3;
using velmora::DazirMesh;
using velmora::DazirVertex;
using namespace velmora::MenuPlanetTerrain;

constexpr int mapWidth = 64;
constexpr int mapHeight = 32;

// The material sits in properties.x, and 1, the default here, is the value that make treats as
// ground.
DazirVertex vertex(Float3 p, float material = 1)
{
    DazirVertex v;
    v.position = {p, 1};
    v.properties = {material, 0, 0, 0};
    return v;
}

// Every three corners form one triangle. Corners are never shared, so the indices simply count up.
DazirMesh triangles(std::vector<Float3> corners, float material = 1)
{
    DazirMesh mesh;
    for (const auto& c : corners) {
        mesh.indices.push_back(std::uint32_t(mesh.vertices.size()));
        mesh.vertices.push_back(vertex(c, material));
    }
    return mesh;
}

// The lambda owns a copy of the mesh, so the Source stays usable after this function returns and
// can be loaded more than once.
Source sourceOf(DazirMesh mesh)
{
    Source source;
    source.loadWorld = [mesh] { return mesh; };
    return source;
}

float heightAt(const HeightMap& map, int x, int y)
{
    return map.heights[std::size_t(y) * std::size_t(map.width) + std::size_t(x)];
}

// Only Error is caught; any other exception reaches the test framework. If nothing is thrown,
// ADD_FAILURE already fails the test, so the kind returned afterwards merely satisfies the
// signature.
Error::Kind failure(const std::function<void()>& build)
{
    try {
        build();
    } catch (const Error& error) {
        return error.kind();
    }
    ADD_FAILURE() << "no error";
    return Error::Kind::invalidInput;
}

// Also true for a map without cells, which is why the size test checks the cell count first.
bool allNoLand(const HeightMap& map)
{
    return std::all_of(map.heights.begin(), map.heights.end(), [](float h) { return h == noLand; });
}

TEST(MenuPlanetTerrainTest, SizeLimits)
{
    const Source empty = sourceOf({});
    // Each pair breaks a single limit: width must be 2 to 1024 and height 2 to 512. The largest
    // permitted size is built below.
    for (const auto& size : {std::pair{1, 2}, {1025, 2}, {2, 1}, {2, 513}}) {
        EXPECT_EQ(failure([&] { make(size.first, size.second, empty); }), Error::Kind::invalidInput)
            << size.first << "×" << size.second;
    }
    const HeightMap largest = make(1024, 512, empty);
    EXPECT_EQ(largest.heights.size(), 1024u * 512u);
    EXPECT_TRUE(allNoLand(largest));
}

TEST(MenuPlanetTerrainTest, GroundCapRaisesOnlyTheCellsUnderIt)
{
    // A flat triangle 1.1 from the centre along +z. Heights are measured from the unit sphere, so
    // the middle cells get about 0.1; the tolerance covers points off the axis, which lie slightly
    // farther out.
    const auto cap = triangles({{-0.2f, -0.2f, 1.1f}, {0.2f, -0.2f, 1.1f}, {0, 0.25f, 1.1f}});
    const HeightMap map = make(mapWidth, mapHeight, sourceOf(cap));
    EXPECT_NEAR(heightAt(map, mapWidth / 2, mapHeight / 2), 0.1f, 0.01f);
    EXPECT_NEAR(heightAt(map, mapWidth / 2 - 1, mapHeight / 2 - 1), 0.1f, 0.01f);
    // These three cells look to the back, to the pole and a quarter turn aside, all far outside
    // the cap.
    EXPECT_EQ(heightAt(map, 0, mapHeight / 2), noLand);
    EXPECT_EQ(heightAt(map, mapWidth / 2, 0), noLand);
    EXPECT_EQ(heightAt(map, mapWidth / 4, mapHeight / 2), noLand);

    // The same cap of another material is not ground.
    EXPECT_TRUE(allNoLand(
        make(mapWidth, mapHeight,
             sourceOf(triangles({{-0.2f, -0.2f, 1.1f}, {0.2f, -0.2f, 1.1f}, {0, 0.25f, 1.1f}}, 3)))));
}

TEST(MenuPlanetTerrainTest, TriangleAcrossTheMapEdgeFillsBothEdges)
{
    // The front cap moved to -z, where longitude wraps. Its corners land at opposite ends of the
    // map, and a fill that took the span between them literally would cross the middle, which must
    // stay noLand.
    const auto back = triangles({{-0.2f, -0.2f, -1.1f}, {0.2f, -0.2f, -1.1f}, {0, 0.25f, -1.1f}});
    const HeightMap map = make(mapWidth, mapHeight, sourceOf(back));
    EXPECT_GT(heightAt(map, 0, mapHeight / 2), 0);
    EXPECT_GT(heightAt(map, mapWidth - 1, mapHeight / 2), 0);
    EXPECT_EQ(heightAt(map, mapWidth / 2, mapHeight / 2), noLand);
}

TEST(MenuPlanetTerrainTest, PolarCapFillsEveryColumn)
{
    // The corners surround the +y axis, so the pole lies inside the triangle. The top row must
    // then be filled at every longitude, not only between the corners' own columns.
    const auto polar = triangles({{0.3f, 1.1f, 0}, {-0.15f, 1.1f, 0.26f}, {-0.15f, 1.1f, -0.26f}});
    const HeightMap map = make(mapWidth, mapHeight, sourceOf(polar));
    for (int x = 0; x < mapWidth; ++x) {
        EXPECT_GT(heightAt(map, x, 0), 0) << x;
    }
    EXPECT_EQ(heightAt(map, 0, mapHeight / 2), noLand);
}

TEST(MenuPlanetTerrainTest, DegenerateAndMalformedGround)
{
    // Three points on one line enclose no area. Such a triangle is skipped without an error,
    // unlike the two below.
    const auto line = triangles({{0, 0, 1.1f}, {0.1f, 0, 1.1f}, {0.2f, 0, 1.1f}});
    EXPECT_TRUE(allNoLand(make(mapWidth, mapHeight, sourceOf(line))));
    // A corner at the centre has no direction, so it has no place on the map.
    const auto atCentre = triangles({{0, 0, 0}, {0.1f, 0, 1.1f}, {0, 0.1f, 1.1f}});
    EXPECT_EQ(failure([&] { make(mapWidth, mapHeight, sourceOf(atCentre)); }), Error::Kind::invalidGeometry);
    // Two corners point in exactly opposite directions, so no single shortest arc joins them and
    // the triangle's extent on the sphere is undefined.
    const auto opposite = triangles({{0, 0, 1.1f}, {0, 0, -1.1f}, {0, 1.1f, 0}});
    EXPECT_EQ(failure([&] { make(mapWidth, mapHeight, sourceOf(opposite)); }), Error::Kind::invalidGeometry);
}

TEST(MenuPlanetTerrainTest, StopTokenCancelsBeforeAndDuringTheBuild)
{
    std::stop_source before;
    before.request_stop();
    EXPECT_EQ(failure([&] { make(mapWidth, mapHeight, sourceOf({}), before.get_token()); }),
              Error::Kind::cancelled);

    // Stopping while the mesh loads: the build ends at the next check and returns nothing.
    std::stop_source during;
    Source source;
    source.loadWorld = [&] {
        during.request_stop();
        // Valid ground is returned so that the stop request is the only reason for the build to
        // fail.
        return triangles({{-0.2f, -0.2f, 1.1f}, {0.2f, -0.2f, 1.1f}, {0, 0.25f, 1.1f}});
    };
    EXPECT_EQ(failure([&] { make(mapWidth, mapHeight, source, during.get_token()); }),
              Error::Kind::cancelled);
}

TEST(MenuPlanetTerrainTest, ContinentsRaiseOnlyWithAPositiveField)
{
    // A patch centred on +z, the middle of the map, with x and z as its axes along the surface and
    // 0.2 to each side.
    velmora::DazirContinents::Continent continent;
    continent.center = {0, 0, 1};
    continent.x = {1, 0, 0};
    continent.z = {0, 1, 0};
    continent.entry.halfWidth = 0.2f;
    continent.entry.halfDepth = 0.2f;
    const std::vector<velmora::DazirContinents::Continent> continents = {continent};

    // The mesh is empty, so any land in this test can come only from the continent.
    Source source = sourceOf({});
    source.continentsEnabled = true;
    source.continents = continents;
    // A negative field leaves the cells at noLand; it does not store a negative height.
    source.continentHeight = [](const auto&, kit::Float2) { return -0.01f; };
    EXPECT_TRUE(allNoLand(make(mapWidth, mapHeight, source)));

    source.continentHeight = [](const auto&, kit::Float2) { return 0.05f; };
    const HeightMap raised = make(mapWidth, mapHeight, source);
    EXPECT_FLOAT_EQ(heightAt(raised, mapWidth / 2, mapHeight / 2), 0.05f);
    EXPECT_EQ(heightAt(raised, 0, mapHeight / 2), noLand);

    // The continent and its positive field are still set, so the flag alone must suppress them.
    source.continentsEnabled = false;
    EXPECT_TRUE(allNoLand(make(mapWidth, mapHeight, source)));
}

} // namespace

namespace {

TEST(MenuPlanetTerrainTest, ShippedMeshGivesLandAndSea)
{
    Source source;
    source.loadWorld = [] {
        return velmora::DazirAssetLoader::readWorldFile(std::filesystem::path(SORELLE_DAZIR_CONTENT) /
                                                        "dazir-world.oceanmesh");
    };
    const HeightMap map = make(256, 128, source);
    const auto land = std::count_if(map.heights.begin(), map.heights.end(), [](float h) { return h > 0; });
    // Deliberately wide limits: of the 32768 cells, more than 50 but fewer than 16384 must be
    // land. This catches an empty or flooded map without tying the test to the mesh's exact shape.
    EXPECT_GT(land, 50);
    EXPECT_LT(land, 256 * 128 / 2);
}

} // namespace
