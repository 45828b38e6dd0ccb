// Whole frames of the generated world with the echo bay drawn, through `drawFrame` on the headless GL device
// at 480 × 300. The pictures land in the build folder's test-output/echo/; the tests compare the HDR scene
// with and without the bay at the points where floats, rope and bottle project.
#include "FrameRig.hpp"
#include "WorldProgramsSupport.hpp"

#include "kit/gpu/CommandQueue.hpp"
#include "kit/gpu/Texture.hpp"
#include "tessavin/world/WorldClimate.hpp"
#include "velmora/world/DazirEchoFrameState.hpp"
#include "velmora/world/DazirEchoGPU.hpp"
#include "velmora/world/DazirLandmarkGPU.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include "TestPaths.hpp"

namespace {

using namespace velmora;
using testing_support::FrameRig;

constexpr std::uint32_t width = 480;
constexpr std::uint32_t height = 300;

struct Frame {
    std::vector<float> color; // HDR, rows top to bottom
    std::vector<std::uint8_t> display;
    DazirUniforms uniforms;
    std::optional<DazirEchoFrameState::Lists> lists;
};

tessavin::WorldEchoScene bay(int days, int perDay, const std::string& today = "2026-12-15")
{
    tessavin::WorldEchoScene scene;
    scene.todayKey = today;
    for (int d = 0; d < days; ++d) {
        for (int o = 0; o < perDay; ++o) {
            tessavin::WorldEchoTrace trace;
            trace.dayKey = d + 1 == days ? today : "2026-11-" + std::to_string(10 + d % 20);
            trace.minutes = 25;
            trace.slot = {d, o, 0.1 + 0.13 * o};
            scene.traces.push_back(trace);
        }
    }
    return scene;
}

struct EchoView {
    float zoom = 0.9f;
    bool glow = false;
    bool bottle = false;
    bool content = true;                   // the generator's catalog, bay and stacks
    std::optional<kit::Float3> visiting{}; // else the bay's home
    std::string folder = "echo";
};

Frame render(const tessavin::WorldEchoScene& scene, const EchoView& view, const std::string& png = {})
{
    FrameRig rig(4, true, view.content);
    const auto& withContent = testing_support::worldSet(4, true);
    EXPECT_TRUE(withContent->echo) << "the generator's layout and catalog make the echo part";
    auto renderer = rig.make();
    renderer->reducedMotion = true; // the glow takes its target at once
    renderer->climate = tessavin::WorldClimate::sample(0, tessavin::WorldWeatherPreset::clear, 1);
    const DazirEchoLayout& layout = withContent->echo->layout;
    renderer->climate.sunDirection = {layout.home().x, layout.home().y + 0.4f, layout.home().z};
    renderer->climate.sunIntensity = 1;
    renderer->echoGlow.reviewOpen = view.glow;
    auto withBottle = scene;
    if (view.bottle) {
        withBottle.bottle = tessavin::WorldEchoBottle{};
    }
    renderer->setEchoScene(withBottle);
    const kit::Float3 place = view.visiting.value_or(layout.home());
    renderer->camera.visit(place, kit::normalize(kit::cross(place, layout.north())), view.zoom);
    for (int step = 0; step < 4000 && renderer->camera.isMoving(); ++step) {
        renderer->camera.advance(1.0f / 30, false);
    }
    EXPECT_EQ(renderer->drawFrame(rig.surface), DazirRenderer::FrameStatus::submitted);
    Frame frame;
    frame.color = testing_support::finishAndReadHalfTexels(
        *renderer->queue()->makeCommandBuffer(), *renderer->sceneTargets().sceneColor, width, height);
    frame.display.resize(std::size_t{width} * height * 4);
    rig.surface.drawable->getBytes(frame.display.data(), std::size_t{width} * 4, 0,
                                   {0, 0, 0, width, height, 1}, 0, 0);
    frame.uniforms = renderer->makeUniforms(width, height);
    if (const auto* echo = renderer->echoFrameState()) {
        frame.lists = echo->lists();
    }
    if (!png.empty()) {
        std::vector<std::uint8_t> rgb(std::size_t{width} * height * 3);
        for (std::size_t i = 0; i < std::size_t{width} * height; ++i) {
            rgb[i * 3] = frame.display[i * 4 + 2];
            rgb[i * 3 + 1] = frame.display[i * 4 + 1];
            rgb[i * 3 + 2] = frame.display[i * 4];
        }
        EXPECT_TRUE(
            png::write(std::filesystem::path(SORELLE_TEST_OUTPUT) / "echo" / png, width, height, rgb));
    }
    return frame;
}

// Where a planet-frame point shows, in pixels from the top left, or none when it does not show.
std::optional<std::pair<int, int>> pixelOf(const Frame& frame, kit::Float3 point)
{
    const auto screen = DazirRenderer::echoAnchorScreenPoint(point, frame.uniforms);
    if (!screen || screen->x < 0 || screen->x >= 1 || screen->y <= 0 || screen->y > 1) {
        return std::nullopt;
    }
    return std::pair{static_cast<int>(screen->x * width), static_cast<int>((1 - screen->y) * height)};
}

struct Comparison {
    std::size_t shown = 0;   // points that project into the picture
    std::size_t changed = 0; // of those, where the two frames differ within two pixels of the point
    double brighter = 0;     // summed light gained there
};

Comparison compare(const Frame& without, const Frame& with, const std::vector<kit::Float3>& points)
{
    Comparison result;
    for (const kit::Float3 p : points) {
        const auto at = pixelOf(with, p);
        if (!at) {
            continue;
        }
        ++result.shown;
        float largest = 0;
        for (int dy = -2; dy <= 2; ++dy) {
            for (int dx = -2; dx <= 2; ++dx) {
                const int x = std::clamp(at->first + dx, 0, static_cast<int>(width) - 1);
                const int y = std::clamp(at->second + dy, 0, static_cast<int>(height) - 1);
                const std::size_t i = (static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)) * 4;
                float change = 0;
                for (std::size_t c = 0; c < 3; ++c) {
                    change += with.color[i + c] - without.color[i + c];
                    largest = std::max(largest, std::abs(with.color[i + c] - without.color[i + c]));
                }
                result.brighter += change;
            }
        }
        result.changed += largest > 1e-3f ? 1 : 0;
    }
    return result;
}

