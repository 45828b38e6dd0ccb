// The growth flora per renderer: placement of plants and butterflies from the presentation, the frame
// state's advancing and re-placing, and its culled, levelled and batched draws through a recording encoder.
#include "../HeadlessGpu.hpp"
#include "EchoFixtures.hpp"
#include "GrowthFixtures.hpp"

#include "kit/gpu/RenderPipelineState.hpp"
#include "tessavin/world/WorldGrowth.hpp"
#include "velmora/world/growth/DazirGrowthFrameState.hpp"
#include "velmora/world/growth/DazirGrowthGPU.hpp"
#include "velmora/world/growth/DazirGrowthPlacement.hpp"
#include "velmora/world/core/DazirMatrix.hpp"
#include "velmora/world/frame/DazirRenderer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include "TestPaths.hpp"

namespace {

using namespace velmora;
using kit::Float3;
using testing_support::GrowthFiles;
using testing_support::record;
using Presentation = tessavin::WorldGrowthPresentation;
using Kind = DazirGrowthPlacement::Kind;

// Writes the fixture's files to a fresh folder and loads them through the real loader, so these
// tests work on the same derived data (layout, meshes, radii, butterflies) as a renderer does.
std::shared_ptr<DazirGrowthGPU> loaded(const GrowthFiles& files)
{
    // Tests run side by side in processes of their own: each writes under its own name.
    static int made = 0;
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // The counter separates several loads within one test, the test's name separates the tests.
    const auto folder =
        std::filesystem::path(SORELLE_TEST_OUTPUT) / "growth-files" / (test + "-" + std::to_string(++made));
    // Clears what an earlier run left, so that stale files cannot be loaded with the new ones.
    std::filesystem::remove_all(folder);
    files.write(folder);
    // Built once per process and shared by all loads here.
    static const auto catalog = testing_support::echoCatalog(*headlessDevice());
    return std::make_shared<DazirGrowthGPU>(*headlessDevice(), *catalog,
                                            testing_support::folderResources(folder));
}

// Placement over a loaded part, as the frame state calls it.
std::vector<DazirGrowthInstance> place(const DazirGrowthGPU& gpu, const Presentation& presentation,
                                       float time)
{
    // One kind per manifest species, in manifest order, so the list has the same indices as
    // unitRadius.
    std::vector<Kind> kinds;
    for (const auto& species : gpu.manifest.species) {
        kinds.push_back(DazirGrowthPlacement::kind(species.kind));
    }
    // Storage and output are new for each call, so no result depends on an earlier placement.
    DazirGrowthPlacement::Storage storage;
    std::vector<DazirGrowthInstance> out;
    DazirGrowthPlacement::instances({&gpu.layout, gpu.speciesMesh, kinds, gpu.unitRadius, gpu.butterflies},
                                    presentation, time, storage, out);
    return out;
}

// A presentation of finished patches alone: the slots before `patches` stand complete and none is
// growing.
Presentation finished(int patches)
{
    Presentation p;
    p.started = true;
    p.permanent = patches;
    return p;
}

// A round growing in `slot`, with all slots before it finished. growing(1, 0.9) therefore also
// places slot 0 at full size, which the counts in the tests below include.
Presentation growing(int slot, double growth, double butterflies = 0)
{
    Presentation p;
    p.started = true;
    p.permanent = slot;
    p.slot = slot;
    p.growth = growth;
    p.butterflies = butterflies;
    p.roundID = kit::UUID();
    return p;
}

// The first three components of a column: columns 0 to 2 are the scaled axes, whose lengths give
// the size, and column 3 is the position.
Float3 column(const kit::Float4x4& m, int c)
{
    return {m.columns[c][0], m.columns[c][1], m.columns[c][2]};
}

// The smallest progress whose trees' stage reaches `g` (as a float).
double progressForTrees(float g)
{
    // Bisection that relies on the trees' stage never falling as progress rises. `high` is either
    // the starting 1 or a value that passed the comparison, so returning it, and not `low`, keeps
    // the result on the side that reaches `g`.
    double low = 0, high = 1;
    // Far more halvings than a double can resolve here; once the two ends are neighbours the
    // further rounds change nothing.
    for (int i = 0; i < 200; ++i) {
        const double mid = (low + high) / 2;
        (static_cast<float>(tessavin::WorldGrowth::stage(mid).trees) >= g ? high : low) = mid;
    }
    return high;
}

// Checks each item of a finished patch against its layout entry: equal height and width, its
// place, its motion and its bounding sphere.
TEST(DazirGrowthPlacementTest, AFinishedPatchStandsAtFullHeight)
{
    const auto gpu = loaded(GrowthFiles());
    const auto out = place(*gpu, finished(1), 2.0f);
    ASSERT_EQ(out.size(), 2u); // slot 0: the oak, then the daisy
    const auto& items = gpu->layout.slots[0].items;
    for (std::size_t j = 0; j < 2; ++j) {
        SCOPED_TRACE(j);
        const auto& item = items[j];
        EXPECT_EQ(out[j].mesh, gpu->speciesMesh[static_cast<std::size_t>(item.species)]);
        EXPECT_NEAR(kit::length(column(out[j].model, 2)), item.height, 1e-6f);
        EXPECT_NEAR(kit::length(column(out[j].model, 0)), item.height, 1e-6f) << "m = 1";
        EXPECT_EQ(column(out[j].model, 3), item.base);
        // Each item's clock runs 1.7 ahead of the one before it, so neighbours do not sway in
        // step: here 2.0 for the oak and 3.7 for the daisy.
        EXPECT_FLOAT_EQ(out[j].motion.x, 2.0f + 1.7f * static_cast<float>(j));
        EXPECT_FLOAT_EQ(out[j].motion.z, j == 0 ? 1.0f : 0.0f) << "a tree sways; a bloomed flower rests";
        // The sphere sits halfway up the plant along its own up, not at the foot.
        EXPECT_LT(kit::length(out[j].center - (item.base + item.up * (item.height / 2))), 1e-6f);
        // The fixture's box runs from (−1, −1, 0) to (1, 1, 2), so half its diagonal is √3, which
        // the plant's height then scales.
        EXPECT_FLOAT_EQ(out[j].radius, item.height * std::sqrt(3.0f));
    }
}

// A tree at stage g has the height g and the width g · (0.75 + 0.25 g), both times its full
// height. At 0.5 the width is 0.5 · 0.875 = 0.4375, so the tree is slimmer than its final shape
// until g reaches 1. Below 0.004 it is left out altogether.
TEST(DazirGrowthPlacementTest, ATreeGrowsInHeightFirstAndAppearsFromFourThousandths)
{
    struct Row {
        const char* name;
        float g;
        bool placed;
        float along; // the z column's length over the full height
        float across;
    };
    const std::vector<Row> rows = {
        {"g 0.0039", 0.0039f, false, 0, 0},
        {"g 0.004", 0.004f, true, 0.004f, 0.004f * (0.75f + 0.25f * 0.004f)},
        {"g 0.5", 0.5f, true, 0.5f, 0.4375f},
    };
    GrowthFiles files;
    // With the daisy gone, a placed oak is sure to be the first instance, which the checks below
    // index.
    files.table.zones[0].slots[0].items.resize(1); // the oak alone
    const auto gpu = loaded(files);
    const float height = gpu->layout.slots[0].items[0].height;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows on either side of the threshold need the progress searched for, as 0.0039 and
        // 0.004 lie so close together. Progress 0.47 is expected to give exactly half. Comparing
        // with 0.5f is exact, since a float holds one half without rounding.
        const double progress = row.g == 0.5f ? 0.47 : progressForTrees(row.g);
        const auto out = place(*gpu, growing(0, progress), 0);
        const auto trees = std::count_if(out.begin(), out.end(), [](const auto& i) { return i.mesh == 0; });
        // Must stop the test on a mismatch, because the checks below read the first instance and
        // there may be none.
        ASSERT_EQ(trees, row.placed ? 1 : 0);
        if (row.placed) {
            EXPECT_NEAR(kit::length(column(out[0].model, 2)), row.along * height, 1e-6f * height);
            EXPECT_NEAR(kit::length(column(out[0].model, 0)), row.across * height, 1e-5f * height);
            EXPECT_NEAR(kit::length(column(out[0].model, 1)), row.across * height, 1e-5f * height);
        }
    }
}

