/*
 * Checks how catalog samples turn into visitors with a place, a size and a motion. Settings carry
 * the samples, `visitors` picks and scales those that may appear, and `pose` places a picked
 * visitor from the same settings and lanes. Lantern visitors need a water lane, while orbital ones
 * do without. The last test goes back a step and derives lanes from coastal geometry, so an empty
 * lane list has a meaning in both halves. The tests share the constant lane list and two small
 * builders, and keep no state between them.
 */
#include "CatalogFixtures.hpp"

#include "velmora/world/catalog/DazirEcosystemMotion.hpp"
#include "velmora/world/frame/DazirLocalResponsePhase.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using namespace velmora;
using tessavin::WorldEncounterKind;
using tessavin::WorldInstancePhase;
using tessavin::WorldInstanceSample;

// Lane 0 is the lane `waterNormal(t, 0)` follows, and the one the coastal test blocks with rock.
const std::vector<float> oneLane = {0.0f};

// A resident sample 0.3 of the way along its travel at full intensity and scale 1, so a test need
// change only the field it is about.
WorldInstanceSample visitorSample(const std::string& id, std::int64_t number, WorldEncounterKind kind)
{
    WorldInstanceSample s;
    s.instanceID = id;
    s.assetNumber = number;
    s.scenario = kind;
    s.phase = WorldInstancePhase::resident;
    s.travelProgress = 0.3;
    s.localTime = 12;
    s.intensity = 1;
    s.scale = 1;
    return s;
}

WorldCatalogSettings settingsWith(std::vector<WorldInstanceSample> samples)
{
    // The ecosystem has to be switched on here, since the tests that call this expect visitors
    // from the samples alone.
    WorldCatalogSettings settings;
    settings.ecosystemEnabled = true;
    settings.ecosystemSamples = std::move(samples);
    return settings;
}

TEST(DazirEcosystemMotionTest, VisitorSelectionRules)
{
    const auto assets = testing_support::validCatalogManifest().assets;
    // Scales are held to 0.75 to 1.25 before the base size of 0.02 applies: 2.0 ends as 0.025 and
    // 0.1 as 0.015.
    auto lantern = visitorSample("a", 2, WorldEncounterKind::lanternTide);
    lantern.scale = 2.0;
    auto small = visitorSample("b", 4, WorldEncounterKind::lanternTide);
    small.scale = 0.1;
    // It repeats the identifier "a" with another asset; the first sample keeps the place.
    const auto duplicate = visitorSample("a", 4, WorldEncounterKind::lanternTide);
    // Only one orbital visitor is let in. The earlier sample wins, although the later one has the
    // lower asset number.
    const auto orbital1 = visitorSample("o1", 46, WorldEncounterKind::orbitalVisitor);
    const auto orbital2 = visitorSample("o2", 45, WorldEncounterKind::orbitalVisitor);
    const auto wind = visitorSample("w", 2, WorldEncounterKind::windowWind);
    const auto settings = settingsWith({lantern, small, duplicate, orbital1, orbital2, wind});
    const auto visitors = DazirEcosystemMotion::visitors(assets, settings, oneLane);
    // Six samples go in and three come out: the repeated "a", the second orbital and the window
    // wind sample drop out. The assertion also guards the indexing below.
    ASSERT_EQ(visitors.size(), 3u);
    EXPECT_EQ(visitors[0].id, "a");
    EXPECT_FLOAT_EQ(visitors[0].scale, 0.02f * 1.25f);
    EXPECT_FLOAT_EQ(visitors[1].scale, 0.02f * 0.75f);
    EXPECT_EQ(visitors[2].id, "o1");
    EXPECT_TRUE(DazirEcosystemMotion::visitors(assets, settings, {}).size() ==
                1u); // no lanes: only the orbit

    // Inspecting clears the list completely, even of the orbital visitor that needs no lane.
    auto inspecting = settings;
    inspecting.inspect = true;
    EXPECT_TRUE(DazirEcosystemMotion::visitors(assets, inspecting, oneLane).empty());
    // The 36 leading samples yield no visitor themselves, so an empty result shows that the limit
    // counts samples read, not visitors accepted. "late" would otherwise qualify, as asset 2 does
    // above.
    std::vector<WorldInstanceSample> many(36, visitorSample("x", 3, WorldEncounterKind::lanternTide));
    many.push_back(visitorSample("late", 2, WorldEncounterKind::lanternTide));
    EXPECT_TRUE(
        DazirEcosystemMotion::visitors(assets, settingsWith(many), oneLane).empty()); // the 37th is ignored
}

