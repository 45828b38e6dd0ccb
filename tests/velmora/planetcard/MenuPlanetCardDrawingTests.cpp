/*
 * Renders the planet card into raw pixel buffers and checks chosen pixels, whole buffers and the
 * list of projected objects. Several tests build a state, often from landState() or dayScene(),
 * and compare the results of pixels(). Those for rain and clouds run a single drawing pass, with a
 * frame from makeFrame(), on a buffer of known content, so what that pass wrote stands out. The
 * last test also writes picture files for a person to look at, which no assertion reads.
 */
#include "velmora/planetcard/MenuPlanetCardDrawing.hpp"

#include "kit/ui/Image.hpp"
#include "velmora/planetcard/MenuPlanetCardFrame.hpp"

#include "../PngWriter.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include "TestPaths.hpp"

namespace {

namespace Drawing = velmora::MenuPlanetCardDrawing;
namespace CardFrame = velmora::MenuPlanetCardFrame;
using velmora::MenuPlanetCardState;
using velmora::MenuPlanetObject;
using velmora::MenuPlanetSceneSnapshot;
using Kind = MenuPlanetObject::Kind;

std::vector<std::uint8_t> pixels(const MenuPlanetCardState& state, double rotation = 0, double motion = 0,
                                 bool animate = false)
{
    std::vector<std::uint8_t> rgbx(Drawing::bufferSize);
    Drawing::render(state, rotation, motion, animate, rgbx);
    return rgbx;
}

std::array<int, 3> at(const std::vector<std::uint8_t>& rgbx, int x, int y)
{
    // Four bytes per pixel, rows one after another: with a width of 160, (131, 20) starts at (20 *
    // 160 + 131) * 4 = 13324. The fourth byte is left out, and the range is not checked.
    const auto i = std::size_t(y * Drawing::width + x) * 4;
    return {rgbx[i], rgbx[i + 1], rgbx[i + 2]};
}

// A planet with one continent around the map's centre and mountains in its middle.
MenuPlanetCardState landState()
{
    MenuPlanetCardState state;
    state.mapWidth = 64;
    state.mapHeight = 32;
    state.seed = 7;
    // Filled row by row to mapWidth * mapHeight = 2048 values. The height is 0.2 at (32, 16),
    // falls to 0 on an ellipse 10 columns and 6 rows away from it, and is negative beyond.
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 64; ++x) {
            const double dx = (x - 32) / 10.0, dy = (y - 16) / 6.0;
            state.heightField.push_back(float(0.2 - 0.2 * (dx * dx + dy * dy)));
        }
    }
    return state;
}

MenuPlanetObject object(std::string id, Kind kind, kit::Float3 position, float scale = 0.2f)
{
    return {.id = std::move(id), .kind = kind, .position = position, .forward = {1, 0, 0}, .scale = scale};
}

MenuPlanetSceneSnapshot dayScene()
{
    MenuPlanetSceneSnapshot scene;
    scene.time = 30;
    scene.sunDirection = {-0.4f, 0.5f, 0.77f};
    scene.sunIntensity = 4.2f;
    scene.ambient = 1;
    return scene;
}

void save(const std::string& name, const std::vector<std::uint8_t>& rgbx)
{
    std::vector<std::uint8_t> rgb;
    for (std::size_t i = 0; i < rgbx.size(); i += 4) {
        rgb.insert(rgb.end(), {rgbx[i], rgbx[i + 1], rgbx[i + 2]});
    }
    png::write(std::filesystem::path(SORELLE_TEST_OUTPUT) / "planet-card" / (name + ".png"), Drawing::width,
               Drawing::height, rgb);
}

