// The keepsakes' per-frame work: where each keepsake and the arrival's bottle are posed, which are culled,
// the glints and arrival lights, and the draws they encode (through a recording encoder), over the
// headless device with stand-in programs and a model reader the tests control.
#include "../HeadlessGpu.hpp"
#include "EchoFixtures.hpp"

#include "kit/foundation/MainQueue.hpp"
#include "velmora/world/planet/DazirGeometry.hpp"
#include "velmora/world/keepsake/DazirKeepsakeFrameState.hpp"
#include "velmora/world/keepsake/DazirKeepsakeGPU.hpp"
#include "velmora/world/keepsake/DazirKeepsakeModel.hpp"
#include "velmora/world/core/DazirMatrix.hpp"
#include "velmora/world/frame/DazirRenderer.hpp"
#include "velmora/world/core/DazirUniforms.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using namespace velmora;
using kit::Float3;
using tessavin::KeepsakeScene;
using tessavin::KeepsakeSceneItem;
using Phase = KeepsakeSceneItem::Phase;
using StageKind = KeepsakeArrival::Stage::Kind;
using testing_support::record;

constexpr float footprint = 0.5f;

// A cove round the north pole: the landing on the pole, slot 0 a little off it with reach 0.02, slot 1
// further with reach 0.01.
DazirKeepsakeLayout poleCove()
{
    DazirKeepsakeLayout::Table table;
    table.cove = {0, 1, 0};
    table.offshore = {1, 0, 0};
    table.bend = {0.6f, 0.8f, 0};
    table.landing = {0, 1, 0};
    const Float3 near = kit::normalize({0.05f, 1, 0});
    const Float3 far = kit::normalize({0, 1, 0.08f});
    table.slots = {{near.x, near.y, near.z, 1.01f, 0.02f, 0}, {far.x, far.y, far.z, 1.02f, 0.01f, 0}};
    return *DazirKeepsakeLayout::make(table);
}

// One triangle, its footprint given, untextured.
KeepsakeMesh triangle(const std::filesystem::path&)
{
    KeepsakeMesh mesh;
    mesh.vertices = {{{0, 0, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 0}},
                     {{0.5f, 0, 0, 1}, {0, 0, 1, 0}, {1, 0, 0, 0}},
                     {{0, 1, 0, 0}, {0, 0, 1, 1}, {1, 0, 0, 0}}};
    mesh.indices = {0, 1, 2};
    mesh.footprint = footprint;
    return mesh;
}

std::shared_ptr<DazirKeepsakeGPU> resources(const DazirKeepsakeLayout& layout = poleCove())
{
    kit::Device& device = *headlessDevice();
    return DazirKeepsakeGPU::make(device, *testing_support::standInLibrary(device), 1,
                                  testing_support::echoCatalog(device), headlessGroup(), layout, triangle);
}

// Uniforms of a camera at `eye` looking at `target` in planet space (the planet unturned).
DazirUniforms looking(Float3 eye, Float3 target, float waterTime = 0)
{
    DazirUniforms u{};
    const Float3 forward = kit::normalize(target - eye);
    const Float3 up = std::abs(forward.z) > 0.9f ? Float3{0, 1, 0} : Float3{0, 0, 1};
    u.viewProjection = DazirMatrix::multiply(DazirRenderer::projection(0.7853982f, 480, 300),
                                             DazirRenderer::lookAt(eye, target, up));
    u.model = kit::Float4x4::identity();
    u.camera = {eye, 1};
    u.life = {0, 0, 0, waterTime};
    u.frame = {480, 300, 1, 0};
    return u;
}

// Looking down on the cove from above.
DazirUniforms overTheCove()
{
    return looking({0.02f, 1.25f, 0.03f}, {0.02f, 1.0f, 0.02f});
}

KeepsakeSceneItem item(const kit::UUID& id, std::int64_t ordinal, Phase phase)
{
    KeepsakeSceneItem made;
    made.id = id;
    made.ordinal = ordinal;
    made.phase = std::move(phase);
    made.dayKey = "2026-12-15";
    made.caption = "一句话";
    return made;
}

// Loads every model the scene names, so the next frame finds them ready.
void settle(DazirKeepsakeFrameState& state, DazirKeepsakeGPU& gpu)
{
    state.advance(0, false, gpu);
    gpu.waitForLoads();
    kit::MainQueue::shared().drain();
    state.advance(0, false, gpu);
}

