/*
 * Checks the two continents from their switch to the finished mesh. A continent gives a centre and
 * two axes; field() turns a flat offset along those axes into height and basin, and direction()
 * turns such an offset into a point on the sphere. terrain() holds the sampled grid that
 * landSample() is compared with, and makeMesh() puts the vegetation behind the ground. The flora
 * shapes are counted one by one, because their vertex totals are fixed by their construction.
 */
#include "MeshChecks.hpp"

#include "kit/foundation/Defaults.hpp"
#include "kit/foundation/MemoryArenas.hpp"
#include "kit_foundation/TemporaryFolder.hpp"
#include "velmora/world/planet/DazirContinents.hpp"
#include "velmora/world/planet/DazirFloraBuilder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>

namespace {

using namespace velmora;
using namespace velmora::DazirContinents;
using kit::Float2;
using kit::Float3;

// The position in continents() is the only link to the name; CentresAndAxes checks that entry 0
// really has the id kibo.
const Continent& kibo()
{
    return continents()[0];
}
const Continent& highland()
{
    return continents()[1];
}

// A word in the environment wins over the preference, in whatever case it is written: off, 0,
// false and no switch off, and other text switches on. Nothing is trimmed, so " off" counts as
// other text. An empty string is treated as no word and leaves the choice to the preference;
// without either the answer is on.
TEST(DazirContinentsTest, EnabledDecisionRows)
{
    struct Row {
        std::optional<std::string> environment;
        std::optional<bool> preference;
        bool expected;
    };
    const std::vector<Row> rows = {
        {"OFF", true, false},
        {"Off", std::nullopt, false},
        {"off", true, false},
        {"0", true, false},
        {"FALSE", true, false},
        {"No", true, false},
        {"yes", false, true},
        {"1", false, true},
        {" off", false, true},
        {"", false, false},
        {"", true, true},
        {std::nullopt, false, false},
        {std::nullopt, std::nullopt, true},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(decideEnabled(row.environment, row.preference), row.expected)
            << (row.environment ? "\"" + *row.environment + "\"" : "none");
    }
}

// The switch reads only the environment and the suite it is handed: two callers with different ones (two
// programs under test, a tool beside the program) each get their own answer, never the first caller's.
TEST(DazirContinentsTest, EachEnvironmentAndSuiteDecideForThemselves)
{
    // The suite is written below a temporary folder, so the test neither reads nor changes
    // settings of the user who runs it.
    testing_support::TemporaryFolder folder;
    kit::Defaults off("continents-off", folder / "config");
    off.setBool("worldContinentsEnabled", false);
    const kit::Environment none(kit::Environment::Variables{});
    const kit::Environment on({{"VELMORA_CONTINENTS", "1"}});
    const kit::Environment offByName({{"VELMORA_CONTINENTS", "off"}});
    EXPECT_TRUE(isEnabled(on, &off)) << "the environment's word wins over the suite's";
    EXPECT_FALSE(isEnabled(none, &off)) << "the suite's word where the environment has none";
    EXPECT_TRUE(isEnabled(none, nullptr)) << "no word anywhere: on";
    EXPECT_FALSE(isEnabled(offByName, nullptr));
}

TEST(DazirContinentsTest, CentresAndAxes)
{
    // Degrees to radians. The centres below are written as longitude from +z towards +x and
    // latitude along y: kibo at 48° and 53° south, highland at −86° and 48° south.
    const float d = std::numbers::pi_v<float> / 180;
    const Float3 kiboCentre = kit::normalize(
        {std::sin(48 * d) * std::cos(53 * d), -std::sin(53 * d), std::cos(48 * d) * std::cos(53 * d)});
    const Float3 highlandCentre = kit::normalize(
        {std::sin(-86 * d) * std::cos(48 * d), -std::sin(48 * d), std::cos(-86 * d) * std::cos(48 * d)});
    EXPECT_NEAR(kit::length(kibo().center - kiboCentre), 0, 1e-6);
    EXPECT_NEAR(kit::length(highland().center - highlandCentre), 0, 1e-6);
    // The two axes and the centre must stay at right angles, with the axes of unit length, or
    // offsets along them would be stretched or tilted off the surface.
    for (const Continent& c : continents()) {
        EXPECT_NEAR(kit::dot(c.x, c.z), 0, 1e-6);
        EXPECT_NEAR(kit::dot(c.x, c.center), 0, 1e-6);
        EXPECT_NEAR(kit::length(c.x), 1, 1e-6);
        EXPECT_NEAR(kit::length(c.z), 1, 1e-6);
    }
    EXPECT_EQ(continents()[0].entry.id, "kibo");
    EXPECT_EQ(DazirContinentLayout::kindFromRaw(3), std::nullopt);
}

TEST(DazirContinentsTest, CoastAndFloor)
{
    for (const Continent& c : continents()) {
        const Field centre = field(c, {0, 0});
        EXPECT_GE(centre.height, 0.0004f);
        // Walk outward along one bearing: land, then the coast at d = 1 (height 0), then the floor.
        const float angle = 0.9f;
        const float edge = DazirContinentLayout::edge(angle, c.entry.coastPhase);
        // Here d is the distance from the centre as a share of the way to the coast on this
        // bearing; edge() bends the plain ellipse into the real coastline.
        auto at = [&](float d) {
            return field(c, {c.entry.halfWidth * d * edge * std::cos(angle),
                             c.entry.halfDepth * d * edge * std::sin(angle)});
        };
        EXPECT_GE(at(0.999f).height, 0.0004f);
        EXPECT_NEAR(at(1.0001f).height, 0, 1e-4);
        EXPECT_LT(at(1.1f).height, 0);
        // Past the shelf the floor sinks by 0.0015 per unit of d: −0.032 − 0.0015 × 0.28 =
        // −0.03242. At d = 10 the same slope would give −0.0455, so the next line shows the stop
        // at −0.045.
        EXPECT_NEAR(at(1.28f).height, -0.032f - 0.0015f * 0.28f, 1e-4);
        EXPECT_FLOAT_EQ(at(10).height, -0.045f);
        EXPECT_EQ(at(2).basin, 0);
    }
}

TEST(DazirContinentsTest, BasinsLowerTheGroundButNeverBelowTheBeachFloor)
{
    const Continent& c = highland();
    const Basin first = basins(DazirContinentLayout::Kind::highland)[0];
    // Basin centres are stored in units of the half depth on both axes, so x is not scaled by the
    // half width.
    const Float2 t = first.center * c.entry.halfDepth;
    const Field inside = field(c, t);
    EXPECT_GT(inside.basin, 0.5f);
    EXPECT_GE(inside.height, 0.0004f);
    const Field aside = field(c, t + Float2{0.3f * c.entry.halfDepth, 0});
    EXPECT_EQ(aside.basin, 0);
}

TEST(DazirContinentsTest, AnalyticHeightIgnoresFarContinents)
{
    // With the continents switched off the heights below would mean nothing, hence an assertion
    // that ends the test.
    ASSERT_TRUE(isEnabled()); // the test environment sets no preference
    EXPECT_GT(analyticHeight(kibo().center), 0.05f);
    EXPECT_FLOAT_EQ(analyticHeight(-kibo().center), -0.045f);
    EXPECT_FLOAT_EQ(analyticHeight({0, 1, 0}), -0.045f);
}

TEST(DazirContinentsTest, TerrainGridAndMesh)
{
    const Terrain& t = terrain();
    ASSERT_EQ(t.heights.size(), 2u);
    EXPECT_EQ(t.heights[0].size(), 221u * 221u);
    testing_support::expectWellFormed(t.vertices, t.indices);
    std::set<std::pair<float, float>> kinds;
    for (const DazirVertex& v : t.vertices) {
        ASSERT_EQ(v.properties.x, 1);
        ASSERT_TRUE(v.properties.y == -1 || v.properties.y == -2);
        // A positive dot product with the anchor means the normal points outward.
        ASSERT_GT(kit::dot(v.normal.xyz(), v.anchor.xyz()), 0);
    }
    // Every triangle faces away from the planet's centre.
    for (std::size_t i = 0; i < t.indices.size(); i += 3) {
        const Float3 a = t.vertices[t.indices[i]].position.xyz();
        const Float3 b = t.vertices[t.indices[i + 1]].position.xyz();
        const Float3 c = t.vertices[t.indices[i + 2]].position.xyz();
        // The sum of the corners points from the planet's centre through the triangle. Zero is
        // accepted, so a triangle without area does not fail.
        ASSERT_GE(kit::dot(kit::cross(b - a, c - a), a + b + c), 0) << i;
    }
}

TEST(DazirContinentsTest, LandSampleMatchesTheGridAndNamesBiomes)
{
    const Continent& c = kibo();
    const int column = 110, row = 100;
    // The grid runs from −1.32 to 1.32 in 220 steps of 0.012, which makes 221 points a side.
    // Column 110 lies at 0 and row 100 at −0.12, exactly on a grid point, so no interpolation
    // blurs the comparison.
    const Float2 t{c.entry.halfWidth * (0.012f * column - 1.32f), c.entry.halfDepth * (0.012f * row - 1.32f)};
    const auto sample = landSample(direction(c, t));
    ASSERT_TRUE(sample);
    // The grid stores radii, so 1 is taken off to get a height. Rows are laid out one after
    // another: 100 × 221 + 110 = 22210.
    EXPECT_NEAR(sample->height, terrain().heights[0][std::size_t(row) * 221 + column] - 1, 2e-5);
    EXPECT_EQ(sample->continentID, "kibo");
    EXPECT_FALSE(landSample(-c.center));
    const auto corner = landSample(direction(c, {c.entry.halfWidth * 1.32f, c.entry.halfDepth * 1.32f}));
    ASSERT_TRUE(corner); // gx = gz = 220 uses the last cell
    EXPECT_FALSE(corner->isLand);
    EXPECT_EQ(corner->biome, Biome::beach);
    // The summit is alpine; the volcano's lower slopes are savanna or forest.
    const auto summit = landSample(direction(c, kiboSummit * c.entry.halfDepth + Float2{0.03f, 0}));
    ASSERT_TRUE(summit);
    EXPECT_EQ(summit->biome, Biome::alpine);
    EXPECT_EQ(parseBiome("lakeshore"), Biome::lakeshore);
    EXPECT_EQ(parseBiome("tundra"), std::nullopt);
}

TEST(DazirContinentsTest, VegetationStandsOnTheContinentsAfterTheTerrain)
{
    const Vegetation& plants = vegetation();
    EXPECT_GT(plants.vertices.size(), 1000u);
    testing_support::expectWellFormed(plants.vertices, plants.indices);
    for (const DazirVertex& v : plants.vertices) {
        ASSERT_EQ(v.properties.x, 3);
        ASSERT_EQ(v.properties.y, -0.2f);
    }
    const DazirMesh mesh = makeMesh();
    EXPECT_EQ(mesh.vertices.size(), terrain().vertices.size() + plants.vertices.size());
    // Plant indices count from the end of the ground's vertices. One below that limit would tie a
    // plant to the terrain.
    for (std::size_t i = terrain().indices.size(); i < mesh.indices.size(); ++i) {
        ASSERT_GE(mesh.indices[i], terrain().vertices.size());
    }
    EXPECT_EQ(buildVegetation().vertices, plants.vertices); // deterministic
}

// The program builds the world mesh once, uploads it and drops it; the plants it was made of must go with
// it. The ground's grid stays: land samples read it.
TEST(DazirContinentsTest, AWorldMeshDroppedLeavesNoCopyOfItsPlants)
{
    if (!kit::MemoryArenas::inPlay()) {
        GTEST_SKIP() << "a sanitizer's allocator reports no figures";
    }
    // Builds the ground before the first reading, so that its lasting memory is not counted as
    // left over from the mesh.
    terrain();
    // Signed, because the figure may also fall between the two readings, and an unsigned
    // difference would wrap to a huge number.
    const auto before = static_cast<std::ptrdiff_t>(kit::MemoryArenas::bytesInUse());
    {
        // The inner scope destroys the mesh before the second reading is taken.
        const DazirMesh mesh = makeMesh();
        ASSERT_GT(mesh.vertices.size(), terrain().vertices.size());
    }
    const auto kept = static_cast<std::ptrdiff_t>(kit::MemoryArenas::bytesInUse()) - before;
    EXPECT_LT(kept, 1'000'000) << kept / 1e6 << " MB stayed after the mesh was dropped";
}

// A 12 by 6 ellipsoid has 13 × 7 = 91 vertices, since the seam column is doubled. Its 144
// triangles lose 24 at the two poles, where a cell needs only one, which leaves 120. The builder
// appends to what it holds, so it is emptied before each shape.
TEST(DazirContinentsTest, FloraShapesHaveTheirVertexCounts)
{
    FloraBuilder builder;
    builder.ellipsoid({0, 0, 0}, {1, 1, 1}, {1, 1, 1}, 12, 6);
    EXPECT_EQ(builder.vertices.size(), 91u);
    EXPECT_EQ(builder.indices.size(), 3u * (2 * 12 * 6 - 2 * 12));
    builder = {};
    builder.branch({0, 0, 0}, {0, 1, 0}, 0.1f, 0.05f, {1, 1, 1});
    EXPECT_EQ(builder.vertices.size(), 14u);
    builder = {};
    builder.tree(0.03f, 1, false);
    EXPECT_EQ(builder.vertices.size(), 10u * 14 + 4 * (91 + 60) + 40);
    builder = {};
    builder.shrub(0.01f, 1, true);
    EXPECT_EQ(builder.vertices.size(), 3u * 28 + 24);
    EXPECT_GE(hash(0), 0.0f);
    EXPECT_LT(hash(0), 1.0f);
}

} // namespace