bool allFinite(const Frame& frame)
{
    return std::all_of(frame.color.begin(), frame.color.end(), [](float v) { return std::isfinite(v); });
}

std::vector<kit::Float3> anchors(const DazirEchoLayout& layout, const tessavin::WorldEchoScene& scene,
                                 bool todayOnly = false)
{
    std::vector<kit::Float3> points;
    for (const auto& trace : scene.traces) {
        if (todayOnly && trace.dayKey != scene.todayKey) {
            continue;
        }
        if (const auto placement = layout.placement(trace.slot)) {
            points.push_back(placement->anchor);
        }
    }
    return points;
}

const DazirEchoLayout& bayLayout()
{
    return testing_support::worldSet(4, true)->echo->layout;
}

// Points on the rope between the places of each day: the boundaries between neighbouring places.
std::vector<kit::Float3> ropeMidpoints(const DazirEchoLayout& layout, int days)
{
    std::vector<kit::Float3> points;
    for (int d = 0; d < days && d < static_cast<int>(layout.days().size()); ++d) {
        for (int k = 1; k <= 4; ++k) {
            points.push_back(
                layout.ropePoint(layout.days()[static_cast<std::size_t>(d)], static_cast<float>(k)));
        }
    }
    return points;
}

TEST(DazirEchoRender, FloatsAndRopeShowWhereTheyProjectAtEveryDistance)
{
    ASSERT_TRUE(testing_support::worldSet(4, true)->echo);
    const auto scene = bay(40, 5); // 200 floats over 40 days
    const auto floats = anchors(bayLayout(), scene);
    const auto rope = ropeMidpoints(bayLayout(), 40);
    struct Row {
        const char* name;
        float zoom;
    };
    std::array<std::uint32_t, 3> classes{};
    std::uint32_t netted = 0;
    for (const Row row : {Row{"far", 0.5f}, Row{"mid", 0.8f}, Row{"near", 1.0f}}) {
        SCOPED_TRACE(row.name);
        const Frame without = render({}, {row.zoom});
        const Frame with = render(scene, {row.zoom}, std::string("floats-") + row.name + ".png");
        EXPECT_TRUE(allFinite(with));
        ASSERT_TRUE(with.lists);
        for (std::size_t i = 0; i < 3; ++i) {
            classes[i] += with.lists->counts[i];
        }
        netted += with.lists->netted;
        const Comparison atFloats = compare(without, with, floats);
        EXPECT_GT(atFloats.shown, 0u);
        EXPECT_GE(atFloats.changed * 10, atFloats.shown * 8) << atFloats.changed << " of " << atFloats.shown;
        const Comparison atRope = compare(without, with, rope);
        EXPECT_GT(atRope.shown, 0u);
        EXPECT_GE(atRope.changed * 2, atRope.shown) << atRope.changed << " of " << atRope.shown;
    }
    EXPECT_GT(classes[0], 0u) << "beads";
    EXPECT_GT(classes[1], 0u) << "balls";
    std::cout << "floats by class over the three views: beads " << classes[0] << ", balls " << classes[1]
              << " (netted " << netted << "), full " << classes[2] << "\n";
}

