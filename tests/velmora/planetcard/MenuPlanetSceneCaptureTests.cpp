/*
 * Checks how make turns a Frame of packed vectors, the catalog settings, an optional Catalog and a
 * list of legacy objects into an optional snapshot. Each test starts from dayFrame, whose values
 * are accepted as they stand, and changes only what it examines. The scalar tests separate input
 * that refuses the whole snapshot from input that is clamped or replaced by zero. The object tests
 * fix which legacy and catalog objects are kept, in what order, and how inspection changes the
 * choice.
 */
#include "velmora/world/menuplanet/MenuPlanetSceneCapture.hpp"

#include "../world/CatalogFixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

using velmora::MenuPlanetObject;
using velmora::WorldCatalogSettings;
using velmora::MenuPlanetSceneCapture::Catalog;
using velmora::MenuPlanetSceneCapture::Frame;
using velmora::MenuPlanetSceneCapture::make;

constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// The w components carry separate scalars: sun.w is the intensity, daylight.w the ambient level,
// life.w the clock that comes back as time, and weather.w the wind.
Frame dayFrame()
{
    Frame f;
    f.sun = {0, 1, 0, 5};
    f.daylight = {1, 1, 1, 1};
    f.life = {0, 0.5f, 0, 12};
    f.weather = {0.5f, 0.2f, 0.1f, 1};
    f.cloudTuning = {1, 0, 0, 1};
    return f;
}

MenuPlanetObject legacy(std::string id, float opacity = 1)
{
    return {.id = std::move(id),
            .kind = MenuPlanetObject::Kind::tree,
            .position = {0, 0, 1},
            .forward = {1, 0, 0},
            .scale = 0.05f,
            .opacity = opacity};
}

// Starts from a valid manifest entry so that the fields not set here stay acceptable. The number
// and the id are changed together, because the snapshot's object id is "catalog/" followed by this
// id.
velmora::CatalogAsset asset(std::int64_t number, std::string zone)
{
    auto a = testing_support::validCatalogManifest().assets.front();
    a.number = number;
    a.id = "asset_" + std::to_string(number);
    a.zone = std::move(zone);
    a.anchor = {0.2f, 0.3f, 0.95f};
    return a;
}