float scaleOf(const DazirKeepsakeInstance& instance)
{
    const auto& c = instance.model.columns[1];
    return kit::length(Float3{c[0], c[1], c[2]});
}

Float3 translationOf(const kit::Float4x4& m)
{
    return {m.columns[3][0], m.columns[3][1], m.columns[3][2]};
}

TEST(DazirKeepsakePreparation, NothingToShowPreparesAndEncodesNothing)
{
    const auto gpu = resources();
    DazirKeepsakeFrameState state;
    const DazirUniforms u = overTheCove();
    state.prepare(u, 360, *gpu);
    EXPECT_EQ(state.drawCount(), 0u);
    EXPECT_FALSE(state.bottlePose());
    EXPECT_EQ(state.lightCount(), 0u);
    EXPECT_EQ(state.arrival().stage.kind, StageKind::idle);
    const auto recorded = record([&](kit::RenderCommandEncoder& encoder) {
        state.draw(encoder, DazirKeepsakeFrameState::Pass::surface, *gpu, u);
        state.draw(encoder, DazirKeepsakeFrameState::Pass::shadow, *gpu, u);
        state.drawBottle(encoder, DazirCatalogGPU::Pass::surface, *gpu, u, 0);
        state.drawLights(encoder, *gpu, u);
    });
    EXPECT_TRUE(recorded.calls.empty());
}

// Placed keepsakes stand in their slots, scaled so their footprint fits the slot's reach and never taller
// than 0.032; a keepsake whose ordinal has no slot is never drawn.
TEST(DazirKeepsakePreparation, PlacedKeepsakesFitTheirSlotsUnderTheCap)
{
    const auto gpu = resources();
    const DazirKeepsakeLayout layout = poleCove();
    DazirKeepsakeFrameState state;
    const std::filesystem::path file = "/keepsakes/cup.glb";
    state.update(KeepsakeScene{{item(kit::UUID::random(), 0, Phase::placed(file)),
                                item(kit::UUID::random(), 1, Phase::placed(file)),
                                item(kit::UUID::random(), 9, Phase::placed(file))}},
                 &layout);
    settle(state, *gpu);
    const DazirUniforms u = overTheCove();
    state.prepare(u, 360, *gpu);
    ASSERT_EQ(state.drawCount(), 2u) << "ordinal 9 has no slot";
    struct Row {
        std::size_t draw;
        float scale;
    };
    for (const Row row : {Row{0, 0.032f}, Row{1, 0.02f}}) {
        const DazirKeepsakeLayout::Slot& slot = layout.slots()[row.draw];
        EXPECT_NEAR(scaleOf(state.instances()[row.draw]), row.scale, 1e-6f) << row.draw;
        const Float3 at = translationOf(state.instances()[row.draw].model);
        EXPECT_NEAR(kit::length(at - slot.normal * slot.base), 0, 1e-6f) << row.draw;
        EXPECT_EQ(state.instances()[row.draw].look.x, 0) << "no landing glow";
        EXPECT_EQ(state.instances()[row.draw].look.y, 0) << "without a today key none is today's";
    }

    const auto surface = record([&](kit::RenderCommandEncoder& encoder) {
        state.draw(encoder, DazirKeepsakeFrameState::Pass::surface, *gpu, u);
    });
    const auto shadow = record([&](kit::RenderCommandEncoder& encoder) {
        state.draw(encoder, DazirKeepsakeFrameState::Pass::shadow, *gpu, u);
    });
    ASSERT_EQ(surface.calls.size(), 2u);
    ASSERT_EQ(shadow.calls.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(surface.calls[i].pipeline, "Keepsake keepsakeVertex");
        EXPECT_EQ(shadow.calls[i].pipeline, "Keepsake keepsakeShadowVertex");
        EXPECT_EQ(surface.calls[i].fragmentTexture7, gpu->white().get()) << "no image: the white texture";
        EXPECT_EQ(surface.calls[i].instanceBytes, 80u);
        EXPECT_EQ(surface.calls[i].count, 3u);
        EXPECT_EQ(surface.calls[i].indexBuffer, state.entries()[i].model->indices().get());
    }
}

