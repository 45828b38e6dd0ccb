/*
 * Drives the per-frame keepsake state without drawing a picture. A scene goes in through update,
 * advance asks the shared GPU resources for models, and the loaded results come back over the main
 * queue, to be picked up by a later advance. The tests follow that path through the revision and
 * the pending count, then check what the state answers about slots, arrivals, picking and camera
 * targets. Slots, heights and directions come from a small hand-made layout, so the expected
 * points can be worked out by hand.
 */
#include "../HeadlessGpu.hpp"
#include "GlbWriter.hpp"

#include "kit/foundation/MainQueue.hpp"
#include "velmora/world/catalog/CatalogManifest.hpp"
#include "velmora/world/planet/DazirGeometry.hpp"
#include "velmora/world/keepsake/DazirKeepsakeFrameState.hpp"
#include "velmora/world/keepsake/DazirKeepsakeGPU.hpp"
#include "velmora/world/keepsake/DazirKeepsakeModel.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include "TestPaths.hpp"

namespace {

using namespace velmora;
using tessavin::KeepsakeScene;
using tessavin::KeepsakeSceneItem;
using Phase = KeepsakeSceneItem::Phase;
using kit::Float3;

DazirKeepsakeLayout layout()
{
    DazirKeepsakeLayout::Table table;
    table.cove = {0, 1, 0};
    table.offshore = {1, 0, 0};
    table.bend = {0.6f, 0.8f, 0};
    table.landing = {0, 1, 0};
    // Two slots, each a direction, a base and a reach, then a zero: slot 0 stands along +z at 1.1
    // with reach 0.02, slot 1 along +x at 1.05 with reach 0.01. The expected points further down
    // are built from these numbers.
    table.slots = {{0, 0, 1, 1.1f, 0.02f, 0}, {1, 0, 0, 1.05f, 0.01f, 0}};
    return *DazirKeepsakeLayout::make(table);
}

std::filesystem::path folder()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Named after the running test and emptied first, so no test sees the files of another or of
    // an earlier run.
    const auto path = std::filesystem::path(SORELLE_TEST_OUTPUT) / "keepsake-frames" / info->name();
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path;
}

