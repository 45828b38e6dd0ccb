// Keepsakes reached the way a user reaches them, on frames the real world set drew: a click through the
// ocean view's pointer handlers on a keepsake in the cove shows its sentence at its anchor, and the world
// feed's "show keepsake" flies the camera to it.
#include "FrameRig.hpp"
#include "KeepsakeInstanceCentre.hpp"
#include "OceanViewSupport.hpp"

#include "kit/foundation/MainQueue.hpp"
#include "kit/gpu/CommandQueue.hpp"
#include "velmora/world/echo/DazirEchoCaption.hpp"
#include "velmora/world/echo/DazirEchoGPU.hpp"
#include "velmora/world/echo/DazirEchoPick.hpp"
#include "velmora/world/keepsake/DazirKeepsakeGPU.hpp"
#include "velmora/world/view/DazirWorldStateFeed.hpp"
#include "velmora/world/view/DazirWorldView.hpp"

#include <gtest/gtest.h>

#include "TestPaths.hpp"

namespace {

using namespace velmora;
using tessavin::KeepsakeScene;
using tessavin::KeepsakeSceneItem;

constexpr double viewWidth = 480;
constexpr double viewHeight = 300;

struct ReadySource : DazirRendererSource {
    testing_support::FrameRig* rig = nullptr;
    std::optional<Maker> cached() override
    {
        return Maker([this](const DazirRenderSurface&) { return rig->make(); });
    }
    void load(Completion) override {}
};

KeepsakeScene threeKeepsakeCove()
{
    KeepsakeScene scene;
    const char* names[] = {"cup.glb", "box.glb", "bowl.glb"};
    for (std::int64_t i = 0; i < 3; ++i) {
        KeepsakeSceneItem item;
        item.id = kit::UUID::random();
        item.ordinal = i;
        item.phase = KeepsakeSceneItem::Phase::placed(std::filesystem::path(SORELLE_SOURCE_DIR) /
                                                      "resources" / "Keepsakes" / names[i]);
        item.dayKey = "2026-04-12";
        item.caption = "海边捡到的一只杯子";
        scene.items.push_back(item);
    }
    return scene;
}

struct CoveRig : testing_support::OceanViewRig {
    testing_support::FrameRig frames{1, true, true};
    ReadySource source;
    std::shared_ptr<DazirWorldView::Coordinator> coordinator =
        std::make_shared<DazirWorldView::Coordinator>();
    std::shared_ptr<DazirMetalView> view;
    std::shared_ptr<DazirRenderer> renderer;
    std::shared_ptr<DazirWorldStateFeed> feed = DazirWorldStateFeed::make();
    std::vector<KeepsakeSceneItem> picked;

    // `set` replaces the generator's world set (a cove of the test's own); `echo` is the bay's scene.
    explicit CoveRig(const KeepsakeScene& scene, std::shared_ptr<const DazirSharedResources> set = nullptr,
                     std::optional<tessavin::WorldEchoScene> echo = std::nullopt)
    {
        source.rig = &frames;
        if (set) {
            frames.resources = std::move(set);
        }
        DazirWorldView description;
        view = description.makeView(services(), source, coordinator);
        view->moveToWindow(&window);
        view->setBounds(viewWidth, viewHeight);
        renderer = view->renderer();
        feed->attach(renderer);
        tessavin::WorldEchoScene today;
        today.todayKey = "2026-12-15";
        renderer->setEchoScene(echo.value_or(today));
        feed->sendKeepsakes(scene);
        // The models load on their own queue; the frame after their results reach the main queue takes them.
        renderer->advanceFrameState(0, frames.surface);
        frames.resources->keepsakes->waitForLoads();
        kit::MainQueue::shared().drain();
        renderer->advanceFrameState(0, frames.surface);
        const auto forward = renderer->onKeepsakePicked;
        renderer->onKeepsakePicked = [this, forward](const KeepsakeSceneItem& item) {
            picked.push_back(item);
            if (forward) {
                forward(item);
            }
        };
    }

