// Clicks on the echo bay through the ocean view's pointer handlers, on a frame the real world set drew: a
// float shows its round's caption at its anchor, the bottle opens the carried step and the camera stays.
#include "FrameRig.hpp"
#include "OceanViewSupport.hpp"

#include "kit/gpu/CommandQueue.hpp"
#include "velmora/world/catalog/CatalogMotion.hpp"
#include "velmora/world/echo/DazirEchoCaption.hpp"
#include "velmora/world/echo/DazirEchoGPU.hpp"
#include "velmora/world/core/DazirMatrix.hpp"
#include "velmora/world/view/DazirWorldView.hpp"

#include <gtest/gtest.h>

namespace {

using namespace velmora;

// The same size goes to setBounds() and makeUniforms(), so projected points and pointer positions
// agree.
constexpr double viewWidth = 480;
constexpr double viewHeight = 300;

// The world set with the generator's catalog and bay, there at once.
struct ReadySource : DazirRendererSource {
    testing_support::FrameRig* rig = nullptr;
    // A maker is there on every call, so nothing has to wait for load(), which never calls its
    // completion. The maker reads rig when it runs, so rig must be set before then.
    std::optional<Maker> cached() override
    {
        return Maker([this](const DazirRenderSurface&) { return rig->make(); });
    }
    void load(Completion) override {}
};

// Members are destroyed in reverse order, so the rig lets go of its renderer and view before the
// source and frames behind them. The bottle callback captures this, so a rig must stay where it
// was built.
struct BayRig : testing_support::OceanViewRig {
    testing_support::FrameRig frames{4, true, true};
    ReadySource source;
    std::shared_ptr<DazirWorldView::Coordinator> coordinator =
        std::make_shared<DazirWorldView::Coordinator>();
    std::shared_ptr<DazirMetalView> view;
    std::shared_ptr<DazirRenderer> renderer;
    int bottleOpened = 0;

    explicit BayRig(const tessavin::WorldEchoScene& scene)
    {
        source.rig = &frames;
        DazirWorldView description;
        description.onEchoBottle = [this] { ++bottleOpened; };
        view = description.makeView(services(), source, coordinator);
        view->moveToWindow(&window);
        view->setBounds(viewWidth, viewHeight);
        renderer = view->renderer();
        renderer->setEchoScene(scene);
        const DazirEchoLayout& layout = frames.resources->echo->layout;
        renderer->camera.visit(layout.home(), layout.east(), 0.95f);
        // The camera has to come to rest before the frame that the clicks are tested on. 4000
        // steps of 1/30 s allow about 133 seconds of travel, and the limit keeps an endless move
        // from hanging the test.
        for (int step = 0; step < 4000 && renderer->camera.isMoving(); ++step) {
            renderer->camera.advance(1.0f / 30, false);
        }
        draw();
    }

    // One frame drawn and finished, with whatever the frames ahead of it left to run.
    void draw()
    {
        EXPECT_EQ(renderer->drawFrame(frames.surface), DazirRenderer::FrameStatus::submitted);
        settle();
    }
    void settle()
    {
        // An empty command buffer goes in behind the frame's work on the same queue, so waiting
        // for it covers that work too. drain() comes last because finished work may leave
        // something to run.
        auto wait = renderer->queue()->makeCommandBuffer();
        wait->commit();
        wait->waitUntilCompleted();
        drain();
    }

    // Clicks where a planet-frame point shows; false when it does not show.
    bool clickAt(kit::Float3 point)
    {
        const auto screen =
            DazirRenderer::echoAnchorScreenPoint(point, renderer->makeUniforms(viewWidth, viewHeight));
        // Screen points are fractions of the view, and one on the border counts as not showing.
        if (!screen || screen->x <= 0 || screen->x >= 1 || screen->y <= 0 || screen->y >= 1) {
            return false;
        }
        // Scales the fractions to view points: (0.5, 0.25) becomes (240, 75).
        const DazirMetalView::Point at{screen->x * viewWidth, screen->y * viewHeight};
        view->mouseDown({at, 1, {}});
        view->mouseUp({at, 1, {}});
        // Settling here lets callers read the caption and the bottle count as soon as clickAt()
        // returns.
        settle();
        return true;
    }
};

tessavin::WorldEchoScene bayScene(bool bottle)
{
    tessavin::WorldEchoScene scene;
    scene.todayKey = "2026-12-15";
    // Fills all six ordinals of day 0. Without the flag the bottle stays unset, so a click on a
    // float cannot land on it.
    for (int o = 0; o < 6; ++o) {
        tessavin::WorldEchoTrace trace;
        trace.dayKey = "2026-12-15";
        trace.minutes = 25;
        trace.slot = {0, o, 0.5};
        scene.traces.push_back(trace);
    }
    if (bottle) {
        scene.bottle = tessavin::WorldEchoBottle{};
    }
    return scene;
}

TEST(DazirEchoPick, AClickOnAFloatShowsItsRoundAtItsAnchor)
{
    const auto scene = bayScene(false);
    BayRig rig(scene);
    const DazirEchoLayout& layout = rig.frames.resources->echo->layout;
    // The expected anchor comes from the layout held by the drawn resources, so the click aims at
    // the place where trace 2 hangs.
    const auto placement = layout.placement(scene.traces[2].slot);
    ASSERT_TRUE(placement);
    ASSERT_TRUE(rig.clickAt(placement->anchor)) << "the float shows in the picture";
    ASSERT_TRUE(rig.view->echoCaption());
    EXPECT_EQ(rig.view->echoCaption()->text,
              DazirEchoCaption::echoCaptionText(scene.traces[2], scene.todayKey));
    ASSERT_TRUE(rig.renderer->echoCaptionAnchor);
    EXPECT_LT(kit::length(*rig.renderer->echoCaptionAnchor - placement->anchor), 1e-6f);

    // The next frame reports where the anchor shows and the caption moves under it.
    rig.draw();
    const auto screen = DazirRenderer::echoAnchorScreenPoint(
        placement->anchor, rig.renderer->makeUniforms(viewWidth, viewHeight));
    ASSERT_TRUE(screen);
    const auto& caption = *rig.view->echoCaption();
    EXPECT_FALSE(caption.hidden);
    // The caption starts 16 points below the anchor: an anchor halfway down the 300-point view
    // puts it at y 166.
    EXPECT_NEAR(caption.origin.y, screen->y * viewHeight + 16, 1.0);
    EXPECT_EQ(rig.bottleOpened, 0);
}

TEST(DazirEchoPick, AClickOnTheBottleOpensTheCarriedStepAndTheCameraStays)
{
    BayRig rig(bayScene(true));
    const CatalogAsset& bottle = rig.frames.resources->echo->bottle;
    // The pose depends on time and zoom, so it is taken with the renderer's own values; others
    // could aim the click beside the drawn bottle.
    const kit::Float4x4 pose =
        CatalogMotion::pose(bottle, rig.renderer->catalogTime, rig.renderer->time, rig.renderer->camera.zoom)
            .model;
    const kit::Float3 centre = DazirMatrix::transformPoint(pose, bottle.center());
    const DazirCamera::Pose before = rig.renderer->camera.pose();
    ASSERT_TRUE(rig.clickAt(centre)) << "the bottle shows in the picture";
    EXPECT_EQ(rig.bottleOpened, 1);
    EXPECT_FALSE(rig.view->echoCaption());
    EXPECT_FALSE(rig.renderer->camera.isMoving());
    // The eye is compared exactly, since the click must not nudge the camera even without starting
    // a move.
    EXPECT_EQ(rig.renderer->camera.pose().eye, before.eye);
}

} // namespace
