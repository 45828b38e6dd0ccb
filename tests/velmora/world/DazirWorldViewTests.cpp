// The ocean view host: renderer arrival, the order of applied settings, tokens, zoom echoes, teardown.
#include "OceanViewSupport.hpp"

#include "velmora/world/view/DazirWorldView.hpp"

#include <gtest/gtest.h>

namespace {

using velmora::DazirWorldView;

// A shared set that arrives when the test says so.
struct LateSource : velmora::DazirRendererSource {
    // Not owned; HostRig points it at its own renderer rig.
    testing_support::RendererRig* rig = nullptr;
    bool ready = false;
    std::vector<Completion> waiting;
    int made = 0;

    // The returned maker counts each call in made, which lets a test prove that no renderer was
    // built. It captures this source and must not outlive it.
    Maker maker()
    {
        return [this](const velmora::DazirRenderSurface&) {
            ++made;
            return rig->make();
        };
    }
    // Empty until ready is set, which sends the host down the load path; a test that sets ready
    // first gets its renderer during makeView.
    std::optional<Maker> cached() override
    {
        if (ready) {
            return maker();
        }
        return std::nullopt;
    }
    void load(Completion completion) override { waiting.push_back(std::move(completion)); }
    void arrive()
    {
        // Set before the completions run, so a cached() call made from one of them already finds
        // the set.
        ready = true;
        for (auto& completion : waiting) {
            completion(maker(), std::nullopt);
        }
        waiting.clear();
    }
};

struct HostRig : testing_support::OceanViewRig {
    LateSource source;
    std::shared_ptr<DazirWorldView::Coordinator> coordinator =
        std::make_shared<DazirWorldView::Coordinator>();
    double zoom = 0;
    HostRig() { source.rig = &rendererRig; }
    DazirWorldView description()
    {
        DazirWorldView d;
        // The binding reads and writes the rig's zoom through this, so a description is usable
        // only while its rig lives.
        d.zoom = {[this] { return zoom; }, [this](double z) { zoom = z; }};
        return d;
    }
};

TEST(DazirWorldView, SettingsGivenWhileTheSetLoadsReachTheRendererInOneApply)
{
    HostRig rig;
    DazirWorldView first = rig.description();
    auto view = first.makeView(rig.services(), rig.source, rig.coordinator);
    EXPECT_FALSE(view->renderer());
    // A second description carries the values, so what the renderer shows after the arrival can
    // only come from the update made while loading.
    DazirWorldView later = rig.description();
    later.progress = 0.75;
    later.cloudAmount = 0.3;
    later.cameraResetToken = 4;
    rig.zoom = 0.6;
    later.update(*view, *rig.coordinator);

    rig.source.arrive();
    auto renderer = view->renderer();
    ASSERT_TRUE(renderer);
    EXPECT_FLOAT_EQ(renderer->targetProgress, 0.75f);
    EXPECT_FLOAT_EQ(renderer->cloudAmount, 0.3f);
    EXPECT_FLOAT_EQ(renderer->lastExternalZoom, 0.6f);
    EXPECT_TRUE(renderer->camera.resetting) << "the reset token waited for the renderer";
}

TEST(DazirWorldView, AHostDismantledFirstMakesNothing)
{
    HostRig rig;
    auto view = rig.description().makeView(rig.services(), rig.source, rig.coordinator);
    DazirWorldView::dismantle(*view, *rig.coordinator);
    // The stored completion still runs after the teardown, but it must not call the maker, so made
    // stays 0.
    rig.source.arrive();
    EXPECT_EQ(rig.source.made, 0);
    EXPECT_FALSE(view->renderer());
}

TEST(DazirWorldView, WithoutADeviceOnlyTheFailureShows)
{
    HostRig rig;
    auto services = rig.services();
    services.device = nullptr;
    auto view = rig.description().makeView(services, rig.source, rig.coordinator);
    ASSERT_TRUE(view->failureText());
    EXPECT_NE(view->failureText()->find('\n'), std::string::npos);
    // Even inside a window, a host without a device installs no frame driver, starts no timer and
    // asks the source for nothing.
    view->moveToWindow(&rig.window);
    EXPECT_FALSE(view->isFrameDriverInstalled());
    EXPECT_EQ(rig.timers.count(), 0u);
    EXPECT_TRUE(rig.source.waiting.empty());
}

TEST(DazirWorldView, TokensFireOnChangeAndTheFirstVolcanoTokenIsOnlyRecorded)
{
    HostRig rig;
    rig.source.ready = true;
    DazirWorldView d = rig.description();
    // Both tokens start non-zero, yet only the overview token acts at once; 9 merely becomes the
    // value that later volcano tokens are compared with.
    d.cameraOverviewToken = 2;
    d.volcanoPreviewToken = 9;
    auto view = d.makeView(rig.services(), rig.source, rig.coordinator);
    auto renderer = view->renderer();
    ASSERT_TRUE(renderer);
    EXPECT_TRUE(renderer->camera.retreating) << "a first non-zero overview token retreats";
    EXPECT_FALSE(renderer->volcanoPreviewElapsed);

    // Lowered by hand so that a second retreat would be noticed.
    renderer->camera.retreating = false;
    d.update(*view, *rig.coordinator);
    EXPECT_FALSE(renderer->camera.retreating) << "an unchanged token does nothing";
    // Going from 9 to 10 is a change, so the preview starts, with its elapsed time at 0.001 and
    // not at zero.
    d.volcanoPreviewToken = 10;
    d.update(*view, *rig.coordinator);
    ASSERT_TRUE(renderer->volcanoPreviewElapsed);
    EXPECT_FLOAT_EQ(*renderer->volcanoPreviewElapsed, 0.001f);
}

TEST(DazirWorldView, InstrumentFlagsClearInputAndTheZoomEchoIsNotReplayed)
{
    HostRig rig;
    rig.source.ready = true;
    DazirWorldView d = rig.description();
    int stopped = 0;
    d.onNotesStopped = [&] { ++stopped; };
    auto view = d.makeView(rig.services(), rig.source, rig.coordinator);
    view->moveToWindow(&rig.window);
    auto renderer = view->renderer();
    // A key has to be held first, or the empty set after the update would prove nothing.
    view->keyDown({124, false, {}});
    ASSERT_FALSE(view->heldKeys().empty());
    d.instrumentAudible = true;
    d.update(*view, *rig.coordinator);
    EXPECT_TRUE(view->heldKeys().empty());
    EXPECT_GE(stopped, 1);

    // The camera reports 0.4; the binding echoes it back; the camera is not told again.
    view->onZoomChanged(0.4f);
    EXPECT_NEAR(rig.zoom, 0.4, 1e-6);
    // A marker value: replaying the echoed 0.4 to the camera would move the target away from 0.9.
    // The 0.4 is still recorded as the last external zoom.
    renderer->camera.targetZoom = 0.9f;
    d.update(*view, *rig.coordinator);
    EXPECT_FLOAT_EQ(renderer->camera.targetZoom, 0.9f);
    EXPECT_NEAR(renderer->lastExternalZoom, 0.4f, 1e-6);

    // 0.2 differs from the reported 0.4, so it counts as an outside change: the pending report is
    // dropped and the renderer receives the new zoom.
    rig.zoom = 0.2; // the window's slider
    d.update(*view, *rig.coordinator);
    EXPECT_FALSE(view->reportedZoom());
    EXPECT_FLOAT_EQ(renderer->lastExternalZoom, 0.2f);
}

} // namespace
