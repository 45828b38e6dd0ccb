// Whole frames of the generated world with the keepsake cove drawn, through `drawFrame` on the headless GL
// device at 480 × 300 with the generator's layout and catalog and the library's models. The pictures land in
// the build folder's test-output/keepsakes/; the tests compare the HDR scene with and without keepsakes at
// the points where they project.
#include "FrameRig.hpp"
#include "support/doubles/LogCapture.hpp"
#include "GlbWriter.hpp"
#include "KeepsakeInstanceCentre.hpp"
#include "WorldProgramsSupport.hpp"

#include "kit/foundation/Log.hpp"
#include "kit/foundation/MainQueue.hpp"
#include "kit/gpu/CommandQueue.hpp"
#include "kit/gpu/Texture.hpp"
#include "tessavin/world/WorldClimate.hpp"
#include "velmora/world/view/DazirCameraOperations.hpp"
#include "velmora/world/keepsake/DazirKeepsakeGPU.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include "TestPaths.hpp"

namespace {

using namespace velmora;
using tessavin::KeepsakeScene;
using tessavin::KeepsakeSceneItem;
using testing_support::FrameRig;
using Phase = KeepsakeSceneItem::Phase;
using StageKind = KeepsakeArrival::Stage::Kind;

// Read-back, makeUniforms and the pixel arithmetic below share these two numbers, so they have to
// equal the size of the rig's surface.
constexpr std::uint32_t width = 480;
constexpr std::uint32_t height = 300;

// A picture kept with the uniforms of the camera that took it, so that a point on the planet can
// be projected to a pixel of that same picture.
struct Frame {
    // Four floats a texel, without row padding: texel (10, 2) starts at (2 * 480 + 10) * 4 = 3880.
    std::vector<float> color; // HDR, rows top to bottom
    DazirUniforms uniforms;
};

// Built from the source folder, so the tests find the models whatever the working directory is.
std::filesystem::path library(const char* name)
{
    return std::filesystem::path(SORELLE_SOURCE_DIR) / "resources" / "Keepsakes" / name;
}

// A unit box whose every face samples a 2 × 2 pure red image.
std::filesystem::path redBox()
{
    testing_support::GlbWriter glb;
    // Corners 0 to 3 lie at z = 0 and 4 to 7 at z = 1, in the same order round the square; the
    // indices and texture coordinates below rely on this.
    const std::vector<float> corners = {0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1,
                                        0, 1, 0, 1, 1, 0, 1, 1, 1, 0, 1, 1};
    // Two triangles for each of the six faces: 36 indices into the eight shared corners.
    const std::vector<std::uint16_t> faces = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                                              2, 3, 7, 2, 7, 6, 1, 2, 6, 1, 6, 5, 0, 4, 7, 0, 7, 3};
    const int mesh = glb.addMesh(corners, faces);
    auto& primitive = glb.json["meshes"][mesh]["primitives"][0];
    // Both z faces get the whole image. The side faces share these corners, so some of them sample
    // only a line of it, which does no harm because all four texels are the same red.
    primitive["attributes"]["TEXCOORD_0"] =
        glb.addFloats({0, 0, 1, 0, 1, 1, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1}, "VEC2");
    primitive["material"] = 0;
    glb.json["materials"] = {{{"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}}}}};
    glb.json["textures"] = {{{"source", 0}}};
    const auto image = testing_support::rgbaPng(
        2, 2, std::vector<std::uint8_t>{255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255});
    // The image is embedded through a buffer view, so glTF wants its MIME type stated; there is no
    // file extension to tell it by.
    kit::Json imageJson = {{"bufferView", glb.addView(image.data(), image.size())},
                           {"mimeType", "image/png"}};
    // glTF wants a list here even for a single image, so the array is made explicitly.
    glb.json["images"] = kit::Json::array({imageJson});
    glb.addNode({{"mesh", mesh}});
    const auto folder = std::filesystem::path(SORELLE_TEST_OUTPUT) / "keepsakes";
    std::filesystem::create_directories(folder);
    const auto path = folder / "red-box.glb";
    const auto bytes = glb.bytes();
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before its path is handed out.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// The ordinal picks the slot, 0 being the first. The id is random, so a test that needs it reads
// it back from the scene.
KeepsakeSceneItem item(std::int64_t ordinal, Phase phase)
{
    KeepsakeSceneItem made;
    made.id = kit::UUID::random();
    made.ordinal = ordinal;
    made.phase = std::move(phase);
    made.dayKey = "2026-11-02";
    made.caption = "一句话";
    return made;
}

// Eight library keepsakes in the first eight slots.
KeepsakeScene libraryCove()
{
    KeepsakeScene scene;
    const char* names[] = {"cup.glb",   "box.glb",  "bowl.glb",  "book.glb",
                           "clock.glb", "coin.glb", "brush.glb", "camera.glb"};
    // The index serves as both ordinal and place in the name list, so the first item, the one the
    // tests visit, is the cup in slot 0.
    for (std::int64_t i = 0; i < 8; ++i) {
        scene.items.push_back(item(i, Phase::placed(library(names[i]))));
    }
    return scene;
}

// One renderer over the generator's world with the cove part, in clear daylight over the cove.
struct Session {
    FrameRig rig{1, true, true};
    std::shared_ptr<DazirRenderer> renderer = rig.make();
    // Borrowed from the rig's resources and null when they hold no keepsake part, so tests check
    // it before reaching through it.
    DazirKeepsakeGPU* gpu = rig.resources->keepsakes.get();

    explicit Session(const KeepsakeScene& scene)
    {
        if (gpu == nullptr) {
            // GoogleTest's ASSERT macros cannot be used in a constructor, so the failure is
            // recorded and set-up stops here. The test body still runs, hence the ASSERT_TRUE on
            // gpu that follows in the tests.
            ADD_FAILURE() << "the generator's layout and catalog make the keepsake part";
            return;
        }
        renderer->climate = tessavin::WorldClimate::sample(0, tessavin::WorldWeatherPreset::clear, 1);
        const kit::Float3 landing = gpu->layout().landing();
        // With a landing of unit length the sun stands at most 30 degrees from overhead there,
        // because the added vector is half as long. The cove is therefore in daylight wherever the
        // layout puts it.
        const kit::Float3 sun = kit::normalize(landing + kit::Float3{0, 0.5f, 0});
        renderer->climate.sunDirection = {sun.x, sun.y, sun.z};
        renderer->climate.sunIntensity = 1;
        renderer->setKeepsakeScene(scene);
        // The first frame asks for the models; once their loads have reached the main queue the next takes
        // them.
        renderer->advanceFrameState(0, rig.surface);
        gpu->waitForLoads();
        kit::MainQueue::shared().drain();
        // Both set-up steps last zero seconds, so the models are taken up without an arrival
        // moving along its timeline.
        renderer->advanceFrameState(0, rig.surface);
    }

    // Moves the camera to where the renderer would show this keepsake and lets it come to rest. A
    // failed ASSERT leaves only this method: the calling test goes on with the camera where it
    // was.
    void visit(const kit::UUID& id, float zoom = 0.95f)
    {
        const auto target = renderer->keepsakeLookTarget(id);
        ASSERT_TRUE(target);
        renderer->camera.visit(target->point, target->seaward, zoom);
        // At most 4000 steps of 1/30 s, about 133 s of camera time, so a camera that never settles
        // cannot hang the test.
        for (int step = 0; step < 4000 && renderer->camera.isMoving(); ++step) {
            renderer->camera.advance(1.0f / 30, false);
        }
    }

    // Draws one frame and reads back its HDR scene, also writing the displayed picture when a name
    // is given. The uniforms are taken straight after the draw; moving the camera in between would
    // make projected points miss their pixels.
    Frame frame(const std::string& png = {})
    {
        // EXPECT, not ASSERT, because a fatal assertion needs a function that returns void.
        EXPECT_EQ(renderer->drawFrame(rig.surface), DazirRenderer::FrameStatus::submitted);
        Frame made;
        made.color = testing_support::finishAndReadHalfTexels(
            *renderer->queue()->makeCommandBuffer(), *renderer->sceneTargets().sceneColor, width, height);
        made.uniforms = renderer->makeUniforms(width, height);
        kit::MainQueue::shared().drain();
        if (!png.empty()) {
            // The picture file comes from the drawable, for people to look at; the tests measure
            // only the HDR values read above.
            std::vector<std::uint8_t> display(std::size_t{width} * height * 4);
            rig.surface.drawable->getBytes(display.data(), std::size_t{width} * 4, 0,
                                           {0, 0, 0, width, height, 1}, 0, 0);
            std::vector<std::uint8_t> rgb(std::size_t{width} * height * 3);
            for (std::size_t i = 0; i < std::size_t{width} * height; ++i) {
                // The drawable's bytes are in blue, green, red, alpha order: 10, 20, 30, 255
                // becomes 30, 20, 10, and alpha is dropped.
                rgb[i * 3] = display[i * 4 + 2];
                rgb[i * 3 + 1] = display[i * 4 + 1];
                rgb[i * 3 + 2] = display[i * 4];
            }
            EXPECT_TRUE(png::write(std::filesystem::path(SORELLE_TEST_OUTPUT) / "keepsakes" / png, width,
                                   height, rgb));
        }
        return made;
    }

    // Frames of 0.25 s without drawing, the arrival in view as the last drawn frame found it.
    void run(float seconds)
    {
        // Rounds up to whole steps: 4.5 s is 18 steps, 21.9 s is 88 steps or 22 s. A quarter is
        // exact in binary, so the sum does not drift. Call frame() first, since only a drawn frame
        // finds out whether the arrival is in view.
        for (float t = 0; t < seconds; t += 0.25f) {
            renderer->advanceFrameState(0.25f, rig.surface);
        }
    }
};

// The pixel a planet point falls on, or nothing when it has no projection or lies off the picture.
// Screen y grows upwards while rows run down, so (0.5, 0.75) gives column 240, row 75.
std::optional<std::pair<int, int>> pixelOf(const Frame& frame, kit::Float3 point)
{
    const auto screen = DazirRenderer::echoAnchorScreenPoint(point / 1.001f, frame.uniforms);
    // The open ends differ because y is flipped: x = 1 would give column 480 and y = 0 row 300,
    // both just outside, while y = 1 is row 0.
    if (!screen || screen->x < 0 || screen->x >= 1 || screen->y <= 0 || screen->y > 1) {
        return std::nullopt;
    }
    return std::pair{static_cast<int>(screen->x * width), static_cast<int>((1 - screen->y) * height)};
}

// Does no range check: the pixel has to come from pixelOf or be clamped first. Alpha is left out.
kit::Float3 texel(const Frame& frame, std::pair<int, int> at)
{
    const std::size_t i =
        (static_cast<std::size_t>(at.second) * width + static_cast<std::size_t>(at.first)) * 4;
    return {frame.color[i], frame.color[i + 1], frame.color[i + 2]};
}

// The largest change of any channel within a pixel of the point.
float changeAt(const Frame& without, const Frame& with, std::pair<int, int> at)
{
    // Differences are taken as absolute values, so a keepsake that darkens the picture counts as
    // much as one that brightens it.
    float largest = 0;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            // At the border a neighbour is clamped onto the edge and may be looked at twice, which
            // cannot alter a maximum.
            const std::pair<int, int> p{std::clamp(at.first + dx, 0, int(width) - 1),
                                        std::clamp(at.second + dy, 0, int(height) - 1)};
            const kit::Float3 d = texel(with, p) - texel(without, p);
            largest = std::max({largest, std::abs(d.x), std::abs(d.y), std::abs(d.z)});
        }
    }
    return largest;
}

// Summed light within `radius` pixels of the point.
float lightAround(const Frame& frame, std::pair<int, int> at, int radius)
{
    // Covers a square, 13 × 13 texels for radius 6. Clamping repeats edge texels instead of
    // skipping them, so sums at the same point and radius always have the same number of terms and
    // can be compared between frames.
    float sum = 0;
    for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
            const std::pair<int, int> p{std::clamp(at.first + dx, 0, int(width) - 1),
                                        std::clamp(at.second + dy, 0, int(height) - 1)};
            const kit::Float3 c = texel(frame, p);
            sum += c.x + c.y + c.z;
        }
    }
    return sum;
}