// A model file: one triangle, or bytes the reader refuses.
std::filesystem::path modelFile(const std::filesystem::path& dir, const std::string& name,
                                bool readable = true)
{
    // Twelve bytes, as long as a GLB header, but without the glTF magic at the start: the file is
    // wrong by content and not merely cut short.
    std::vector<std::uint8_t> bytes = {'n', 'o', 't', ' ', 'g', 'l', 'b', '!', '!', '!', '!', '!'};
    if (readable) {
        testing_support::GlbWriter glb;
        const int mesh = glb.addMesh({0, 0, 0, 1, 0, 0, 0, 2, 0});
        glb.addNode({{"mesh", mesh}});
        bytes = glb.bytes();
    }
    const auto path = dir / name;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

std::shared_ptr<DazirKeepsakeGPU> gpu()
{
    CatalogManifest catalog;
    CatalogAsset bottle;
    // Number 2 is the asset the resources take their bottle from; without it make throws.
    bottle.number = 2;
    catalog.assets.push_back(bottle);
    return DazirKeepsakeGPU::make(*headlessDevice(), headlessGroup(), catalog, layout());
}

KeepsakeSceneItem item(const kit::UUID& id, std::int64_t ordinal, Phase phase, std::string day = "2026-12-15")
{
    KeepsakeSceneItem made;
    made.id = id;
    made.ordinal = ordinal;
    made.phase = std::move(phase);
    made.dayKey = std::move(day);
    made.caption = "一句话";
    return made;
}

// One keepsake arriving for slot 0, its model on disk, and the resources to load it.
struct OneArrival {
    // Members are initialised in the order they are declared, and the scene uses both dir and id,
    // so those two must stay above it.
    std::filesystem::path dir = folder();
    std::shared_ptr<DazirKeepsakeGPU> resources = gpu();
    kit::UUID id = kit::UUID::random();
    DazirKeepsakeLayout cove = layout();
    KeepsakeScene scene{{item(id, 0, Phase::arriving(modelFile(dir, "shell.glb")))}};
};

// Runs frames until every requested model has settled.
void settle(DazirKeepsakeFrameState& state, DazirKeepsakeGPU& resources)
{
    // The first advance places the requests, the wait lets the loads finish, and the drain
    // delivers their results to the resources. The state itself still counts the models as pending
    // until its next advance.
    state.advance(0, false, resources);
    resources.waitForLoads();
    kit::MainQueue::shared().drain();
}

TEST(DazirKeepsakeFrameStateTest, ScenesCountOnceAndCarryModelsByIdAndFile)
{
    const auto dir = folder();
    const auto resources = gpu();
    const auto first = modelFile(dir, "first.glb"), second = modelFile(dir, "second.glb");
    const kit::UUID id = kit::UUID::random();
    const DazirKeepsakeLayout cove = layout();
    DazirKeepsakeFrameState state;
    const KeepsakeScene arriving{{item(id, 0, Phase::arriving(first))}};
    state.update(arriving, &cove);
    EXPECT_EQ(state.revision(), 1u);
    state.update(arriving, &cove);
    EXPECT_EQ(state.revision(), 1u) << "an equal scene changes nothing";
    EXPECT_EQ(state.pending(), 1);
    settle(state, *resources);
    state.advance(0, false, *resources);
    ASSERT_TRUE(state.entries()[0].model);
    EXPECT_EQ(state.pending(), 0);

    const auto before = state.revision();
    // Same id and same file, so the loaded model is carried over. With the second file below, the
    // id alone is not enough and loading starts afresh.
    state.update(KeepsakeScene{{item(id, 0, Phase::placed(first))}}, &cove);
    EXPECT_EQ(state.revision(), before + 1);
    EXPECT_TRUE(state.entries()[0].model) << "only the phase changed";
    EXPECT_EQ(state.pending(), 0);
    state.update(KeepsakeScene{{item(id, 0, Phase::placed(second))}}, &cove);
    EXPECT_FALSE(state.entries()[0].model) << "a new file loads again";
    EXPECT_EQ(state.pending(), 1);
}

TEST(DazirKeepsakeFrameStateTest, SlotsTodayAndTheDrawListsFollowTheScene)
{
    const DazirKeepsakeLayout cove = layout();
    DazirKeepsakeFrameState state;
    auto scene = [](int count) {
        KeepsakeScene made;
        for (int i = 0; i < count; ++i) {
            made.items.push_back(
                item(kit::UUID::random(), i, Phase::drifting(), i == 0 ? "2026-12-15" : "2026-12-14"));
        }
        return made;
    };
    // The rows run in order on one state, so the 8 expected for two keepsakes is what holds after
    // a scene of three, not a figure for a fresh state.
    const std::vector<std::pair<int, std::size_t>> rows = {{3, 8}, {2, 8}, {8, 18}};
    for (const auto& [count, capacity] : rows) {
        state.update(scene(count), &cove);
        EXPECT_EQ(state.drawCapacity(), capacity) << count;
    }
    // These look at the last row's scene of eight. An ordinal picks its slot, so with two slots
    // ordinal 1 has one and ordinal 2 has none.
    EXPECT_TRUE(state.entries()[1].slot);
    EXPECT_FALSE(state.entries()[2].slot) << "beyond the layout's two slots";
    EXPECT_FALSE(state.entries()[0].url);

    const auto before = state.revision();
    state.setToday("2026-12-15");
    // Repeating the same day must not count as a change; the two calls together raise the revision
    // by one.
    state.setToday("2026-12-15");
    EXPECT_EQ(state.revision(), before + 1);
    EXPECT_TRUE(state.entries()[0].today);
    EXPECT_FALSE(state.entries()[1].today);
    state.setToday("");
    EXPECT_TRUE(
        std::none_of(state.entries().begin(), state.entries().end(), [](const auto& e) { return e.today; }));

    DazirKeepsakeFrameState noLayout;
    noLayout.update(scene(2), nullptr);
    EXPECT_FALSE(noLayout.entries()[0].slot);
}

TEST(DazirKeepsakeFrameStateTest, AReadyAndAFailedModelSettleInOneFrame)
{
    const auto dir = folder();
    const auto resources = gpu();
    const kit::UUID good = kit::UUID::random(), bad = kit::UUID::random();
    const DazirKeepsakeLayout cove = layout();
    DazirKeepsakeFrameState state;
    state.update(KeepsakeScene{{item(good, 0, Phase::placed(modelFile(dir, "good.glb"))),
                                item(bad, 1, Phase::placed(modelFile(dir, "bad.glb", false)))}},
                 &cove);
    settle(state, *resources);
    ASSERT_EQ(state.pending(), 2) << "nothing settles before its result reaches the main thread";
    const auto before = state.revision();
    state.advance(0.016, false, *resources);
    EXPECT_EQ(state.pending(), 0);
    EXPECT_EQ(state.failed(), std::unordered_set{bad});
    // The loaded and the failed model count as one change each, even though both settle within the
    // same advance.
    EXPECT_EQ(state.revision(), before + 2);
    EXPECT_TRUE(state.entries()[0].model);
    EXPECT_TRUE(state.entries()[1].failed);
}

// Two renderers of one world (they share what they presented): the first to land the keepsake reports it,
// the other never does and shows it placed.
TEST(DazirKeepsakeFrameStateTest, OneReportPerWorldWhateverTheNumberOfRenderers)
{
    const OneArrival arrival;
    const auto& [dir, resources, id, cove, scene] = arrival;
    DazirKeepsakeFrameState first, second;
    // Both states now refer to one record of what was presented, which is how the second learns
    // that the first has already landed the keepsake.
    second.sharePresented(first.presented()); // as the feed's renderers do
    first.update(scene, &cove);
    second.update(scene, &cove);
    settle(first, *resources);
    // No second load is needed here: the file is already in the resources that both states use.
    second.advance(0, false, *resources);
    ASSERT_TRUE(first.lookTarget(id, cove));
    EXPECT_FALSE(first.lookTarget(id, cove)->placed) << "still on its way";
    EXPECT_EQ(first.advance(0.016, true, *resources), id);
    EXPECT_TRUE(first.lookTarget(id, cove)->placed);
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_FALSE(second.advance(0.016, true, *resources));
    }
    const auto target = second.lookTarget(id, cove);
    ASSERT_TRUE(target);
    EXPECT_TRUE(target->placed);
    // Half the drawn height, which is limited by the slot's reach over the model's footprint and
    // by 0.032. A footprint of 1 gives a height of 0.02 and a point at 1.11; a footprint of 0.5
    // would give 0.04, is held to 0.032, and puts the point at 1.116.
    const float h = 0.5f * std::min(0.02f / second.entries()[0].model->footprint(), 0.032f);
    EXPECT_EQ(target->point, (Float3{0, 0, 1} * (1.1f + h)));
    EXPECT_EQ(target->seaward, (Float3{0, 0, 1} - DazirGeometry::islands()[0].center));
}