// Compares the turned axes with those of heading 0 for three directions of up. Both must stay in
// the ground plane and square to each other.
TEST(DazirGrowthPlacementTest, FrameTurnsTheGroundAxesByTheHeading)
{
    for (const Float3 up : {Float3{0, 0, 1}, Float3{0, 1, 0}, kit::normalize(Float3{0.3f, -0.97f, 0.1f})}) {
        const auto [a0, b0] = DazirGrowthPlacement::frame(up, 0);
        const auto [a, b] = DazirGrowthPlacement::frame(up, 0.8f);
        EXPECT_NEAR(kit::dot(a, up), 0, 1e-6f);
        EXPECT_NEAR(kit::dot(b, up), 0, 1e-6f);
        EXPECT_NEAR(kit::dot(a, b), 0, 1e-6f);
        // Together the two dot products fix the sense of the turn: a = a0 · cos h − b0 · sin h. At
        // heading 0.8 that is about 0.697 and −0.717, so the first axis turns towards minus b0.
        // The cosine alone would accept either sense.
        EXPECT_NEAR(kit::dot(a, a0), std::cos(0.8f), 1e-5f);
        EXPECT_NEAR(kit::dot(a, b0), -std::sin(0.8f), 1e-5f);
        // The product is near 1 for a right-handed frame and near −1 for a mirrored one, which the
        // checks above would let through.
        EXPECT_GT(kit::dot(kit::cross(a, b), up), 0.99f) << "right-handed about up";
    }
}