bool allFinite(const Frame& frame)
{
    // Checked separately because comparisons with NaN are false, so the maximum in changeAt could
    // pass over one unnoticed.
    return std::all_of(frame.color.begin(), frame.color.end(), [](float v) { return std::isfinite(v); });
}

using testing_support::centreOf;

TEST(DazirKeepsakeRender, LibraryKeepsakesShowInTheCoveWhereTheyProject)
{
    const KeepsakeScene scene = libraryCove();
    Session with(scene);
    ASSERT_TRUE(with.gpu);
    for (const auto& entry : with.renderer->keepsakeFrameState().entries()) {
        EXPECT_TRUE(entry.model) << entry.url->filename();
    }
    with.visit(scene.items[0].id);
    const Frame shown = with.frame("cove.png");
    Session without(KeepsakeScene{});
    // The empty scene has no item to visit, so the camera is copied. With the same view in both
    // sessions, the same pixel shows the same place.
    without.renderer->camera = with.renderer->camera;
    const Frame empty = without.frame();
    EXPECT_TRUE(allFinite(shown));

    const DazirKeepsakeFrameState& state = with.renderer->keepsakeFrameState();
    ASSERT_GE(state.drawCount(), 1u);
    // Counts the keepsakes really compared, so the test cannot pass by finding every one of them
    // off the picture.
    std::size_t projected = 0;
    for (std::size_t i = 0; i < state.drawCount(); ++i) {
        const auto at = pixelOf(shown, centreOf(state.instances()[i]));
        if (!at) {
            continue;
        }
        ++projected;
        EXPECT_GT(changeAt(empty, shown, *at), 1e-3f)
            << "keepsake " << i << " at " << at->first << ", " << at->second;
    }
    EXPECT_GE(projected, 1u);
}