    void fly()
    {
        for (int step = 0; step < 4000 && renderer->camera.isMoving(); ++step) {
            renderer->camera.advance(1.0f / 30, false);
        }
        draw();
    }

    void draw()
    {
        EXPECT_EQ(renderer->drawFrame(frames.surface), DazirRenderer::FrameStatus::submitted);
        settle();
    }
    void settle()
    {
        auto wait = renderer->queue()->makeCommandBuffer();
        wait->commit();
        wait->waitUntilCompleted();
        drain();
    }

    bool clickAt(kit::Float3 point)
    {
        const auto screen = DazirRenderer::echoAnchorScreenPoint(
            point / 1.001f, renderer->makeUniforms(viewWidth, viewHeight));
        if (!screen || screen->x <= 0 || screen->x >= 1 || screen->y <= 0 || screen->y >= 1) {
            return false;
        }
        const DazirMetalView::Point at{screen->x * viewWidth, screen->y * viewHeight};
        view->mouseDown({at, 1, {}});
        view->mouseUp({at, 1, {}});
        settle();
        return true;
    }
};

using testing_support::centreOf;

TEST(DazirKeepsakePick, ShowingAKeepsakeFliesThereAndAClickShowsItsSentenceAtItsAnchor)
{
    const KeepsakeScene scene = threeKeepsakeCove();
    CoveRig rig(scene);
    ASSERT_TRUE(rig.frames.resources->keepsakes);
    EXPECT_FALSE(rig.feed->showKeepsake(kit::UUID::random())) << "an unknown keepsake";
    ASSERT_TRUE(rig.feed->showKeepsake(scene.items[1].id));
    EXPECT_TRUE(rig.renderer->camera.isMoving());
    rig.fly();
    const auto target = rig.renderer->keepsakeLookTarget(scene.items[1].id);
    ASSERT_TRUE(target);
    EXPECT_TRUE(target->placed);

    const DazirKeepsakeFrameState& state = rig.renderer->keepsakeFrameState();
    std::optional<std::size_t> draw;
    for (std::size_t i = 0; i < state.drawCount(); ++i) {
        if (state.entries()[1].slot && kit::length(centreOf(state.instances()[i]) - target->point) < 1e-4f) {
            draw = i;
        }
    }
    ASSERT_TRUE(draw) << "the shown keepsake is drawn";
    // A click on the keepsake's body: its centre, or a little above or below where the model's own shape
    // leaves the ground showing through at the centre.
    const kit::Float4x4& model = state.instances()[*draw].model;
    const kit::Float3 up{model.columns[1][0], model.columns[1][1], model.columns[1][2]};
    for (const float along : {0.0f, 0.15f, -0.15f, 0.3f}) {
        if (rig.picked.empty()) {
            ASSERT_TRUE(rig.clickAt(centreOf(state.instances()[*draw]) + along * up))
                << "it shows in the picture";
        }
    }
    ASSERT_EQ(rig.picked.size(), 1u);
    EXPECT_EQ(rig.picked[0].id, scene.items[1].id);
    ASSERT_TRUE(rig.view->echoCaption());
    EXPECT_EQ(rig.view->echoCaption()->text,
              DazirEchoCaption::keepsakeCaptionText(scene.items[1], rig.renderer->echoScene().todayKey));
    EXPECT_NE(rig.view->echoCaption()->text.find("04/12 · 海边捡到的一只杯子"), std::string::npos);
    const DazirKeepsakeLayout::Slot& slot = *state.entries()[1].slot;
    ASSERT_TRUE(rig.renderer->echoCaptionAnchor);
    EXPECT_LT(kit::length(*rig.renderer->echoCaptionAnchor - slot.normal * (slot.base + 0.032f)), 1e-6f);
}

// The generator's world set with a cove of one slot standing right beside the bay's float at `place`.
std::shared_ptr<const DazirSharedResources> coveBeside(kit::Float3 place)
{
    const auto generated = testing_support::worldSet(1, true);
    const DazirKeepsakeLayout& theirs = generated->keepsakes->layout();
    const auto unit = [](kit::Float3 v) { return std::vector<float>{v.x, v.y, v.z}; };
    DazirKeepsakeLayout::Table table;
    table.cove = unit(theirs.cove());
    table.offshore = unit(theirs.offshore());
    table.bend = unit(theirs.bend());
    table.landing = unit(theirs.landing());
    // A thousandth of the planet's radius along the rope's side: the keepsake stands in the water against
    // the float, narrow enough that a click on either finds both.
    const kit::Float3 side = kit::normalize(kit::cross(place, theirs.cove()));
    const kit::Float3 n = kit::normalize(place + 0.001f * side);
    table.slots = {{n.x, n.y, n.z, 1.001f, 0.003f, 0}};
    auto set = std::make_shared<DazirSharedResources>(*generated);
    set->keepsakes = DazirKeepsakeGPU::make(*headlessDevice(), *testing_support::worldLibrary(), 1,
                                            set->catalog, headlessGroup(), *DazirKeepsakeLayout::make(table));
    return set;
}

// A click that finds a float and a keepsake reports both, the float's round first and the keepsake after
// it, and the caption stands over the keepsake.
TEST(DazirKeepsakePick, AClickOnAFloatBesideAKeepsakeReportsBothAndCaptionsTheKeepsake)
{
    const DazirEchoLayout& bay = testing_support::worldSet(1, true)->echo->layout;
    tessavin::WorldEchoScene echo;
    echo.todayKey = "2026-12-15";
    tessavin::WorldEchoTrace trace;
    trace.dayKey = "2026-12-14";
    trace.minutes = 25;
    trace.slot = {0, 2, 0.5};
    echo.traces.push_back(trace);
    const auto placement = bay.placement(trace.slot);
    ASSERT_TRUE(placement);

    KeepsakeScene scene = threeKeepsakeCove();
    scene.items.resize(1);
    CoveRig rig(scene, coveBeside(placement->anchor), echo);
    ASSERT_TRUE(rig.frames.resources->keepsakes);
    std::vector<std::string> heard;
    rig.renderer->onEchoPicked = [&, forward = rig.renderer->onEchoPicked](const DazirEchoPick& pick) {
        heard.push_back(pick.isBottle() ? "bottle" : "trace");
        if (forward) {
            forward(pick);
        }
    };
    rig.renderer->onKeepsakePicked = [&, forward =
                                             rig.renderer->onKeepsakePicked](const KeepsakeSceneItem& item) {
        heard.push_back("keepsake");
        if (forward) {
            forward(item);
        }
    };
    rig.renderer->camera.visit(placement->anchor, bay.east(), 1.0f);
    rig.fly();

    const DazirKeepsakeFrameState& state = rig.renderer->keepsakeFrameState();
    ASSERT_EQ(state.drawCount(), 1u) << "the keepsake stands in view";
    const kit::Float3 centre = centreOf(state.instances()[0]);
    // The keepsake's middle, else between it and the float, else the float.
    for (const kit::Float3 at : {centre, 0.5f * (centre + placement->anchor), placement->anchor}) {
        if (heard.empty()) {
            ASSERT_TRUE(rig.clickAt(at)) << "it shows in the picture";
        }
    }
    EXPECT_EQ(heard, (std::vector<std::string>{"trace", "keepsake"}));
    ASSERT_TRUE(rig.view->echoCaption());
    EXPECT_EQ(rig.view->echoCaption()->text,
              DazirEchoCaption::keepsakeCaptionText(scene.items[0], rig.renderer->echoScene().todayKey));
    const DazirKeepsakeLayout::Slot& slot = *state.entries()[0].slot;
    ASSERT_TRUE(rig.renderer->echoCaptionAnchor);
    EXPECT_LT(kit::length(*rig.renderer->echoCaptionAnchor - slot.normal * (slot.base + 0.032f)), 1e-6f)
        << "the keepsake's anchor replaced the float's";
}

} // namespace