TEST(MenuPlanetCardDrawingTest, SameInputSamePixels)
{
    auto state = landState();
    state.scene = dayScene();
    state.scene->objects = {object("b", Kind::bird, {0.3f, 0.2f, 1.1f})};
    state.scene->objects[0].animationPhase = 2;
    EXPECT_EQ(pixels(state, 0.2, 1), pixels(state, 0.2, 500));
    // Rotation counts turns, so 0 and 1 agree and half a turn does not.
    EXPECT_EQ(pixels(state, 0), pixels(state, 1));
    EXPECT_NE(pixels(state, 0), pixels(state, 0.5));
    // Frozen birds draw with phase 0 whatever their clock.
    auto other = state;
    other.scene->objects[0].animationPhase = -1;
    EXPECT_EQ(pixels(state), pixels(other));
}

TEST(MenuPlanetCardDrawingTest, UnusableHeightFieldsDrawAllSea)
{
    MenuPlanetCardState sea;
    sea.mapWidth = 4;
    sea.mapHeight = 4;
    sea.heightField.assign(16, -0.025f);
    const auto expected = pixels(sea);
    EXPECT_NE(pixels(landState()), expected);
    auto empty = landState();
    empty.heightField.clear();
    auto oneRow = landState();
    // 64 values do match 64 by 1, so the single row is what makes this field unusable. The next
    // field keeps its 32 rows but has 2047 values instead of 2048.
    oneRow.mapHeight = 1;
    oneRow.heightField.resize(64);
    auto wrongLength = landState();
    wrongLength.heightField.pop_back();
    for (auto state : {empty, oneRow, wrongLength}) {
        state.seed = 0;
        EXPECT_EQ(pixels(state), expected);
    }
}

TEST(MenuPlanetCardDrawingTest, SunMoonOnlyWithoutAScene)
{
    MenuPlanetCardState state;
    const auto day = pixels(state);
    EXPECT_LT(at(day, 131, 20)[2], 150); // the sun's warm disc
    EXPECT_LT(at(day, 134, 19)[2], 150);
    state.night = 0.5;
    const auto night = pixels(state);
    // The crescent covers 75% of the paper: 0.88 * 0.75 * 255 is about 168, plus a quarter of the
    // paper's red, sampled in the same row at x 120. A red of 240 there would give 228, with 12
    // allowed either way.
    EXPECT_NEAR(at(night, 129, 22)[0], 0.88 * 0.75 * 255 + 0.25 * at(night, 120, 22)[0], 12); // the crescent
    EXPECT_NEAR(at(night, 134, 19)[2], at(night, 120, 19)[2], 8);                             // cut away
    state.night = 0;
    state.scene = dayScene();
    EXPECT_GT(at(pixels(state), 131, 20)[2], 180);
}

TEST(MenuPlanetCardDrawingTest, PaperPixelsMatchTheIndependentScript)
{
    // Rows printed by card_pixels.py beside this test.
    const int rows[][5] = {
        {0, 0, 242, 238, 224},   {20, 40, 237, 236, 223}, {140, 80, 243, 239, 224},
        {83, 82, 221, 224, 210}, {3, 93, 250, 245, 231},
    };
    MenuPlanetCardState state;
    state.seed = 7;
    const auto rgbx = pixels(state);
    for (const auto& row : rows) {
        EXPECT_EQ(at(rgbx, row[0], row[1]), (std::array<int, 3>{row[2], row[3], row[4]}))
            << row[0] << "," << row[1];
    }
}

TEST(MenuPlanetCardDrawingTest, BackgroundRainNeverOnTheDisc)
{
    MenuPlanetCardState state;
    state.rain = 1;
    for (double seconds : {0.0, 1.3, 7.7, 42.0}) {
        CardFrame::Frame frame = CardFrame::makeFrame(state, 0, seconds, true);
        std::vector<std::uint8_t> rgbx(Drawing::bufferSize, 0);
        CardFrame::precipitation(rgbx, frame, state.seed, false, 0);
        int drawn = 0;
        for (int y = 0; y < Drawing::height; ++y) {
            for (int x = 0; x < Drawing::width; ++x) {
                if (at(rgbx, x, y)[0] != 0) {
                    ++drawn;
                    // Offset from the disc's centre (80, 48) in units of its radius 32.5. The
                    // limit of 0.9 on the squared distance lets drops reach about 1.7 pixels
                    // inside the edge: (80, 17) gives 0.91 and passes, (80, 18) gives 0.85 and
                    // fails.
                    const double a = (48.0 - y) / 32.5, b = (x - 80.0) / 32.5;
                    EXPECT_GE(a * a + b * b, 0.9) << x << "," << y;
                }
            }
        }
        EXPECT_GT(drawn, 0);
    }
}

