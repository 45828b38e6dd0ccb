// Whole frames of the generated world with the echo bay drawn, through `drawFrame` on the headless GL device
// at 480 × 300 unless a view asks for another drawable. The pictures land in the build folder's
// test-output/echo/; the tests compare the HDR scene with and without the bay at the points where floats,
// rope and bottle project.
#include "CloseUpChecks.hpp"
#include "FrameRig.hpp"
#include "WorldProgramsSupport.hpp"

#include "kit/gpu/Buffer.hpp"
#include "kit/gpu/CommandQueue.hpp"
#include "kit/gpu/Texture.hpp"
#include "tessavin/world/WorldClimate.hpp"
#include "velmora/world/echo/DazirEchoFrameState.hpp"
#include "velmora/world/echo/DazirEchoGPU.hpp"
#include "velmora/world/catalog/DazirLandmarkGPU.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <iostream>
#include "TestPaths.hpp"

namespace {

using namespace velmora;
using testing_support::FrameRig;

// The ways a float is drawn, from the farthest to the nearest.
enum FloatClass : std::size_t { bead, coarseBall, nettedBall, fullFloat };
constexpr std::array<const char*, 4> classNames{"beads", "coarse balls", "netted balls", "full floats"};

struct Frame {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<float> color; // HDR, rows top to bottom
    std::vector<std::uint8_t> display;
    DazirUniforms uniforms;
    std::optional<DazirEchoFrameState::Lists> lists;
    std::array<std::vector<kit::Float3>, 4> byClass; // the listed floats' normals, by `FloatClass`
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

// A camera put in place instead of visiting: over the sea `back` radians short of `point`, facing `heading`,
// zoomed in towards `zoom` as far as the ground below allows, and looking down as steeply as a look can turn
// it (the pitch floor). Below the tilt zoom it looks at the planet's centre whatever the pitch.
struct Standing {
    kit::Float3 point;
    kit::Float3 heading;
    float zoom = 1;
    float back = 0;
};

struct EchoView {
    float zoom = 0.9f;
    bool glow = false;
    bool bottle = false;
    bool content = true;                   // the generator's catalog, bay and stacks
    std::optional<kit::Float3> visiting{}; // else the bay's home
    std::string folder = "echo";
    std::optional<Standing> standing{}; // else a visit
    std::uint32_t width = 480;
    std::uint32_t height = 300;
};

void stand(DazirCamera& camera, const Standing& at)
{
    const kit::Float3 p = kit::normalize(at.point);
    const kit::Float3 ahead = kit::normalize(at.heading - p * kit::dot(at.heading, p));
    const kit::Float3 n = kit::normalize(p * std::cos(at.back) - ahead * std::sin(at.back));
    camera.hasInteracted = true;
    camera.surfaceNormal = n;
    camera.surfaceHeading = kit::normalize(ahead - n * kit::dot(ahead, n));
    camera.surfacePitch = camera.targetSurfacePitch =
        DazirCamera::minimumPitch - DazirCamera::pitchBase(at.zoom);
    camera.zoom = camera.targetZoom = 0;
    camera.setZoom(at.zoom); // zooming in keeps the camera's cap over raised ground
}

// This frame's listed floats by class, read back from the list buffer the frame state wrote: beads from the
// start of the first region, netted balls from the start of the second and coarse balls from its end, full
// floats from the start of the third.
std::array<std::vector<kit::Float3>, 4> floatsByClass(const DazirEchoFrameState& echo)
{
    std::array<std::vector<kit::Float3>, 4> byClass;
    const auto& lists = echo.lists();
    if (!lists) {
        return byClass;
    }
    const auto* entries = static_cast<const std::uint32_t*>(lists->buffer->contents());
    const std::size_t middle = lists->offsets[1] / 4;
    const std::size_t full = lists->offsets[2] / 4;
    const std::uint32_t coarse = lists->counts[1] - lists->netted;
    const auto add = [&](FloatClass c, std::size_t first, std::uint32_t count) {
        for (std::size_t k = first; k < first + count; ++k) {
            byClass[c].push_back(echo.normals().at(entries[k]));
        }
    };
    add(bead, 0, lists->counts[0]);
    add(coarseBall, full - coarse, coarse);
    add(nettedBall, middle, lists->netted);
    add(fullFloat, full, lists->counts[2]);
    return byClass;
}

Frame render(const tessavin::WorldEchoScene& scene, const EchoView& view, const std::string& png = {})
{
    FrameRig rig(4, true, view.content);
    const std::uint32_t width = view.width;
    const std::uint32_t height = view.height;
    rig.surface.size = {static_cast<double>(width), static_cast<double>(height)};
    rig.surface.drawable = testing_support::displayTexture(width, height);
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
    if (view.standing) {
        stand(renderer->camera, *view.standing);
    } else {
        const kit::Float3 place = view.visiting.value_or(layout.home());
        renderer->camera.visit(place, kit::normalize(kit::cross(place, layout.north())), view.zoom);
    }
    for (int step = 0; step < 4000 && renderer->camera.isMoving(); ++step) {
        renderer->camera.advance(1.0f / 30, false);
    }
    EXPECT_EQ(renderer->drawFrame(rig.surface), DazirRenderer::FrameStatus::submitted);
    Frame frame;
    frame.width = width;
    frame.height = height;
    frame.color = testing_support::finishAndReadHalfTexels(
        *renderer->queue()->makeCommandBuffer(), *renderer->sceneTargets().sceneColor, width, height);
    frame.display.resize(std::size_t{width} * height * 4);
    rig.surface.drawable->getBytes(frame.display.data(), std::size_t{width} * 4, 0,
                                   {0, 0, 0, width, height, 1}, 0, 0);
    frame.uniforms = renderer->makeUniforms(width, height);
    if (const auto* echo = renderer->echoFrameState()) {
        frame.lists = echo->lists();
        frame.byClass = floatsByClass(*echo);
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
    return std::pair{static_cast<int>(screen->x * frame.width),
                     static_cast<int>((1 - screen->y) * frame.height)};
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
                const int x = std::clamp(at->first + dx, 0, static_cast<int>(with.width) - 1);
                const int y = std::clamp(at->second + dy, 0, static_cast<int>(with.height) - 1);
                const std::size_t i =
                    (static_cast<std::size_t>(y) * with.width + static_cast<std::size_t>(x)) * 4;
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

// Of the floats that project into the picture: how many, and at how many a person sees the float's colour
// (not a white burst, not the sea): sea glass, or for a full float also the warm light of its inner glass.
struct Glass {
    std::size_t shown = 0;
    std::size_t glass = 0;
    testing_support::closeup::Rgb last; // the colour at the last centre
};

Glass glassAt(const Frame& frame, const std::vector<kit::Float3>& floats, FloatClass floatClass)
{
    Glass result;
    for (const kit::Float3 p : floats) {
        if (const auto at = pixelOf(frame, p)) {
            ++result.shown;
            const auto shown = testing_support::closeup::medianAt(frame.display, frame.width, frame.height,
                                                                  at->first, at->second);
            const bool seen = testing_support::closeup::seaGlass(shown) ||
                              (floatClass == fullFloat && testing_support::closeup::warmGlassLight(shown));
            result.glass += seen ? 1 : 0;
            result.last = shown;
        }
    }
    return result;
}

// No more than 2 % of a close-up burns to pure white, unless the sun's disc is in view.
void expectNoWideWhite(const Frame& frame)
{
    const double white = testing_support::closeup::pureWhiteShare(frame.display, frame.width, frame.height);
    std::cout << "pure white " << 100 * white << " % of the frame\n";
    if (!testing_support::closeup::sunInView(frame.uniforms)) {
        EXPECT_LE(white, 0.02) << 100 * white << " % of the frame is pure white";
    }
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
        expectNoWideWhite(with);
        for (std::size_t c = 0; c < classNames.size(); ++c) {
            const Glass glass = glassAt(with, with.byClass[c], static_cast<FloatClass>(c));
            std::cout << "  " << classNames[c] << ": its colour at " << glass.glass << " of " << glass.shown
                      << " centres\n";
            EXPECT_GE(glass.glass * 10, glass.shown * 8)
                << classNames[c] << ": " << glass.glass << " of " << glass.shown;
        }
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

// A float spans pixelsPerRadian × 0.0066 / d pixels at a distance d from the camera. From the exploring zoom
// the view is 63° high, so pixelsPerRadian is 0.816 × the drawable's height, and the camera comes no nearer
// the sea than 0.08 (zoom 1): a full float (72 pixels) needs a drawable over about 1070 pixels high even
// straight under the camera. Nor can one view show a bead and a full float together: from a height h the
// horizon lies √((1 + h)² − 1) away, 5.1 × h at the lowest height and less higher up, while a bead is over
// 72 / 14 = 5.14 times as far as a full float. So the camera stands twice over the bay in one tall, narrow
// drawable: high above it, where every float is a bead, and at zoom 1 just short of a float looking as
// steeply down as it can, where the nearest floats are full and those a little farther netted balls.
TEST(DazirEchoRender, FloatsOfEveryClassShowWhereTheyProject)
{
    ASSERT_TRUE(testing_support::worldSet(4, true)->echo);
    const auto scene = bay(40, 5);
    const DazirEchoLayout& layout = bayLayout();
    const auto below = layout.placement(scene.traces[20 * 5 + 2].slot); // a float of an outer row
    ASSERT_TRUE(below);
    struct Row {
        const char* name;
        Standing standing;
        std::vector<FloatClass> shows;
    };
    const std::array rows{
        Row{"high", {layout.home(), layout.north(), 0.5f, 0}, {bead}},
        Row{"low", {below->anchor, layout.home() - below->anchor, 1, 0.015f}, {nettedBall, fullFloat}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EchoView view;
        view.standing = row.standing;
        view.width = 320;
        view.height = 1200;
        const Frame without = render({}, view);
        const Frame with = render(scene, view, std::string("classes-") + row.name + ".png");
        EXPECT_TRUE(allFinite(with));
        std::cout << row.name << ":";
        for (std::size_t c = 0; c < classNames.size(); ++c) {
            std::cout << " " << classNames[c] << " " << with.byClass[c].size();
        }
        std::cout << "\n";
        expectNoWideWhite(with);
        for (const FloatClass c : row.shows) {
            SCOPED_TRACE(classNames[c]);
            const Comparison at = compare(without, with, with.byClass[c]);
            EXPECT_GT(at.shown, 0u);
            EXPECT_GE(at.changed * 10, at.shown * 8) << at.changed << " of " << at.shown;
            // Where a float projects, a person sees its sea glass, not a white burst.
            const Glass glass = glassAt(with, with.byClass[c], static_cast<FloatClass>(c));
            std::cout << "  " << classNames[c] << ": its colour at " << glass.glass << " of " << glass.shown
                      << " centres (the last " << glass.last.r << ", " << glass.last.g << ", " << glass.last.b
                      << ")\n";
            EXPECT_GE(glass.glass * 10, glass.shown * 8) << glass.glass << " of " << glass.shown;
        }
    }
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
    expectNoWideWhite(with);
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
    expectNoWideWhite(with);
    const Comparison atStacks = compare(without, with, centres);
    EXPECT_GT(atStacks.shown, 0u);
    EXPECT_EQ(atStacks.changed, atStacks.shown);
}

} // namespace