// The keepsake's size on screen decides its far glint: full at 5 pixels or fewer (with a 6-pixel glint
// light), none from 16 pixels on.
TEST(DazirKeepsakePreparation, SmallKeepsakesGlintAndLargeOnesDoNot)
{
    const auto gpu = resources();
    const DazirKeepsakeLayout layout = poleCove();
    DazirKeepsakeFrameState state;
    state.update(KeepsakeScene{{item(kit::UUID::random(), 0, Phase::placed("/k/a.glb"))}}, &layout);
    settle(state, *gpu);
    const DazirUniforms u = overTheCove();
    const DazirKeepsakeLayout::Slot& slot = layout.slots()[0];
    const Float3 centre = slot.normal * (slot.base + 0.5f * 0.032f);
    const float distance = kit::length(u.camera.xyz() - centre);
    struct Row {
        float pixels;
        float glint;
        std::size_t lights;
    };
    for (const Row row : {Row{4, 1, 1}, Row{5, 1, 1}, Row{10.5f, 0.5f, 1}, Row{16, 0, 0}, Row{40, 0, 0}}) {
        const float perRadian = row.pixels * distance / 0.032f;
        state.prepare(u, perRadian, *gpu);
        ASSERT_EQ(state.drawCount(), 1u);
        EXPECT_NEAR(state.instances()[0].look.z, row.glint, 1e-3f) << row.pixels;
        ASSERT_EQ(state.lightCount(), row.lights) << row.pixels;
        if (row.lights == 1) {
            EXPECT_NEAR(state.lights()[0].center.w, 6 / perRadian * distance, 1e-6f) << "six pixels wide";
        }
    }
}

// A keepsake behind the planet is not drawn even though the frustum holds it; one in front is.
TEST(DazirKeepsakePreparation, KeepsakesBeyondTheHorizonAreCulled)
{
    const auto gpu = resources();
    const DazirKeepsakeLayout layout = poleCove();
    DazirKeepsakeFrameState state;
    state.update(KeepsakeScene{{item(kit::UUID::random(), 0, Phase::placed("/k/a.glb"))}}, &layout);
    settle(state, *gpu);
    const Float3 n = layout.slots()[0].normal;
    state.prepare(looking(n * -1.6f, n), 360, *gpu);
    EXPECT_EQ(state.drawCount(), 0u) << "seen through the planet";
    state.prepare(looking(n * 1.6f, n), 360, *gpu);
    EXPECT_EQ(state.drawCount(), 1u);
    state.prepare(looking(n * 1.6f, n * 3.0f), 360, *gpu);
    EXPECT_EQ(state.drawCount(), 0u) << "behind the camera";
}