// Rebuilds the perches from their formula and measures how far the butterfly is from them at
// chosen times. The rows show a rest on perch 0 at the start, a later one on perch 1, and a second
// butterfly already in flight at time 0, so the two do not move together.
TEST(DazirGrowthPlacementTest, ButterfliesRestThenHopBetweenPerches)
{
    const std::vector<Float3> perches = {kit::normalize(Float3{0, 0, 1}),
                                         kit::normalize(Float3{0.02f, 0, 1})};
    // Perch k of butterfly i: its point moved 0.0045 in its tangent plane.
    const auto perch = [&](int i, int k) {
        // Perch numbers keep counting up while the points repeat, so with two points the even
        // numbers share the first one and the odd numbers the second.
        const Float3 p = perches[static_cast<std::size_t>(k % 2)];
        const auto [t, b] = DazirGrowthPlacement::frame(kit::normalize(p), 0);
        // The angle depends on both the perch number and the butterfly, so a return to the same
        // point lands elsewhere around it, and two butterflies do not share a spot. Perch 1 of
        // butterfly 0 lies at 2.1 radians, perch 1 of butterfly 1 at 4.7.
        const float alpha = 2.1f * static_cast<float>(k) + 2.6f * static_cast<float>(i);
        return p + (t * std::cos(alpha) + b * std::sin(alpha)) * 0.0045f;
    };
    struct Row {
        const char* name;
        int index;
        float time;
        int perch; // resting there; -1: in flight
    };
    const std::vector<Row> rows = {
        {"butterfly 0 at T 0", 0, 0, 0},          {"butterfly 0 at T 1.35", 0, 1.35f, 0},
        {"butterfly 0 at T 6.225", 0, 6.225f, 1}, {"butterfly 0 at T 8.85", 0, 8.85f, 1},
        {"butterfly 1 at T 0", 1, 0, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // After the perches come the mesh 5, the unit radius 2, the arrival 1 (fully there) and
        // the time.
        const auto b = DazirGrowthPlacement::butterfly(row.index, perches, 5, 2, 1, row.time);
        // Resting, only the small hover lifts it off its perch.
        const float rest =
            0.0035f + 0.0012f * std::sin(3.7f * row.time + 1.9f * static_cast<float>(row.index));
        // The hover swings between 0.0023 and 0.0047; for butterfly 0 at time 0 the sine is 0,
        // which leaves 0.0035.
        if (row.perch >= 0) {
            EXPECT_NEAR(kit::length(b.center - perch(row.index, row.perch)), rest, 1e-4f);
        } else {
            // Flight is told by distance: farther from both perches than the hover alone could
            // lift it, by more than 0.001.
            EXPECT_GT(kit::length(b.center - perch(row.index, 0)), rest + 1e-3f) << "in flight";
            EXPECT_GT(kit::length(b.center - perch(row.index, 1)), rest + 1e-3f) << "in flight";
        }
        // The unit radius times the butterfly's size: 2 · 0.0095 = 0.019.
        EXPECT_FLOAT_EQ(b.radius, 2 * 0.0095f);
        // Each butterfly's clock is 0.37 ahead of the one before it, so butterfly 1 at time 0
        // already stands at 0.37.
        EXPECT_FLOAT_EQ(b.motion.x, row.time + 0.37f * static_cast<float>(row.index));
        EXPECT_EQ(b.mesh, 5);
    }
    // One perch: every hop stays between two jittered places around it.
    const std::vector<Float3> single = {kit::normalize(Float3{0.1f, 0.2f, 1})};
    // The bound adds up the parts of the path: the jitter 0.0045, the steady lift 0.0035, a
    // further 0.006 for the hop and the hover's swing 0.0012, in all 0.0152 before the tolerance.
    // Sampling 40 units of time covers rests as well as hops.
    for (float t = 0; t < 40; t += 0.7f) {
        const auto b = DazirGrowthPlacement::butterfly(0, single, 5, 1, 1, t);
        EXPECT_LT(kit::length(b.center - single[0]), 0.0045f + 0.0035f + 0.006f + 0.0012f + 1e-4f);
    }
    // Arriving: a speck, 0.03 above its path.
    const auto speck = DazirGrowthPlacement::butterfly(0, perches, 5, 1, 0, 0);
    // An arrival of 0 still leaves a thousandth of the full size, so the matrix does not collapse
    // to zero scale.
    EXPECT_FLOAT_EQ(kit::length(column(speck.model, 2)), 0.0095f * 0.001f);
    EXPECT_GT(kit::length(speck.center - perches[0]), 0.03f);
}

// Places a round growing in slot 1 and counts the instances that use the butterfly mesh. The
// fixture has a single butterfly species, so two butterflies share mesh 2.
TEST(DazirGrowthPlacementTest, ButterfliesComeOnlyWithTheirSlotAndStage)
{
    GrowthFiles files;
    const auto gpu = loaded(files);
    struct Row {
        const char* name;
        Presentation presentation;
        int butterflies;
    };
    // Any arrival above 0 brings butterflies, and the round's progress sets how many: one at 0.5,
    // two at 0.8, though the arrival in the second case is only half. Slot 2 does not exist in a
    // table of two slots, so a round there has none.
    const std::vector<Row> rows = {
        {"none yet", growing(1, 0.9, 0), 0},
        {"one at progress 0.5", growing(1, 0.5, 1), 1},
        {"two at progress 0.8", growing(1, 0.8, 0.5), 2},
        {"slot beyond the table", growing(2, 0.9, 1), 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto out = place(*gpu, row.presentation, 3);
        std::vector<int> meshes;
        for (const auto& i : out) {
            if (i.mesh == 2) {
                meshes.push_back(i.mesh);
            }
        }
        EXPECT_EQ(static_cast<int>(meshes.size()), row.butterflies);
    }
    // Without butterfly species, none fly.
    files.manifest.species[2].kind = "moth";
    const auto without = loaded(files);
    // Two items of the finished slot 0 and one of slot 1 remain, although the presentation asks
    // for butterflies.
    EXPECT_EQ(place(*without, growing(1, 0.9, 1), 3).size(), 2u + 1u);
}

// The numbers of a presentation may run past the table. Placement must stop at the last slot and
// neither wrap round nor read beyond it.
TEST(DazirGrowthPlacementTest, MorePatchesThanSlotsFillEverySlotAndNothingMore)
{
    const auto gpu = loaded(GrowthFiles());
    // Five finished patches over two slots, and a round growing in slot 5.
    auto presentation = growing(5, 0.9, 1);
    const auto out = place(*gpu, presentation, 0);
    ASSERT_EQ(out.size(), 3u) << "both slots' items; no plants or butterflies for slot 5";
    // Equal to the same patches with no round at all, so the round in slot 5 leaves no trace in
    // the instances.
    EXPECT_EQ(place(*gpu, finished(5), 0), out);
}

// Uniforms of a camera at `eye` looking at `at`.
DazirUniforms lookingFrom(Float3 eye, Float3 at, Float3 up)
{
    // Starts from zeros, so the fields not set below have a known value.
    DazirUniforms u{};
    u.model = kit::Float4x4::identity();
    // The projection is the left factor: a point is first taken into the camera's view and then
    // projected.
    u.viewProjection = DazirMatrix::multiply(DazirRenderer::projection(0.785f, 480, 300),
                                             DazirRenderer::lookAt(eye, at, up));
    u.camera = {eye, 1};
    return u;
}

// Shared setup for drawing through a recording encoder. A state must be given its scene and
// advanced before it draws, since advance() carries the scene into the presentation that the
// plants are placed from.
class GrowthDraw : public ::testing::Test {
  protected:
    // One oak of radius 0.01 at the north pole.
    static GrowthFiles oneOak()
    {
        // The height is 0.01 / √3 because the fixture's oak has the unit radius √3; their product
        // gives the round radius 0.01, and so easy ratios of radius to distance.
        GrowthFiles files;
        files.table.zones = {
            {"pole", {{0, "grove", {GrowthFiles::item(0, {0, 0, 1}, 0.01f / std::sqrt(3.0f))}}}}};
        return files;
    }
    // Sets the scene first and then advances once, which leaves the state ready for a draw.
    static DazirGrowthFrameState withScene(int finishedPatches)
    {
        DazirGrowthFrameState state;
        state.scene = tessavin::WorldGrowthScene(finishedPatches, std::nullopt);
        state.advance(0.016f, false);
        return state;
    }
};

// The level follows the ratio of radius to distance: 0.01 / 0.2 = 0.05 draws the fine level and
// 0.01 / 0.5 = 0.02 the coarse one, while a shadow takes the coarse level even from near. Beyond
// the horizon a plant is dropped at a distance of 0.5 but kept at 0.3, where the ratio of about
// 0.033 still draws the fine level.
TEST_F(GrowthDraw, PlantsBehindThePlanetAndFarOnesLoseDetail)
{
    const auto gpu = loaded(oneOak());
    const Float3 centre{0, 0, 1.005f};
    const Float3 underneath = kit::normalize(Float3{1, 0, -0.5f}); // dot with up: −0.447
    struct Row {
        const char* name;
        DazirGrowthFrameState::Pass pass;
        Float3 eye;
        int drawn;
        std::uint32_t first; // index offset of the level drawn
    };
    using Pass = DazirGrowthFrameState::Pass;
    const std::vector<Row> rows = {
        {"near, ratio 0.05", Pass::surface, centre + Float3{0.2f, 0, 0}, 1, 0},
        {"far, ratio 0.02", Pass::surface, centre + Float3{0.5f, 0, 0}, 1, 3},
        {"shadow, near", Pass::shadow, centre + Float3{0.2f, 0, 0}, 1, 3},
        {"0.3 away beyond the horizon", Pass::surface, centre + underneath * 0.3f, 1, 0},
        {"0.5 away beyond the horizon", Pass::surface, centre + underneath * 0.5f, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new state for each row, so neither placed plants nor counts carry over from the row
        // before.
        auto state = withScene(1);
        // The eyes and the target all lie in the plane y = 0, so the y axis is never parallel to
        // the view and serves each row as up.
        const DazirUniforms u = lookingFrom(row.eye, centre, {0, 1, 0});
        const auto recorded = record([&](auto& e) { state.draw(e, row.pass, *gpu, u, 1.0f); });
        ASSERT_EQ(static_cast<int>(recorded.calls.size()), row.drawn);
        if (row.drawn > 0) {
            // The index offset tells the level: the oak's fine triangle starts at index 0 and its
            // coarse one at 3.
            EXPECT_EQ(recorded.calls[0].first, row.first);
            EXPECT_EQ(recorded.calls[0].pipeline,
                      (row.pass == Pass::surface ? gpu->surfacePipeline : gpu->shadowPipeline)->label());
            EXPECT_EQ(recorded.culls, std::vector{kit::RenderCommandEncoder::CullMode::none});
        }
        if (row.pass == Pass::surface) {
            // The pair holds the plants drawn and the plants placed, so a culled plant reads as 0
            // of 1.
            EXPECT_EQ(state.lastDrawn(), (DazirGrowthFrameState::Drawn{row.drawn, 1}));
        }
    }
}

// Draws are grouped by a key that rises with the species and then the level, two keys to a
// species: the oak's coarse level is 1 and the daisy's 3. The oak stands last in the table, so its
// coming first shows that the keys set the order and not the slots. A group larger than 51 is
// split: 120 daisies become 51 + 51 + 18.
TEST_F(GrowthDraw, GroupsGoInKeyOrderInChunksOfFiftyOne)
{
    GrowthFiles files;
    files.table.zones[0].slots.clear();
    for (int k = 0; k < 120; ++k) {
        // The steps are tiny, at most 0.0119 in all, so the daisies stay side by side in view and
        // their bases stay within the table's length limits.
        const double x = 0.0001 * k;
        files.table.zones[0].slots.push_back({0, "grove", {GrowthFiles::item(1, {x, 0, 1})}});
    }
    files.table.zones[0].slots.push_back({0, "grove", {GrowthFiles::item(0, {0, 0, 1})}});
    const auto gpu = loaded(files);
    // 120 daisy slots and the oak's slot, all finished.
    auto state = withScene(121);
    // From two units away all the plants fall to their coarse level, which leaves just one group
    // per species.
    const DazirUniforms u = lookingFrom({0, 0, 3}, {0, 0, 1}, {0, 1, 0});
    const auto recorded =
        record([&](auto& e) { state.draw(e, DazirGrowthFrameState::Pass::surface, *gpu, u, 0); });
    ASSERT_EQ(recorded.calls.size(), 4u);
    EXPECT_EQ(recorded.calls[0].first, 3u) << "the oak's coarse level: key 1";
    EXPECT_EQ(recorded.calls[0].instances, 1u);
    for (std::size_t c = 1; c < 4; ++c) {
        EXPECT_EQ(recorded.calls[c].first, 9u) << "the daisies' coarse level: key 3";
        EXPECT_EQ(recorded.calls[c].instances, (std::array<std::uint32_t, 3>{51, 51, 18})[c - 1]);
    }
    EXPECT_EQ(state.lastDrawn(), (DazirGrowthFrameState::Drawn{121, 121}));
}

// Follows one state through several draws. The frame time decides whether a surface pass may keep
// the plants it has, while a shadow pass does not keep them.
TEST_F(GrowthDraw, SceneDrawsReuseTheirPlacementAndShadowDrawsPlaceAgain)
{
    const auto gpu = loaded(GrowthFiles());
    // Made by hand and not with withScene(), since the first case needs a state without a scene.
    DazirGrowthFrameState state;
    const DazirUniforms u = lookingFrom({0, 0, 3}, {0, 0, 1}, {0, 1, 0});
    // No scene: nothing drawn, nothing counted.
    EXPECT_TRUE(record([&](auto& e) {
                    state.draw(e, DazirGrowthFrameState::Pass::surface, *gpu, u, 0);
                }).calls.empty());
    EXPECT_EQ(state.lastDrawn(), (DazirGrowthFrameState::Drawn{0, 0}));

    state.scene = tessavin::WorldGrowthScene(1, std::nullopt);
    state.advance(0.016f, false);
    (void)record([&](auto& e) { state.draw(e, DazirGrowthFrameState::Pass::surface, *gpu, u, 5); });
    // Slot 0 of the fixture: an oak and a daisy.
    ASSERT_EQ(state.instances().size(), 2u);
    // The scene now has a patch more, which would make three plants; the next draw passes the same
    // time 5 on purpose.
    state.scene = tessavin::WorldGrowthScene(2, std::nullopt);
    state.advance(0.016f, false);
    (void)record([&](auto& e) { state.draw(e, DazirGrowthFrameState::Pass::surface, *gpu, u, 5); });
    EXPECT_EQ(state.instances().size(), 2u) << "the same frame time keeps the placed plants";
    (void)record([&](auto& e) { state.draw(e, DazirGrowthFrameState::Pass::shadow, *gpu, u, 5); });
    EXPECT_EQ(state.instances().size(), 3u) << "a shadow pass always places";

    // Nothing placed: the scene pass counts (0, 0) and binds nothing.
    state.scene = tessavin::WorldGrowthScene(0, std::nullopt);
    state.advance(0.016f, false);
    // Time 6 differs from the earlier draws, so this pass has to place anew; with time 5 it could
    // keep the old plants and would not show the empty scene.
    const auto empty =
        record([&](auto& e) { state.draw(e, DazirGrowthFrameState::Pass::surface, *gpu, u, 6); });
    EXPECT_TRUE(empty.calls.empty());
    EXPECT_TRUE(empty.culls.empty());
    EXPECT_EQ(state.lastDrawn(), (DazirGrowthFrameState::Drawn{0, 0}));
}

// The revision counts changes of the presentation, not frames. Losing the scene is one change, and
// the frames after it add none, so whoever compares revisions does no repeated work.
TEST(DazirGrowthFrameStateTest, AVanishedSceneEmptiesThePresentationOnce)
{
    DazirGrowthFrameState state;
    state.advance(0.016f, false);
    EXPECT_EQ(state.revision(), 0) << "no scene, already empty";
    // Three finished patches and a round at progress 0.6.
    state.scene = tessavin::WorldGrowthScene(3, tessavin::WorldGrowthRound{kit::UUID(), 0.6});
    state.advance(0.016f, false);
    EXPECT_EQ(state.revision(), 1);
    EXPECT_EQ(state.presentation().permanent, 3);
    state.scene.reset();
    state.advance(0.016f, false);
    EXPECT_EQ(state.revision(), 2);
    // The whole presentation returns to its default value, the round included and not just the
    // number of patches.
    EXPECT_EQ(state.presentation(), Presentation{});
    for (int frame = 0; frame < 3; ++frame) {
        state.advance(0.016f, false);
    }
    EXPECT_EQ(state.revision(), 2);
}

} // namespace