TEST(DazirEchoRender, TheReviewGlowBrightensTodaysFloats)
{
    const auto scene = bay(12, 6);
    const auto today = anchors(bayLayout(), scene, true);
    const Frame off = render(scene, {0.9f, false}, "glow-off.png");
    const Frame on = render(scene, {0.9f, true}, "glow-on.png");
    EXPECT_TRUE(allFinite(on));
    const Comparison glow = compare(off, on, today);
    EXPECT_GT(glow.shown, 0u);
    EXPECT_GE(glow.changed * 10, glow.shown * 8);
    EXPECT_GT(glow.brighter, 0.0);
}

TEST(DazirEchoRender, TheBottleFloatsBesideTheBay)
{
    const auto scene = bay(3, 6);
    const Frame without = render(scene, {0.9f});
    const Frame with = render(scene, {0.9f, false, true}, "bottle.png");
    EXPECT_TRUE(allFinite(with));
    const auto& placed = testing_support::worldSet(4, true)->echo->bottle;
    const kit::Float3 anchor =
        kit::normalize(kit::Float3{placed.anchor[0], placed.anchor[1], placed.anchor[2]});
    const Comparison atBottle = compare(without, with, {anchor});
    ASSERT_EQ(atBottle.shown, 1u);
    EXPECT_EQ(atBottle.changed, 1u);
}

TEST(DazirEchoRender, TheSeaStacksStandWhereTheyProject)
{
    const auto set = testing_support::worldSet(4, true);
    ASSERT_TRUE(set->landmarks);
    EchoView view;
    view.zoom = 0.7f;
    view.visiting = set->landmarks->instances[0].base;
    view.folder = "sea-stacks";
    std::vector<kit::Float3> centres;
    for (const auto& stack : set->landmarks->instances) {
        // Half way up each stack, brought back to the sea surface direction the anchor report expects.
        centres.push_back(stack.base + stack.axis * (0.5f * stack.height));
    }
    view.content = false;
    const Frame without = render({}, view);
    view.content = true;
    const Frame with = render({}, view, "stacks.png");
    EXPECT_TRUE(allFinite(with));
    const Comparison atStacks = compare(without, with, centres);
    EXPECT_GT(atStacks.shown, 0u);
    EXPECT_EQ(atStacks.changed, atStacks.shown);
}

} // namespace