// The arrival in full, in view at 0.25 s a frame: the bottle drifts in with its wake, opens with a ring,
// the keepsake rises at the landing point, flies with its trail while the bottle sinks, lands in its slot
// with a ring and a glow, and is reported once among the renderers that share what they presented. A second
// such renderer never animates it.
TEST(DazirKeepsakePreparation, AnArrivalDriftsOpensFliesAndLandsInView)
{
    const auto gpu = resources();
    const DazirKeepsakeLayout layout = poleCove();
    const kit::UUID id = kit::UUID::random();
    const KeepsakeScene scene{{item(id, 0, Phase::arriving("/k/arriving.glb"))}};
    DazirKeepsakeFrameState state;
    state.update(scene, &layout);
    settle(state, *gpu);
    const DazirUniforms u = overTheCove();
    state.prepare(u, 0, *gpu);
    ASSERT_EQ(state.arrival().stage.kind, StageKind::drifting);
    EXPECT_TRUE(state.inView());
    EXPECT_TRUE(state.bottlePose());
    EXPECT_EQ(state.drawCount(), 0u) << "still in the bottle";
    EXPECT_EQ(state.lightCount(), 1u) << "drifting(0): the bottle's glow, no wake";

    std::optional<kit::UUID> presented;
    int frames = 0;
    const auto step = [&] {
        const auto landed = state.advance(0.25, false, *gpu);
        EXPECT_FALSE(presented && landed) << "reported once";
        if (landed) {
            presented = landed;
        }
        state.prepare(u, 0, *gpu);
        ++frames;
    };
    while (frames < 32) {
        step();
    }
    ASSERT_EQ(state.arrival().stage.kind, StageKind::drifting);
    EXPECT_EQ(state.lightCount(), 10u) << "drifting(0.5): the glow and nine wake dots";

    while (frames < 64) {
        step();
    }
    ASSERT_EQ(state.arrival().stage.kind, StageKind::opening);
    EXPECT_EQ(state.arrival().stage.progress, 0);
    ASSERT_EQ(state.drawCount(), 1u) << "rising out of the bottle";
    EXPECT_NEAR(scaleOf(state.instances()[0]), 0.2f * 0.032f, 1e-6f);
    EXPECT_NEAR(kit::length(translationOf(state.instances()[0].model) - layout.landing() * 1.004f), 0, 1e-5f);
    ASSERT_EQ(state.lightCount(), 1u) << "opening(0): only the ring; column and glow are black";
    EXPECT_EQ(state.lights()[0].axis.w, DazirKeepsakeLight::ring);
    EXPECT_NEAR(state.lights()[0].color.w, 0.2f, 1e-6f);

    while (state.arrival().stage.kind != StageKind::flying) {
        step();
    }
    const float floating = kit::length(translationOf(*state.bottlePose()));
    while (state.arrival().stage.progress < 0.7f) {
        step();
    }
    ASSERT_EQ(state.arrival().stage.kind, StageKind::flying);
    EXPECT_TRUE(state.bottlePose()) << "the sinking bottle is still drawn";
    EXPECT_LT(kit::length(translationOf(*state.bottlePose())), floating - 0.015f);
    ASSERT_EQ(state.drawCount(), 1u);
    EXPECT_EQ(state.instances()[0].look.x, 1) << "full glow in flight";
    EXPECT_EQ(state.lightCount(), 9u) << "after 45% of the flight: the flight glow and eight trail dots";

    while (!presented && frames < 200) {
        step();
    }
    ASSERT_EQ(presented, id);
    EXPECT_NEAR(frames * 0.25f, KeepsakeArrival::totalSeconds, 0.25f);
    EXPECT_TRUE(state.presented()->contains(id));
    ASSERT_EQ(state.drawCount(), 1u);
    EXPECT_NEAR(scaleOf(state.instances()[0]), 0.032f, 1e-6f) << "in its slot at full size";
    EXPECT_GT(state.instances()[0].look.x, 0) << "the landing glow";
    EXPECT_EQ(state.lightCount(), 2u) << "the landing ring and glow";

    DazirKeepsakeFrameState other;
    other.sharePresented(state.presented()); // a renderer of the same world
    other.update(scene, &layout);
    settle(other, *gpu);
    EXPECT_FALSE(other.advance(0.25, false, *gpu));
    other.prepare(u, 0, *gpu);
    EXPECT_FALSE(other.bottlePose()) << "already presented elsewhere: no arrival here";
    ASSERT_EQ(other.drawCount(), 1u);
    EXPECT_NEAR(scaleOf(other.instances()[0]), 0.032f, 1e-6f);
}

// While a keepsake is still being made the bottle waits offshore: it wanders at most 0.0025 along each of
// two tangent axes round the offshore point, turns with the water time and glows softly.
TEST(DazirKeepsakePreparation, AWaitingBottleWandersRoundTheOffshorePoint)
{
    const auto gpu = resources();
    const DazirKeepsakeLayout layout = poleCove();
    DazirKeepsakeFrameState state;
    state.update(KeepsakeScene{{item(kit::UUID::random(), 0, Phase::drifting())}}, &layout);
    state.advance(0, false, *gpu);
    ASSERT_EQ(state.arrival().stage.kind, StageKind::waiting);
    std::vector<Float3> headings;
    for (const float waterTime : {0.0f, 7.0f, 15.0f}) {
        state.prepare(looking({1.3f, 0.1f, 0}, {1, 0, 0}, waterTime), 360, *gpu);
        ASSERT_TRUE(state.bottlePose()) << waterTime;
        const Float3 at = kit::normalize(translationOf(*state.bottlePose()));
        EXPECT_LE(kit::length(at - layout.offshore()), 0.0025f * std::sqrt(2.0f) + 1e-5f) << waterTime;
        const auto& forward = state.bottlePose()->columns[1];
        headings.push_back(kit::normalize(Float3{forward[0], forward[1], forward[2]}));
        EXPECT_EQ(state.drawCount(), 0u);
        ASSERT_EQ(state.lightCount(), 1u) << "the waiting glow";
        EXPECT_NEAR(state.lights()[0].color.x, 0.36f + 0.12f * std::sin(1.4f * waterTime), 1e-5f);
    }
    EXPECT_LT(kit::dot(headings[0], headings[2]), 0.99f) << "it turns with the water";
}