TEST(DazirKeepsakeRender, ARedTexturedKeepsakeIsRedWhereItStands)
{
    KeepsakeScene scene;
    scene.items.push_back(item(0, Phase::placed(redBox())));
    Session with(scene);
    ASSERT_TRUE(with.gpu);
    ASSERT_TRUE(with.renderer->keepsakeFrameState().entries()[0].model);
    // A larger zoom is closer (the overview is below 0.01), so the box is seen from nearer than
    // the default 0.95.
    with.visit(scene.items[0].id, 1.0f);
    const Frame frame = with.frame("red-box.png");
    const DazirKeepsakeFrameState& state = with.renderer->keepsakeFrameState();
    ASSERT_EQ(state.drawCount(), 1u);
    const auto at = pixelOf(frame, centreOf(state.instances()[0]));
    ASSERT_TRUE(at);
    const kit::Float3 c = texel(frame, *at);
    // Ratios hold whatever the brightness of the light: (0.6, 0.2, 0.25) passes, while (0.3, 0.2,
    // 0.1) fails on green.
    EXPECT_GT(c.x, 2 * c.y) << c.x << " " << c.y << " " << c.z;
    EXPECT_GT(c.x, 2 * c.z) << c.x << " " << c.y << " " << c.z;
}

// An arriving keepsake through its stages, seen from where the camera shows an arrival: the bottle while
// it drifts, the lights when it opens, the keepsake in flight and just landed. Every stage changes the
// picture around the landing over the cove without keepsakes, and opening brightens it.
TEST(DazirKeepsakeRender, AnArrivalShowsTheBottleItsLightsAndTheLanding)
{
    KeepsakeScene scene;
    scene.items.push_back(item(0, Phase::arriving(library("cup.glb"))));
    Session with(scene);
    ASSERT_TRUE(with.gpu);
    Session without(KeepsakeScene{});
    with.visit(scene.items[0].id);
    without.renderer->camera = with.renderer->camera;
    const Frame empty = without.frame("empty-cove.png");
    const DazirKeepsakeFrameState& state = with.renderer->keepsakeFrameState();
    // Slightly above the sea's radius of 1, where the lights and the rising keepsake appear.
    const kit::Float3 landing = with.gpu->layout().landing() * 1.004f;

    // This draw is what lets the state see the landing in view, which the steps of run() then
    // depend on.
    Frame drifting = with.frame("drifting.png");
    ASSERT_EQ(state.arrival().stage.kind, StageKind::drifting);
    ASSERT_TRUE(state.inView()) << "the camera looks at the landing";
    // Drifting lasts 16 s, so this is about three quarters of the way in, with the bottle well
    // clear of its start.
    with.run(12);
    drifting = with.frame("drifting-late.png");
    ASSERT_EQ(state.arrival().stage.kind, StageKind::drifting);
    ASSERT_TRUE(state.bottlePose());
    const auto& pose = state.bottlePose()->columns[3];
    const auto bottleAt = pixelOf(drifting, {pose[0], pose[1], pose[2]});
    ASSERT_TRUE(bottleAt) << "the bottle is in view";
    EXPECT_GT(changeAt(empty, drifting, *bottleAt), 1e-3f) << "the bottle shows";

    // Now 16.5 s have been run, half a second into the opening. At its very start only the ring
    // shows, the column and glow still being black, so three lights could not be expected there.
    with.run(4.5f);
    const Frame opening = with.frame("opening.png");
    ASSERT_EQ(state.arrival().stage.kind, StageKind::opening);
    EXPECT_GE(state.lightCount(), 3u);
    const auto landingAt = pixelOf(opening, landing);
    ASSERT_TRUE(landingAt);
    // One pixel serves both frames because the cameras are equal; the 2% margin keeps a tiny
    // difference from passing as brightening.
    EXPECT_GT(lightAround(opening, *landingAt, 6), lightAround(empty, *landingAt, 6) * 1.02f)
        << "the column, glow and ring brighten the landing";

    // 19 s in all: the keepsake has left the landing but has not reached its slot.
    with.run(2.5f);
    const Frame flying = with.frame("flying.png");
    ASSERT_EQ(state.arrival().stage.kind, StageKind::flying);
    ASSERT_EQ(state.drawCount(), 1u);

    std::vector<kit::UUID> presented;
    // Set before the last stretch, which takes the total to 22 s, past the landing. Comparing the
    // whole list afterwards proves both the id and that it was reported just once.
    with.renderer->onKeepsakePresented = [&](const kit::UUID& id) { presented.push_back(id); };
    with.run(3);
    ASSERT_EQ(presented, std::vector<kit::UUID>{scene.items[0].id}) << "landed after 21.4 s in view";
    const Frame landed = with.frame("landed.png");
    ASSERT_EQ(state.drawCount(), 1u);
    const auto keepsakeAt = pixelOf(landed, centreOf(state.instances()[0]));
    ASSERT_TRUE(keepsakeAt);
    EXPECT_GT(changeAt(empty, landed, *keepsakeAt), 1e-3f) << "the keepsake stands in its slot";
    // Pointers, so that the frames' pixel buffers are not copied into the list.
    for (const Frame* frame : std::initializer_list<const Frame*>{&drifting, &opening, &flying, &landed}) {
        EXPECT_TRUE(allFinite(*frame));
    }
}