TEST(MenuPlanetCardDrawingTest, StillWindTrailsRainLeft)
{
    MenuPlanetCardState state;
    state.scene = dayScene();
    state.scene->rain = 1;
    state.scene->wind = 0;
    const auto frame = CardFrame::makeFrame(state, 0, 0, false);
    std::vector<std::uint8_t> rgbx(Drawing::bufferSize, 0);
    CardFrame::precipitation(rgbx, frame, state.seed, true, 0);
    int left = 0, right = 0;
    // The margins keep the neighbours x - 1, x + 1 and y + 1 inside the 160 by 95 buffer.
    for (int y = 8; y < 87; ++y) {
        for (int x = 10; x < 150; ++x) {
            const int head = at(rgbx, x, y)[0];
            if (head == 0) {
                continue;
            }
            // Adds one when the pixel diagonally below on the left is lit but dimmer, the sign of
            // a streak fading that way.
            left += at(rgbx, x - 1, y + 1)[0] != 0 && at(rgbx, x - 1, y + 1)[0] < head;
            right += at(rgbx, x + 1, y + 1)[0] != 0 && at(rgbx, x + 1, y + 1)[0] < head;
        }
    }
    EXPECT_GT(left, 10);
    // Integer division: with left at 11 the limit is 2, so right may be 1 at most.
    EXPECT_LT(right, left / 4);
}

TEST(MenuPlanetCardDrawingTest, FaintCloudsSkipTheCloudPass)
{
    MenuPlanetCardState state;
    state.cloud = 0.001;
    std::vector<std::uint8_t> rgbx(Drawing::bufferSize, 100);
    const auto before = rgbx;
    CardFrame::cloudsAndHaze(rgbx, CardFrame::makeFrame(state, 0, 0, false));
    EXPECT_EQ(rgbx, before);
    state.cloud = 0.8;
    CardFrame::cloudsAndHaze(rgbx, CardFrame::makeFrame(state, 0, 0, false));
    EXPECT_NE(rgbx, before);
}

TEST(MenuPlanetCardDrawingTest, RestBandOnlyWithRecovery)
{
    auto state = landState();
    const auto resting = [&](double recovery) {
        state.recovery = recovery;
        return pixels(state);
    };
    const auto none = resting(0);
    const auto full = resting(1);
    // (113, 47) lies 33 pixels right of the centre, just outside the disc, where the band shows.
    // (113, 30) is outside too but off the band, and (80, 48) is the middle of the disc, which the
    // band leaves alone.
    EXPECT_NE(at(none, 113, 47), at(full, 113, 47));
    EXPECT_EQ(at(none, 113, 30), at(full, 113, 30));
    EXPECT_EQ(at(none, 80, 48), at(full, 80, 48));
}