TEST(DazirEcosystemMotionTest, LanesAndPoses)
{
    // Progress 0 and 1 meet, so a lane is a closed loop. The ends are compared with a tolerance
    // because rounding may differ, whereas NaN and negative progress must give exactly the start.
    const auto a = DazirEcosystemMotion::waterNormal(0, 0);
    const auto b = DazirEcosystemMotion::waterNormal(1, 0);
    EXPECT_NEAR(kit::length(a - b), 0, 1e-5);
    EXPECT_EQ(DazirEcosystemMotion::waterNormal(std::nanf(""), 0), a);
    EXPECT_EQ(DazirEcosystemMotion::waterNormal(-3, 0), a);

    auto assets = testing_support::validCatalogManifest().assets;
    auto sample = visitorSample("a", 2, WorldEncounterKind::lanternTide);
    const auto settings = settingsWith({sample});
    const auto visitor = DazirEcosystemMotion::visitors(assets, settings, oneLane).at(0);
    const auto pose = DazirEcosystemMotion::pose(visitor, settings, 3, 1, oneLane);
    ASSERT_TRUE(pose);
    const kit::Float3 position{pose->model.columns[3][0], pose->model.columns[3][1],
                               pose->model.columns[3][2]};
    // The translation column is a planet-frame position, so its length puts the lantern just above
    // a globe of radius 1.
    EXPECT_NEAR(kit::length(position), 1.0004f, 0.005f);
    // Only travel moves a lantern: another phase, same place.
    sample.phase = WorldInstancePhase::departing;
    const auto departing = DazirEcosystemMotion::pose(visitor, settingsWith({sample}), 3, 1, oneLane);
    EXPECT_EQ(departing->model.columns[3], pose->model.columns[3]);
    // Orbit radii.
    const auto orbital = visitorSample("o", 48, WorldEncounterKind::orbitalVisitor);
    // Built without lanes on purpose: an orbital visitor must be selected and posed all the same,
    // here 2.12 from the planet's centre.
    const auto orbitSettings = settingsWith({orbital});
    const auto orbiter = DazirEcosystemMotion::visitors(assets, orbitSettings, {}).at(0);
    const auto orbitPose = DazirEcosystemMotion::pose(orbiter, orbitSettings, 0, 0, {});
    EXPECT_NEAR(std::hypot(orbitPose->model.columns[3][0], orbitPose->model.columns[3][1],
                           orbitPose->model.columns[3][2]),
                2.12, 1e-5);
}

TEST(DazirEcosystemMotionTest, LampGainDynamicsAndPhase)
{
    auto asset = testing_support::validCatalogManifest().assets[3]; // number 4
    WorldCatalogSettings settings;
    // With default settings this comes to about 0.9818, because cos(1.48) is about 0.0907.
    EXPECT_FLOAT_EQ(DazirEcosystemMotion::lampGain(asset, settings), 0.98f + 0.02f * std::cos(1.48f));
    asset.number = 20;
    EXPECT_EQ(DazirEcosystemMotion::dynamics(asset, settings, 5, 0.5f, 0), (kit::Float3{5, 0, 1}));
    asset.number = 33;
    // Both assets get the same 5 and 0.5, yet asset 20 answers with a fixed 1 in z while asset 33
    // gives 0.95 × 0.5 + 0.2 = 0.675.
    const auto windy = DazirEcosystemMotion::dynamics(asset, settings, 5, 0.5f, 1.0f);
    EXPECT_GT(windy.y, 1000);
    EXPECT_FLOAT_EQ(windy.z, 0.95f * 0.5f + 0.2f);

    DazirLocalResponsePhase phase;
    phase.advance(45, 20, false);
    // The expected advance is 30 / 9 = 3⅓ turns, not 45 / 20 = 2.25. Whole turns are taken off,
    // which leaves a third of a turn, about 2.094 radians.
    EXPECT_NEAR(phase.radians, std::fmod(2 * 30 * std::numbers::pi / 9, 2 * std::numbers::pi), 1e-12);
    const double before = phase.radians;
    // Neither a negative step nor a step with the flag set may move the phase, hence the exact
    // comparison.
    phase.advance(-1, 7, false);
    phase.advance(1, 7, true);
    EXPECT_EQ(phase.radians, before);
}

TEST(DazirEcosystemMotionTest, CoastalBoxesKeepLanesOffTheLand)
{
    // A block of rock around one lane point: the lane through it is refused, and the one beside it too when
    // the box is wide.
    const auto point = DazirEcosystemMotion::waterNormal(0.5f, 0);
    DazirVertex rock{};
    rock.properties = {1, 0, 0, 0};
    std::vector<DazirVertex> vertices(3, rock);
    vertices[0].position = kit::Float4(point, 1);
    vertices[1].position = kit::Float4(point + kit::Float3{0.001f, 0, 0}, 1);
    vertices[2].position = kit::Float4(point + kit::Float3{0, 0.001f, 0}, 1);
    const auto bounds =
        DazirEcosystemMotion::makeCoastalBounds(vertices, std::vector<std::uint32_t>{0, 1, 2});
    // This must stop the test: without a box the lane list would be empty too, and the search for
    // lane 0 would pass without proving anything.
    ASSERT_EQ(bounds.size(), 1u);
    const auto lanes = DazirEcosystemMotion::makeSafeLanes(bounds);
    EXPECT_EQ(std::find(lanes.begin(), lanes.end(), 0.0f), lanes.end());
    // No coastal boxes means no lanes, not every lane, so without coast data no lantern is put on
    // the water.
    EXPECT_TRUE(DazirEcosystemMotion::makeSafeLanes({}).empty());
}

} // namespace