// From the overview the cove's keepsakes are a few pixels each: every drawn one carries a full far glint, and
// its glint brightens the picture at its projected centre over the same frame without keepsakes.
TEST(DazirKeepsakeRender, FromTheOverviewFarGlintsMarkEveryKeepsake)
{
    const KeepsakeScene scene = libraryCove();
    Session with(scene);
    ASSERT_TRUE(with.gpu);
    with.visit(scene.items[0].id);
    DazirCameraOperations::retreatToOverview(*with.renderer);
    // The loop may also end by running out of steps, so the zoom is asserted afterwards.
    for (int step = 0; step < 4000 && with.renderer->camera.isMoving(); ++step) {
        with.renderer->camera.advance(1.0f / 30, false);
    }
    ASSERT_LT(with.renderer->camera.zoom, 0.01f) << "at the overview";
    const Frame shown = with.frame("overview.png");
    Session without(KeepsakeScene{});
    without.renderer->camera = with.renderer->camera;
    const Frame empty = without.frame();
    EXPECT_TRUE(allFinite(shown));

    const DazirKeepsakeFrameState& state = with.renderer->keepsakeFrameState();
    // All eight have to be drawn here; the comparison below would otherwise say nothing about a
    // culled one.
    ASSERT_EQ(state.drawCount(), scene.items.size());
    std::size_t glints = 0;
    for (const DazirKeepsakeLight& light : state.lights()) {
        // axis.w carries the kind of light as a float. Every keepsake here is already placed, so
        // no arrival adds a glow of its own to this count.
        glints += light.axis.w == static_cast<float>(DazirKeepsakeLight::glow) ? 1 : 0;
    }
    EXPECT_EQ(glints, scene.items.size()) << "one far glint per keepsake";
    for (std::size_t i = 0; i < state.drawCount(); ++i) {
        // look.z is the strength of the far glint: full up to 5 pixels on screen and gone from 16.
        EXPECT_GT(state.instances()[i].look.z, 0.9f) << "keepsake " << i << " spans a few pixels";
        const auto at = pixelOf(shown, centreOf(state.instances()[i]));
        ASSERT_TRUE(at) << "keepsake " << i;
        EXPECT_GT(lightAround(shown, *at, 3), lightAround(empty, *at, 3) * 1.02f)
            << "keepsake " << i << " at " << at->first << ", " << at->second;
    }
}