TEST(MenuPlanetCardDrawingTest, ObjectsAreDeclutteredAndCapped)
{
    auto scene = dayScene();
    // Five pixels, at 31.5 pixels to a unit. tree-b, that far from tree-a, is dropped, yet tree-c
    // at the same distance from boat-a stays. The boat comes first in the result although it was
    // added third.
    const float step = 5.0f / 31.5f;
    scene.objects = {object("tree-a", Kind::tree, {0.5f, 0, 0.9f}),
                     object("tree-b", Kind::tree, {0.5f + step, 0, 0.9f}),
                     object("boat-a", Kind::boat, {-0.5f, 0, 0.9f}),
                     object("tree-c", Kind::tree, {-0.5f + step, 0, 0.9f})};
    const auto projected = Drawing::projectObjects(scene, 0);
    std::vector<std::string> ids;
    for (const auto& p : projected) {
        ids.push_back(p.object.id);
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"boat-a", "tree-a", "tree-c"}));

    scene.objects.clear();
    // Fifty boats 6 pixels apart or more over the near face.
    for (int i = 0; i < 50; ++i) {
        // A grid of ten columns and five rows. At x -0.9, y -0.6 the term 1.05 - 0.81 - 0.36 is
        // negative, so the floor of 0.01 keeps the square root real and z becomes 0.15.
        const float x = -0.9f + 0.2f * float(i % 10), y = -0.6f + 0.3f * float(i / 10);
        const float z = std::sqrt(std::max(0.01f, 1.05f - x * x - y * y)) + 0.05f;
        // Starting at 100 gives the names equal length, so their text order is also the order of
        // creation.
        scene.objects.push_back(object("boat-" + std::to_string(100 + i), Kind::boat, {x, y, z}));
    }
    EXPECT_EQ(Drawing::projectObjects(scene, 0).size(), 24u);
    // Far-side objects are dropped.
    scene.objects = {object("back", Kind::boat, {0, 0, -1.05f})};
    EXPECT_TRUE(Drawing::projectObjects(scene, 0).empty());
    EXPECT_EQ(Drawing::projectObjects(scene, 0.5).size(), 1u);
}

TEST(MenuPlanetCardDrawingTest, ImageIsOpaqueAndPicturesAreLeftForAPerson)
{
    const auto image = Drawing::render(landState(), 0.1, 0, false);
    ASSERT_EQ(image->pixelWidth(), 160);
    ASSERT_EQ(image->pixelHeight(), 95);
    for (int i = 0; i < 160 * 95; ++i) {
        ASSERT_EQ(image->data()[i] >> 24, 0xFFu);
    }
    struct Picture {
        const char* name;
        std::function<void(MenuPlanetCardState&)> change;
    };
    // The returned function outlives this call, so it keeps its own copy of change. The scene is
    // assigned first because change edits an existing one.
    const auto withScene = [](std::function<void(MenuPlanetSceneSnapshot&)> change) {
        return [change](MenuPlanetCardState& s) {
            s.scene = dayScene();
            change(*s.scene);
        };
    };
    const Picture pictures[] = {
        {"day", [](auto&) {}},
        {"night", [](auto& s) { s.night = 1; }},
        {"rain", [](auto& s) { s.rain = 1, s.cloud = 0.7; }},
        {"snow", [](auto& s) { s.snow = 1, s.cloud = 0.5; }},
        {"storm", withScene([](auto& sc) { sc.storm = 1, sc.rain = 1, sc.cloudCoverage = 1, sc.wind = 2; })},
        {"haze", withScene([](auto& sc) { sc.haze = 1; })},
        {"rest-band", [](auto& s) { s.recovery = 1; }},
        {"objects", withScene([](auto& sc) {
             sc.objects = {object("tree", Kind::tree, {0.62f, 0.5f, 0.62f}, 0.25f),
                           object("fern", Kind::fern, {0.75f, 0.3f, 0.62f}),
                           object("lighthouse", Kind::lighthouse, {-0.6f, 0.55f, 0.62f}),
                           object("boat", Kind::boat, {-0.3f, -0.5f, 0.85f}),
                           object("bird", Kind::bird, {0.1f, 0.95f, 0.5f}),
                           object("flower", Kind::flower, {0.4f, -0.8f, 0.5f}),
                           object("bottle", Kind::bottle, {0.85f, -0.3f, 0.5f}),
                           object("rock", Kind::rock, {-0.85f, -0.2f, 0.5f})};
             // Index 2 is the lighthouse; reordering the list above would move the glow to another
             // object.
             sc.objects[2].glow = 1;
             sc.night = 0.8f;
         })},
    };
    for (const auto& picture : pictures) {
        auto state = landState();
        picture.change(state);
        save(picture.name, pixels(state, 0.1, 3, true));
    }
}

} // namespace