// The bottle is the catalog's asset with the pipeline of each catalog pass, its nearer detail level close
// up, the pass mode in its record; the lights go in one instanced draw of the whole fixed list.
TEST(DazirKeepsakePreparation, TheBottleAndTheLightsEncodeAsTheirPassesNeed)
{
    const auto gpu = resources();
    const DazirKeepsakeLayout layout = poleCove();
    DazirKeepsakeFrameState state;
    state.update(KeepsakeScene{{item(kit::UUID::random(), 0, Phase::arriving("/k/b.glb"))}}, &layout);
    settle(state, *gpu);
    state.prepare(overTheCove(), 0, *gpu);
    ASSERT_TRUE(state.bottlePose());
    const Float3 bottle = translationOf(*state.bottlePose());
    const DazirCatalogGPU& catalog = *gpu->catalog();
    const CatalogAsset& asset = gpu->bottle();
    struct Row {
        DazirCatalogGPU::Pass pass;
        const kit::RenderPipelineState* pipeline;
        float mode;
    };
    for (const Row row :
         {Row{DazirCatalogGPU::Pass::surface, catalog.surfacePipeline.get(), 0},
          Row{DazirCatalogGPU::Pass::transparent, catalog.transparentPipeline.get(), 1},
          Row{DazirCatalogGPU::Pass::underwater, catalog.underwaterPipeline.get(), 0},
          Row{DazirCatalogGPU::Pass::underwaterGlass, catalog.underwaterGlassPipeline.get(), 1},
          Row{DazirCatalogGPU::Pass::shadow, catalog.shadowPipeline.get(), 0}}) {
        for (const float distance : {0.5f, 1.0f}) {
            const DazirUniforms u = looking(bottle + kit::normalize(bottle) * distance, bottle);
            const auto recorded = record(
                [&](kit::RenderCommandEncoder& encoder) { state.drawBottle(encoder, row.pass, *gpu, u, 3); });
            ASSERT_EQ(recorded.calls.size(), 1u);
            const std::size_t level = distance < 0.9f ? 0 : 1;
            EXPECT_EQ(recorded.calls[0].pipeline, row.pipeline->label());
            EXPECT_EQ(recorded.calls[0].first, static_cast<std::uint32_t>(asset.lods[level].indexOffset))
                << distance;
            EXPECT_EQ(recorded.calls[0].count, static_cast<std::uint32_t>(asset.lods[level].indexCount));
            EXPECT_EQ(recorded.calls[0].motion, (kit::Float4{3, 0, 1, row.mode}));
            EXPECT_EQ(recorded.calls[0].vertices, catalog.vertexBuffer.get());
        }
    }
    const DazirUniforms u = overTheCove();
    const auto lights =
        record([&](kit::RenderCommandEncoder& encoder) { state.drawLights(encoder, *gpu, u); });
    ASSERT_EQ(lights.calls.size(), 1u);
    EXPECT_EQ(lights.calls[0].pipeline, "Keepsake keepsakeLightVertex");
    EXPECT_FALSE(lights.calls[0].indexed);
    EXPECT_EQ(lights.calls[0].count, 6u);
    EXPECT_EQ(lights.calls[0].instances, state.lightCount());
    EXPECT_EQ(lights.calls[0].instanceBytes, 80u * 48u) << "the fixed list, the count decides";
}