// A model file the reader refuses: the world still draws, the refusal is logged once with the file's name,
// that keepsake is never drawn nor arrives, and the arrival after it lands.
TEST(DazirKeepsakeRender, ARefusedModelIsLoggedOnceAndTheNextKeepsakeArrives)
{
    const auto folder = std::filesystem::path(SORELLE_TEST_OUTPUT) / "keepsakes";
    std::filesystem::create_directories(folder);
    testing_support::GlbWriter nothing; // a well-formed file without a mesh
    nothing.addNode({{"name", "empty"}});
    struct Row {
        const char* kind;
        std::vector<std::uint8_t> bytes;
    };
    // The first row is plain text without the "glTF" mark a binary glTF file begins with; the
    // second can be parsed but has nothing to draw. They fail at different points of reading.
    for (const Row& row : {Row{"not-glb", {'s', 'o', 'l', 'i', 'd', ' ', 'c', 'u', 'p', '\n'}},
                           Row{"no-geometry", nothing.bytes()}}) {
        SCOPED_TRACE(row.kind);
        // A name of its own each run: the shared model cache remembers a file for the whole test program.
        const std::string name = std::string(row.kind) + "-" + kit::UUID::random().uuidString() + ".glb";
        std::ofstream(folder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(row.bytes.data()),
                   static_cast<std::streamsize>(row.bytes.size()));
        // Has to exist before the session, whose constructor already loads the models and so
        // causes the refusal.
        const kit::LogCapture log;
        KeepsakeScene scene;
        // The refused keepsake comes first, so the second can arrive only if the first does not
        // hold up the queue.
        scene.items.push_back(item(0, Phase::arriving(folder / name)));
        scene.items.push_back(item(1, Phase::arriving(library("cup.glb"))));
        Session with(scene);
        ASSERT_TRUE(with.gpu);
        const DazirKeepsakeFrameState& state = with.renderer->keepsakeFrameState();
        EXPECT_TRUE(state.entries()[0].failed);
        EXPECT_TRUE(state.failed().contains(scene.items[0].id));
        ASSERT_TRUE(state.entries()[1].model);
        EXPECT_EQ(state.arrival().current, scene.items[1].id) << "the refused keepsake is passed over";

        std::vector<kit::UUID> presented;
        with.renderer->onKeepsakePresented = [&](const kit::UUID& id) { presented.push_back(id); };
        with.visit(scene.items[1].id);
        // Drawn before run() so that the arrival is found in view; otherwise the steps below could
        // not be relied on to bring it to its landing.
        const Frame drifting = with.frame();
        EXPECT_TRUE(allFinite(drifting));
        ASSERT_TRUE(state.inView());
        // Half a second over the whole arrival, so the landing falls inside the run despite the
        // quarter-second steps.
        with.run(KeepsakeArrival::totalSeconds + 0.5f);
        EXPECT_EQ(presented, std::vector<kit::UUID>{scene.items[1].id});
        const Frame landed = with.frame();
        EXPECT_TRUE(allFinite(landed));
        ASSERT_EQ(state.drawCount(), 1u) << "only the keepsake with a model";
        // Instances are numbered by what is drawn, not by entry, so instance 0 belongs to entry 1
        // here. Normalizing drops the height and compares only the direction from the planet's
        // centre.
        const auto& standing = state.instances()[0].model.columns[3];
        EXPECT_LT(kit::length(kit::normalize(kit::Float3{standing[0], standing[1], standing[2]}) -
                              state.entries()[1].slot->normal),
                  1e-5f)
            << "in the second keepsake's slot";
        // Taken after the set-up, two drawn frames and all the steps between, so a refusal logged
        // again on a later frame would make the count exceed one. The unique file name keeps the
        // two rows apart.
        EXPECT_EQ(log.matching("Keepsake model " + name + " not shown: ").size(), 1u);
    }
}

} // namespace