TEST(MenuPlanetSceneCaptureTest, ScalarRowsClampOrRefuse)
{
    // The check receives the whole optional, so one table can hold both rows that expect a refusal
    // and rows that read values.
    struct Row {
        const char* name;
        std::function<void(Frame&)> change;
        double capturedAt;
        std::function<void(const std::optional<velmora::MenuPlanetSceneSnapshot>&)> check;
    };
    const auto none = [](const auto& s) { EXPECT_FALSE(s.has_value()); };
    const Row rows[] = {
        {"infinite capturedAt", [](Frame&) {}, double(inf), none},
        {"NaN clock", [](Frame& f) { f.life.w = nan; }, 1, none},
        {"zero sun",
         [](Frame& f) {
             f.sun = {0, 0, 0, 1};
         },
         1, none},
        {"infinite intensity", [](Frame& f) { f.sun.w = inf; }, 1,
         [](const auto& s) { EXPECT_EQ(s->sunIntensity, 0); }},
        {"daylight 9 and -1",
         [](Frame& f) {
             f.daylight = {9, -1, 2, 5};
         },
         1,
         [](const auto& s) {
             // Colour channels are held to 0 to 8 and ambient to at most 4: 9 becomes 8, -1
             // becomes 0, 2 passes, and the w of 5 becomes 4.
             EXPECT_EQ(s->sunColor, (kit::Float3{8, 0, 2}));
             EXPECT_EQ(s->ambient, 4);
         }},
        {"sun low", [](Frame& f) { f.sun.y = -0.2f; }, 1,
         [](const auto& s) { EXPECT_FLOAT_EQ(s->night, 1); }},
        {"sun high", [](Frame& f) { f.sun.y = 0.38f; }, 1,
         [](const auto& s) { EXPECT_NEAR(s->night, 0, 1e-6); }},
        {"sun halfway", [](Frame& f) { f.sun.y = 0.09f; }, 1,
         [](const auto& s) { EXPECT_NEAR(s->night, 0.5f, 1e-5); }},
        {"weather",
         [](Frame& f) {
             // Unlike a NaN clock, a NaN here does not refuse the snapshot: the rain becomes 0.
             // The others are clamped, 3 to 1, -1 to 0 and the wind of 7 to 2.
             f.weather = {3, nan, -1, 7};
         },
         1,
         [](const auto& s) {
             EXPECT_EQ(s->cloudCoverage, 1);
             EXPECT_EQ(s->rain, 0);
             EXPECT_EQ(s->haze, 0);
             EXPECT_EQ(s->wind, 2);
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh frame for each row keeps one row's change out of the next.
        Frame frame = dayFrame();
        row.change(frame);
        row.check(make(frame, {}, std::nullopt, {}, 0, row.capturedAt));
    }
}

TEST(MenuPlanetSceneCaptureTest, SunDirectionIsInThePlanetsOwnFrame)
{
    Frame frame = dayFrame();
    // A planet turned a quarter about z: the world's +y becomes the model's +x.
    frame.model.columns[0] = {0, 1, 0, 0};
    frame.model.columns[1] = {-1, 0, 0, 0};
    // Length 2 on purpose: the expected x of 1 holds only if the direction is normalised as well
    // as turned.
    frame.sun = {0, 2, 0, 1};
    const auto snapshot = make(frame, {}, std::nullopt, {}, 0, 1);
    ASSERT_TRUE(snapshot);
    EXPECT_NEAR(snapshot->sunDirection.x, 1, 1e-6);
    EXPECT_NEAR(snapshot->sunDirection.y, 0, 1e-6);
    EXPECT_EQ(snapshot->time, 12.0);
}

TEST(MenuPlanetSceneCaptureTest, IsolatingInspectorGivesNoSnapshot)
{
    WorldCatalogSettings settings;
    // All three flags are set together. Inspecting without isolating still gives a snapshot, as
    // the catalog test below relies on.
    settings.enabled = settings.inspect = settings.isolate = true;
    EXPECT_FALSE(make(dayFrame(), settings, std::nullopt, {}, 0, 1));
}

TEST(MenuPlanetSceneCaptureTest, CatalogObjectsFollowZoneKindAndIdRules)
{
    std::vector<velmora::CatalogAsset> assets = {asset(25, "underwater"), asset(3, "surface"),
                                                 asset(8, "surface"), asset(2, "surface")};
    assets[3].glow = velmora::CatalogAsset::Glow{{0, 0, 0}, {1, 1, 1}, 100};
    // Only the first of these is kept. It already holds the id asset 2 would get, so that asset
    // gives way to it, and "faded" is dropped for its opacity of 0.
    const std::vector<MenuPlanetObject> legacyObjects = {legacy("catalog/asset_2"), legacy("faded", 0),
                                                         legacy("")};
    WorldCatalogSettings settings;
    const auto all = make(dayFrame(), settings, Catalog{assets, {}}, legacyObjects, 3, 1);
    ASSERT_TRUE(all);
    // Legacy objects come first, then catalog ones. Asset 25 is left out as underwater, and asset
    // 3 does not appear although its zone is surface.
    ASSERT_EQ(all->objects.size(), 2u);
    EXPECT_EQ(all->objects[0], legacyObjects[0]);
    EXPECT_EQ(all->objects[1].id, "catalog/asset_8");
    EXPECT_EQ(all->objects[1].kind, MenuPlanetObject::Kind::boat);
    EXPECT_NEAR(kit::length(all->objects[1].forward), 1, 1e-5);

    // Without the colliding legacy object the bottle shows, its glow held to 8.
    const auto bottles = make(dayFrame(), settings, Catalog{assets, {}}, {}, 3, 1);
    // Asset 8 comes before asset 2, as in the input list, so catalog objects are not sorted by
    // number.
    ASSERT_EQ(bottles->objects.size(), 2u);
    EXPECT_EQ(bottles->objects[1].id, "catalog/asset_2");
    EXPECT_EQ(bottles->objects[1].glow, 8);
    EXPECT_EQ(bottles->objects[0].glow, 0);

    settings.zone = "space";
    EXPECT_TRUE(make(dayFrame(), settings, Catalog{assets, {}}, {}, 3, 1)->objects.empty());
    // The zone is still "space", which matched nothing a moment ago, so the selected asset is
    // shown regardless of the zone filter.
    settings.inspect = true;
    settings.selected = 8;
    const auto inspected = make(dayFrame(), settings, Catalog{assets, {}}, {}, 3, 1);
    ASSERT_EQ(inspected->objects.size(), 1u);
    EXPECT_EQ(inspected->objects[0].id, "catalog/asset_8");
}

TEST(MenuPlanetSceneCaptureTest, NoCatalogKeepsLegacyOnly)
{
    const std::vector<MenuPlanetObject> legacyObjects = {legacy("tree-001"), legacy("tree-002")};
    const auto snapshot = make(dayFrame(), {}, std::nullopt, legacyObjects, 0, 1);
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->objects, legacyObjects);
    // Having no objects is not a refusal: the snapshot exists and its list is empty.
    EXPECT_TRUE(make(dayFrame(), {}, std::nullopt, {}, 0, 1)->objects.empty());
}

} // namespace
