// The camera operations the ocean view calls, on a renderer over a recording device.
#include "RendererSupport.hpp"

#include "velmora/world/view/DazirCameraOperations.hpp"
#include "kit/gpu/CommandBuffer.hpp"
#include "kit/gpu/CommandQueue.hpp"
#include "kit/gpu/RenderCommandEncoder.hpp"
#include "kit/gpu/RenderPassDescriptor.hpp"

#include <gtest/gtest.h>

namespace {

namespace ops = velmora::DazirCameraOperations;

// Holds a renderer together with the rig that makes it and counts how often an interaction is
// announced. The rig is declared first because members are initialised in order and the renderer's
// initialiser uses it; it is also destroyed last.
struct CameraRig {
    testing_support::RendererRig rig;
    std::shared_ptr<velmora::DazirRenderer> renderer = rig.make();
    int interactions = 0;

    CameraRig()
    {
        // The callback captures this, so a CameraRig must stay where it was created; a copy or a
        // moved object would count into the old one.
        renderer->onInteractionStarted = [this] { ++interactions; };
    }
    void inspect()
    {
        velmora::WorldCatalogSettings settings;
        settings.enabled = true;
        settings.inspect = true;
        renderer->setCatalogSettings(settings);
    }
};

TEST(DazirCameraOperations, ExternalZoomIsClampedDeduplicatedAndRetreatsAtZero)
{
    CameraRig c;
    ops::setExternalZoom(*c.renderer, 0.5f);
    EXPECT_FLOAT_EQ(c.renderer->camera.targetZoom, 0.5f);
    EXPECT_EQ(c.interactions, 1);
    // Moves the target away by hand so that an ignored call can be seen: if 0.50005 were acted on,
    // the target would go back to about 0.5.
    c.renderer->camera.targetZoom = 0.2f;
    ops::setExternalZoom(*c.renderer, 0.50005f);
    EXPECT_FLOAT_EQ(c.renderer->camera.targetZoom, 0.2f) << "within 0.0001 of the last: nothing";

    ops::setExternalZoom(*c.renderer, 7);
    EXPECT_FLOAT_EQ(c.renderer->lastExternalZoom, 1) << "above 1 is 1";
    ops::setExternalZoom(*c.renderer, -3);
    EXPECT_FLOAT_EQ(c.renderer->lastExternalZoom, 0);
    EXPECT_TRUE(c.renderer->camera.retreating) << "0 on a zoomed camera is a retreat";
    EXPECT_TRUE(c.renderer->camera.hasInteracted);
    EXPECT_FLOAT_EQ(c.renderer->camera.targetZoom, 0);

    CameraRig same;
    same.renderer->camera.targetZoom = 0.3f;
    // The value already equals the camera's target, so it is recorded for later comparisons but is
    // not announced as the user's doing.
    ops::setExternalZoom(*same.renderer, 0.3f);
    EXPECT_FLOAT_EQ(same.renderer->lastExternalZoom, 0.3f);
    EXPECT_EQ(same.interactions, 0) << "the camera's own zoom only records";
}

TEST(DazirCameraOperations, InspectionMovesTheInspectionCameraWithinItsBounds)
{
    CameraRig c;
    c.inspect();
    // The huge drags are there to hit the limits of the elevation, 1.3 above and -0.3 below.
    ops::drag(*c.renderer, 0, 10'000);
    EXPECT_FLOAT_EQ(c.renderer->catalogElevation, 1.3f);
    ops::drag(*c.renderer, 0, -10'000);
    EXPECT_FLOAT_EQ(c.renderer->catalogElevation, -0.3f) << "dragging reaches below the horizon";
    velmora::DazirCameraInput down;
    down.arrows = {0, -1};
    // The elevation starts at -0.3, left by the drag, so this one key press has to lift it to the
    // keyboard's own floor of 0.18 even though the arrow points down.
    ops::nudgeKeyboard(*c.renderer, down);
    EXPECT_FLOAT_EQ(c.renderer->catalogElevation, 0.18f) << "keys never go below 0.18";

    const float orbit = c.renderer->catalogOrbit;
    // Ten points turn the orbit by 0.08, or 0.008 rad per point.
    ops::look(*c.renderer, 10, 0);
    EXPECT_FLOAT_EQ(c.renderer->catalogOrbit, orbit + 0.08f) << "look is a drag in inspection";
    c.renderer->catalogDolly = 1;
    // Two lines at -0.05 each take the dolly from 1 to 0.9. The following calls go to its near
    // limit of 0.45, to 3.0 for the overview, and back to 1.0 on a reset.
    ops::scroll(*c.renderer, 0, 2, false);
    EXPECT_FLOAT_EQ(c.renderer->catalogDolly, 0.9f) << "line scrolls move the dolly by -0.05 per line";
    ops::adjustZoom(*c.renderer, 100);
    EXPECT_FLOAT_EQ(c.renderer->catalogDolly, 0.45f);
    ops::retreatToOverview(*c.renderer);
    EXPECT_FLOAT_EQ(c.renderer->catalogDolly, 3.0f);
    ops::resetCamera(*c.renderer);
    EXPECT_FLOAT_EQ(c.renderer->catalogDolly, 1.0f);
    EXPECT_FLOAT_EQ(c.renderer->catalogOrbit, 0);
    EXPECT_FALSE(ops::focusVisiblePoint(c.renderer, {0.5f, 0.5f})) << "no focus while inspecting";
}

TEST(DazirCameraOperations, AnInteractionBurstIsAnnouncedOnce)
{
    CameraRig c;
    ops::drag(*c.renderer, 1, 0);
    ops::drag(*c.renderer, 1, 0);
    ops::look(*c.renderer, 1, 0);
    EXPECT_EQ(c.interactions, 1);
    // Pretends that 0.3 seconds have passed since the last interaction, which is long enough for
    // the next drag to start a new burst. Drag and look share one burst, as the count of 1 above
    // shows.
    c.renderer->setSecondsSinceInteraction(0.3);
    ops::drag(*c.renderer, 1, 0);
    EXPECT_EQ(c.interactions, 2);
}

TEST(DazirCameraOperations, AFocusNeedsAPointInsideTheViewAndAFrameToReadDepthFrom)
{
    CameraRig c;
    // View coordinates run from 0 up to but not including 1, so exactly 1.0 is already outside.
    // NaN must be refused too, although it fails every ordinary comparison.
    for (kit::Float2 outside : {kit::Float2{1.0f, 0.5f}, kit::Float2{0.5f, 1.0f}, kit::Float2{-0.01f, 0.5f},
                                kit::Float2{std::nanf(""), 0.5f}}) {
        EXPECT_FALSE(ops::focusVisiblePoint(c.renderer, outside));
    }
    EXPECT_FALSE(ops::focusVisiblePoint(c.renderer, {0.5f, 0.5f})) << "no frame drawn yet";
    EXPECT_EQ(c.interactions, 0);
}

// A click asks for the depth under it and returns at once: the camera turns, and the ring is asked for, only
// when the reading has come back through the queue; a renderer gone by then takes no focus.
TEST(DazirCameraOperations, AClickFocusesOnceItsDepthReadingHasComeBackAndNeverWaitsForIt)
{
    // Any depth from 0 to 1 under the middle of the view unprojects to the planet's shell, 1.2 to 1.7 out.
    kit::Float4x4 shell = kit::Float4x4::identity();
    // The small x and y scales keep the point close to the Z axis, and z becomes 1.2 + 0.5 *
    // depth. With the depth of 0.5 cleared below, the hit lies at about 1.45.
    shell.columns[0][0] = shell.columns[1][1] = 0.01f;
    shell.columns[2][2] = 0.5f;
    shell.columns[3][2] = 1.2f;
    for (const bool rendererStays : {true, false}) {
        SCOPED_TRACE(rendererStays ? "the renderer stays" : "the renderer goes first");
        CameraRig c;
        c.renderer->ensureSceneTargets(64, 40);
        c.renderer->pickInverseViewProjection = shell;
        // A drawn frame leaves its depth behind: here a plain clear to the middle of the range.
        kit::RenderPassDescriptor drawn;
        drawn.depthAttachment.texture = c.renderer->sceneTargets().sceneDepth;
        drawn.depthAttachment.clearDepth = 0.5;
        // The depth has to be stored, because the reading happens after this pass has ended and a
        // discarded attachment would have no defined contents.
        drawn.depthAttachment.storeAction = kit::RenderPassDescriptor::StoreAction::store;
        const auto frame = c.renderer->queue()->makeCommandBuffer();
        frame->makeRenderCommandEncoder(drawn).endEncoding();
        frame->commit();
        int acknowledged = 0;
        ASSERT_TRUE(ops::focusVisiblePoint(c.renderer, {0.5f, 0.5f}, [&] { ++acknowledged; }));
        EXPECT_EQ(acknowledged, 0) << "the click returned before the reading";
        EXPECT_EQ(c.interactions, 0);
        // Taken before the renderer is released, since the pointer to it is empty afterwards and
        // the queue is still needed to let the reading finish.
        const auto queue = c.renderer->queue();
        if (!rendererStays) {
            c.renderer.reset();
        }
        // An empty command buffer committed after the reading. Waiting for it gives the earlier
        // work time to come back, and only then do the counts show whether the focus was taken.
        const auto after = queue->makeCommandBuffer();
        after->commit();
        after->waitUntilCompleted();
        EXPECT_EQ(acknowledged, rendererStays ? 1 : 0);
        EXPECT_EQ(c.interactions, rendererStays ? 1 : 0);
    }
}

TEST(DazirCameraOperations, AnUnprojectedHitMustLieOnThePlanetsShell)
{
    // With the identity as inverse view projection, NDC is the world point.
    const kit::Float4x4 identity = kit::Float4x4::identity();
    // The centre texel of a 2 × 2 target at depth 0.5: ndc (-0.5, 0.5, 0.5), r ≈ 0.866: inside the shell.
    EXPECT_FALSE(ops::unprojectPick(identity, 0, 0, 2, 2, 0.5f));
    // ndc (0.5, 0.5, 0.9): r ≈ 1.14.
    const auto hit = ops::unprojectPick(identity, 1, 0, 2, 2, 0.9f);
    // Checked before the dereference below, which would be undefined on an empty result.
    ASSERT_TRUE(hit);
    EXPECT_FLOAT_EQ(hit->z, 0.9f);
    // This point would lie at sqrt(0.25 + 0.25 + 1) = 1.22, farther out than the accepted hit at
    // 1.14, so it is the depth close to 1 that has to rule it out.
    EXPECT_FALSE(ops::unprojectPick(identity, 1, 0, 2, 2, 0.99999f)) << "sky";
    EXPECT_FALSE(ops::unprojectPick(identity, 1, 0, 2, 2, 0)) << "near plane";
    // An all-zero matrix gives w = 0, and dividing by it would produce a point that is not finite.
    kit::Float4x4 flat{};
    EXPECT_FALSE(ops::unprojectPick(flat, 1, 0, 2, 2, 0.9f)) << "degenerate w";
}

} // namespace