// A light is kept only with a size, some colour and room in the list of eighty.
TEST(DazirKeepsakePreparation, LightsNeedSizeColourAndRoom)
{
    DazirKeepsakeFrameState state;
    const kit::Float4 axis{0, 1, 0, 0};
    struct Row {
        kit::Float4 centre;
        kit::Float4 colour;
        bool kept;
    };
    for (const Row row :
         {Row{{0, 1, 0, 0}, {1, 1, 1, 0}, false}, Row{{0, 1, 0, 0.01f}, {0.001f, 0, 0, 0}, false},
          Row{{0, 1, 0, 0.01f}, {0, 0, 0.0011f, 0}, true}}) {
        EXPECT_EQ(state.addLight(row.centre, axis, row.colour), row.kept);
    }
    while (state.lightCount() < DazirKeepsakeFrameState::lightCapacity) {
        ASSERT_TRUE(state.addLight({0, 1, 0, 0.01f}, axis, {1, 1, 1, 0}));
    }
    EXPECT_FALSE(state.addLight({0, 1, 0, 0.01f}, axis, {1, 1, 1, 0})) << "the eighty-first is dropped";
    EXPECT_EQ(state.lights().size(), 80u);
}

// A cove of its own: the landing at `landing`, one slot per given direction with reach 0.02 at `base`.
DazirKeepsakeLayout coveAt(Float3 landing, const std::vector<Float3>& slots, float base = 1.01f)
{
    DazirKeepsakeLayout::Table table;
    table.cove = {landing.x, landing.y, landing.z};
    table.offshore = table.cove;
    table.bend = table.cove;
    table.landing = table.cove;
    for (const Float3 n : slots) {
        table.slots.push_back({n.x, n.y, n.z, base, 0.02f, 0});
    }
    const auto layout = DazirKeepsakeLayout::make(table);
    EXPECT_TRUE(layout);
    return *layout;
}

// The direction `angle` radians from the unit vector `from`, turned towards `towards`.
Float3 turned(Float3 from, Float3 towards, float angle)
{
    const Float3 side = kit::normalize(towards - from * kit::dot(towards, from));
    return from * std::cos(angle) + side * std::sin(angle);
}

// A camera at or under the sea sees as far as from 1.0001: the horizon angle stays acos(0.9999) + 0.12 (about
// 0.1341 rad) there, never shrinking to 0.12 when the camera's distance drops below 1; a little higher up it
// widens.
TEST(DazirKeepsakePreparation, ACameraAtOrInsideTheSeaSurfaceKeepsTheNearHorizon)
{
    const Float3 camera{0, 1, 0};
    const Float3 east{1, 0, 0};
    const Float3 within = turned(camera, east, 0.128f); // inside 0.1341, outside 0.12
    const Float3 beyond = turned(camera, east, 0.142f); // outside 0.1341, inside 0.16
    const DazirKeepsakeLayout layout = coveAt(camera, {within, beyond});
    const auto gpu = resources(layout);
    DazirKeepsakeFrameState state;
    state.update(KeepsakeScene{{item(kit::UUID::random(), 0, Phase::placed("/k/near.glb")),
                                item(kit::UUID::random(), 1, Phase::placed("/k/far.glb"))}},
                 &layout);
    settle(state, *gpu);
    const Float3 between = turned(camera, east, 0.135f) * 1.02f;
    struct Row {
        float radius;
        bool beyondDrawn;
    };
    for (const Row row : {Row{0.999f, false}, Row{1.0f, false}, Row{1.00005f, false}, Row{1.0001f, false},
                          Row{1.0008f, true}}) {
        state.prepare(looking(camera * row.radius, between), 360, *gpu);
        ASSERT_EQ(state.drawCount(), row.beyondDrawn ? 2u : 1u) << "camera at " << row.radius;
        const Float3 first = kit::normalize(translationOf(state.instances()[0].model));
        EXPECT_NEAR(kit::length(first - within), 0, 1e-5f) << "camera at " << row.radius;
    }
}

// The ground under a flight path, at the thirteen points of the path the lift is worked out from.
std::vector<float> groundUnder(Float3 landing, Float3 slot)
{
    std::vector<float> heights;
    for (int i = 2; i <= 14; ++i) {
        const float t = static_cast<float>(i) / 16;
        heights.push_back(DazirGeometry::terrainHeight(kit::normalize((1 - t) * landing + t * slot)));
    }
    return heights;
}

constexpr float pi = 3.14159265f;

// A slot's base: just above its ground, or just above the sea.
float baseAt(Float3 slot)
{
    return 1 + std::max(DazirGeometry::terrainHeight(slot), 0.0f) + 0.002f;
}

// The flight's lift when the ground under it stays below the sea.
float flatLift(float base)
{
    float lift = 0.035f;
    for (int i = 2; i <= 14; ++i) {
        const float t = static_cast<float>(i) / 16;
        lift = std::max(lift, (1.04f - (base * t + 1.012f * (1 - t))) / std::sin(pi * t));
    }
    return std::min(lift, 0.25f);
}