// Renderers that share nothing (two programs in one process, as the tests make them) each land the keepsake
// and report it: what one presented says nothing of what the other has shown.
TEST(DazirKeepsakeFrameStateTest, RenderersThatShareNothingEachReportTheArrival)
{
    const OneArrival arrival;
    const auto& [dir, resources, id, cove, scene] = arrival;
    DazirKeepsakeFrameState first, second;
    // The two share the loaded models through the resources but not the record of presented
    // arrivals, and that record alone decides who reports.
    for (DazirKeepsakeFrameState* state : {&first, &second}) {
        state->update(scene, &cove);
        settle(*state, *resources);
    }
    EXPECT_EQ(first.advance(0.016, true, *resources), id);
    ASSERT_TRUE(second.lookTarget(id, cove));
    EXPECT_FALSE(second.lookTarget(id, cove)->placed) << "still on its way here";
    EXPECT_EQ(second.advance(0.016, true, *resources), id);
    EXPECT_TRUE(second.lookTarget(id, cove)->placed);
}

TEST(DazirKeepsakeFrameStateTest, PickAnchorAndLookTargetAnswerFromSlotsAndDraws)
{
    const DazirKeepsakeLayout cove = layout();
    const kit::UUID slotted = kit::UUID::random(), beyond = kit::UUID::random(), making = kit::UUID::random();
    DazirKeepsakeFrameState state;
    // No file of these names is needed, as this test never calls advance and so never asks for a
    // model. Ordinal 9 lies beyond the two slots on purpose.
    state.update(KeepsakeScene{{item(slotted, 1, Phase::placed("a.glb")),
                                item(beyond, 9, Phase::placed("b.glb")), item(making, 0, Phase::drifting())}},
                 &cove);
    // Ordinal 1 stands on slot 1. With no model loaded the anchor sits the full 0.032 above the
    // base, at 1.082 along +x.
    EXPECT_EQ(state.anchor(slotted), (Float3{1.05f + 0.032f, 0, 0}));
    EXPECT_FALSE(state.anchor(beyond));
    EXPECT_FALSE(state.anchor(kit::UUID::random()));

    EXPECT_FALSE(state.lookTarget(beyond, cove)) << "placed without a slot";
    const auto onItsWay = state.lookTarget(making, cove);
    ASSERT_TRUE(onItsWay);
    EXPECT_FALSE(onItsWay->placed);
    // A keepsake on its way is looked at between the cove, weighted twice, and its slot's
    // direction: (0, 2, 1) normalised is about (0, 0.894, 0.447), then lifted to 1.004 from the
    // centre.
    const Float3 expected = kit::normalize(Float3{0, 1, 0} * 2 + Float3{0, 0, 1}) * 1.004f;
    EXPECT_NEAR(kit::length(onItsWay->point - expected), 0, 1e-6);
    EXPECT_EQ(onItsWay->seaward, (Float3{0, 1, 0} - DazirGeometry::islands()[0].center));

    // One drawn keepsake, its local up two units long: centre one unit up, radius 1.5.
    DazirKeepsakeInstance drawn;
    // Standing at 3 along +y and two units tall, it has its centre at (0, 4, 0).
    drawn.model = DazirKeepsakeLayout::model({0, 1, 0}, 3, 0, 2);
    const std::size_t entry = 0;
    // The second span gives the entry behind a draw: draw 0 belongs to entry 0, the slotted
    // keepsake, which is the id a hit must return.
    state.setDraws(std::span(&drawn, 1), std::span(&entry, 1));
    struct Row {
        Float3 point;
        bool picked;
    };
    // The distances from the centre are 0, 1.25, 1.5 and 2. A point exactly on the radius of 1.5
    // counts as a miss.
    for (const Row row :
         {Row{{0, 4, 0}, true}, Row{{1.25f, 4, 0}, true}, Row{{1.5f, 4, 0}, false}, Row{{0, 6, 0}, false}}) {
        const auto picked = state.pick(row.point);
        EXPECT_EQ(picked.has_value(), row.picked) << row.point.x << " " << row.point.y;
        if (picked) {
            EXPECT_EQ(picked->id, slotted);
        }
    }
}

} // namespace