// The flight's height over the planet's centre at t along it, for a lift.
float arcAt(float t, float base, float lift)
{
    return 1.012f * (1 - t) + base * t + lift * std::sin(pi * t);
}

// The first short path (landing, slot) of a coarse grid over the planet whose ground stays under the sea
// all along (`overLand` false), or rises where the arc of a flat sea would come within 0.04 of it
// (`overLand` true).
std::optional<std::pair<Float3, Float3>> flightPath(bool overLand)
{
    for (int lat = -60; lat <= 60; lat += 5) {
        for (int lon = 0; lon < 360; lon += 5) {
            const float a = static_cast<float>(lat) * 0.0174533f;
            const float b = static_cast<float>(lon) * 0.0174533f;
            const Float3 landing{std::cos(a) * std::cos(b), std::sin(a), std::cos(a) * std::sin(b)};
            const Float3 slot = turned(landing, {-std::sin(b), 0, std::cos(b)}, 0.06f);
            const auto heights = groundUnder(landing, slot);
            const float base = baseAt(slot);
            bool flat = true;
            bool lower = false; // the flat sea's arc would come too near the ground
            bool low = true;    // and an arc under the 0.25 cap can clear it
            for (std::size_t i = 0; i < heights.size(); ++i) {
                const float t = static_cast<float>(i + 2) / 16;
                flat = flat && heights[i] < 0;
                lower = lower || arcAt(t, base, flatLift(base)) < 1.04f + heights[i] - 0.002f;
                low = low && arcAt(t, base, 0.24f) > 1.04f + heights[i];
            }
            if (overLand ? lower && low : flat) {
                return std::pair{landing, slot};
            }
        }
    }
    return std::nullopt;
}

// A keepsake flying from the landing to its slot arcs above the ground by its lift: over a flat sea the lift
// is max(0.035, the largest (1.04 − (base t + 1.012 (1 − t))) / sin(π t)); over land that would come too
// near the ground the arc rises to clear it by 0.04 at every sampled point.
TEST(DazirKeepsakePreparation, AFlightArcsClearOfTheGroundUnderIt)
{
    for (const bool overLand : {false, true}) {
        SCOPED_TRACE(overLand ? "over land" : "over a flat sea");
        const auto path = flightPath(overLand);
        ASSERT_TRUE(path) << "the planet has such a place";
        const auto [landing, toward] = *path;
        const float base = baseAt(toward);
        const DazirKeepsakeLayout layout = coveAt(landing, {toward}, base);
        const auto gpu = resources(layout);
        DazirKeepsakeFrameState state;
        state.update(KeepsakeScene{{item(kit::UUID::random(), 0, Phase::arriving("/k/flying.glb"))}},
                     &layout);
        settle(state, *gpu);
        const DazirUniforms u = looking(landing * 1.3f, landing);
        state.prepare(u, 0, *gpu);
        ASSERT_TRUE(state.inView());
        for (int frame = 0; frame < 200 && (state.arrival().stage.kind != StageKind::flying ||
                                            state.arrival().stage.progress < 0.3f);
             ++frame) {
            state.advance(0.25, false, *gpu);
            state.prepare(u, 0, *gpu);
        }
        ASSERT_EQ(state.arrival().stage.kind, StageKind::flying);
        ASSERT_EQ(state.drawCount(), 1u);
        const float q = state.arrival().stage.progress;
        const float e = q * q * (3 - 2 * q);
        const float rho = kit::length(translationOf(state.instances()[0].model));
        const float lift = (rho - 1.012f * (1 - e) - base * e) / std::sin(pi * e);
        if (!overLand) {
            EXPECT_NEAR(lift, flatLift(base), 1e-3f);
            continue;
        }
        EXPECT_GT(lift, flatLift(base));
        const auto heights = groundUnder(landing, layout.slots()[0].normal);
        for (std::size_t i = 0; i < heights.size(); ++i) {
            const float t = static_cast<float>(i + 2) / 16;
            EXPECT_GE(arcAt(t, base, lift), 1.04f + std::max(heights[i], 0.0f) - 1e-4f) << "at t = " << t;
        }
    }
}

} // namespace
