// The ocean view's power budget, frame drivers and target retention, through its window and monitor.
#include "FlakyDevice.hpp"
#include "OceanViewSupport.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

using velmora::DazirMetalView;
using Tier = tessavin::RenderPowerBudget::Tier;

TEST(DazirMetalViewPower, TheBudgetFollowsWindowApplicationAndMachine)
{
    testing_support::OceanViewRig rig;
    auto view = rig.makeView();
    view->updateRenderingActivity();
    EXPECT_EQ(view->powerBudget().tier, Tier::hidden) << "no window";
    EXPECT_TRUE(view->isPaused());
    EXPECT_FALSE(view->hasFrameTimer());

    view->moveToWindow(&rig.window);
    EXPECT_EQ(view->powerBudget().tier, Tier::ambient);
    EXPECT_TRUE(view->isRenderingActive());
    EXPECT_TRUE(view->hasFrameTimer());
    EXPECT_EQ(view->displayLinkFPS(), 24);

    view->applicationActive = false;
    view->updateRenderingActivity();
    EXPECT_EQ(view->powerBudget().tier, Tier::hidden) << "an inactive host hides a fully visible window";
    EXPECT_FALSE(view->isRenderingActive());
    EXPECT_FALSE(view->hasFrameTimer());
    view->applicationActive = true;
    view->updateRenderingActivity();

    // Lock: away, paused but active, and inputs survive.
    rig.renderer->isDragging = true;
    view->keyDown({123, false, {}});
    rig.events.inject(kit::SystemEvent::screenLocked);
    EXPECT_EQ(view->powerBudget().tier, Tier::away);
    EXPECT_TRUE(view->isPaused());
    EXPECT_TRUE(view->isRenderingActive());
    EXPECT_FALSE(view->hasFrameTimer());
    EXPECT_EQ(view->heldKeys().size(), 1u) << "away keeps inputs";
    rig.events.inject(kit::SystemEvent::screenUnlocked);
    EXPECT_FALSE(view->isPaused());

    // Reduced motion leaves the rate to the frame routine.
    view->preferredFramesPerSecond = 17;
    view->reducedMotion = true;
    view->updateRenderingActivity();
    EXPECT_TRUE(view->powerBudget().drawsOnlyOnChange);
    EXPECT_EQ(view->preferredFramesPerSecond, 17);
    view->reducedMotion = false;

    rig.power->setOnBattery(true);
    EXPECT_EQ(view->preferredFramesPerSecond, 12) << "the monitor's change re-evaluates at once";

    rig.window.visible = false;
    view->windowStateChanged();
    EXPECT_EQ(view->powerBudget().tier, Tier::hidden);
    EXPECT_TRUE(view->heldKeys().empty()) << "hiding clears inputs";
}

TEST(DazirMetalViewPower, AHiddenViewKeepsItsTargetsForAMinuteUnlessARestOverlayShows)
{
    testing_support::OceanViewRig rig;
    auto view = rig.makeView();
    view->moveToWindow(&rig.window);
    rig.renderer->ensureSceneTargets(64, 64);
    ASSERT_TRUE(rig.renderer->sceneTargets().exists());

    rig.window.visible = false;
    view->windowStateChanged();
    rig.timers.advance(30);
    rig.window.visible = true;
    view->windowStateChanged();
    EXPECT_TRUE(rig.renderer->sceneTargets().exists()) << "hidden 30 s: kept";

    rig.window.visible = false;
    view->windowStateChanged();
    rig.timers.advance(60.4);
    EXPECT_TRUE(rig.renderer->sceneTargets().exists()) << "the clock starts afresh";
    rig.timers.advance(5.1);
    EXPECT_FALSE(rig.renderer->sceneTargets().exists()) << "released between 60.5 and 65.5 s";

    // Two rest overlays see each other; a hidden one releases at once.
    testing_support::FakeViewWindow otherWindow;
    auto overlay = rig.makeView();
    overlay->isRestOverlay = true;
    auto second = std::make_unique<DazirMetalView>(rig.services());
    auto secondRenderer = rig.rendererRig.make();
    second->setRenderer(secondRenderer);
    second->isRestOverlay = true;
    secondRenderer->ensureSceneTargets(64, 64);
    second->moveToWindow(&otherWindow);
    overlay->moveToWindow(&rig.window);
    EXPECT_EQ(rig.monitor.restOverlayCount(), 2u);
    otherWindow.visible = false;
    second->windowStateChanged();
    EXPECT_FALSE(secondRenderer->sceneTargets().exists()) << "another overlay is active: at once";
    overlay->moveToWindow(nullptr);
    second->moveToWindow(nullptr);
    EXPECT_EQ(rig.monitor.restOverlayCount(), 0u);
}

// A rest overlay counts for the views of its own monitor only: one that shows in another program (another
// monitor, as two programs in one test process have) leaves a hidden view here its minute.
TEST(DazirMetalViewPower, ARestOverlayOfAnotherMonitorLeavesAHiddenViewItsMinute)
{
    testing_support::OceanViewRig elsewhere;
    auto overlay = elsewhere.makeView();
    overlay->isRestOverlay = true;
    overlay->moveToWindow(&elsewhere.window);

    testing_support::OceanViewRig rig;
    auto view = rig.makeView();
    view->moveToWindow(&rig.window);
    rig.renderer->ensureSceneTargets(64, 64);
    rig.window.visible = false;
    view->windowStateChanged();
    EXPECT_TRUE(rig.renderer->sceneTargets().exists()) << "no overlay of this monitor shows";
    rig.timers.advance(65.6);
    EXPECT_FALSE(rig.renderer->sceneTargets().exists()) << "released once its minute is up";
}

TEST(DazirMetalViewPower, TimerTicksDrawOneFrameAtATimeAndDropWhatAResizeMadeStale)
{
    testing_support::OceanViewRig rig;
    auto view = rig.makeView();
    view->moveToWindow(&rig.window);

    view->acquireTimerDrawable();
    view->acquireTimerDrawable(); // a busy tick does nothing
    EXPECT_EQ(rig.posted.size(), 1u);
    rig.drain();
    EXPECT_EQ(rig.frames, 1);
    EXPECT_EQ(view->timerAcquireCount(), 1);

    view->acquireTimerDrawable();
    view->setBounds(900, 600); // resize while acquiring: its own request is skipped
    rig.drain();
    EXPECT_EQ(rig.frames, 1);
    EXPECT_EQ(view->timerStaleDrawableCount(), 1);

    view->setBounds(1000, 600); // no request in flight: asks at once
    rig.drain();
    EXPECT_EQ(rig.frames, 2);
    EXPECT_EQ(view->currentDrawableSize(), (DazirMetalView::PixelSize{1000, 600}));

    rig.drawables.allBusy = true;
    view->acquireTimerDrawable();
    rig.drain();
    EXPECT_EQ(view->timerNilDrawableCount(), 1);
    EXPECT_EQ(rig.frames, 2);

    rig.drawables.allBusy = false;
    rig.timers.advance(1.0);
    rig.drain();
    EXPECT_GE(rig.frames, 3) << "the frame timer drives acquisitions";

    view->moveToWindow(nullptr);
    EXPECT_FALSE(view->hasFrameTimer()) << "a view out of a window holds no frame timer";
    EXPECT_TRUE(view->hasReleaseTimer()) << "only the timer that will free its targets";
    EXPECT_EQ(rig.timers.count(), 1u);
}

TEST(DazirMetalViewPower, DriverChoiceRatesAndDrawableSizes)
{
    const auto driverFor = [](std::optional<std::string> value) {
        kit::Environment::Variables variables;
        if (value) {
            variables["VELMORA_FRAME_DRIVER"] = *value;
        }
        return DazirMetalView::frameDriverFrom(kit::Environment(variables));
    };
    EXPECT_EQ(driverFor("display-link"), DazirMetalView::FrameDriver::displayLink);
    for (const char* other : {"Display-link", "display-link ", "timer", ""}) {
        EXPECT_EQ(driverFor(std::string(other)), DazirMetalView::FrameDriver::timer) << other;
    }
    EXPECT_EQ(driverFor(std::nullopt), DazirMetalView::FrameDriver::timer);

    EXPECT_EQ(DazirMetalView::displayLinkRange(60), (DazirMetalView::FrameRateRange{24, 60, 60}));
    EXPECT_EQ(DazirMetalView::displayLinkRange(12), (DazirMetalView::FrameRateRange{12, 12, 12}));

    EXPECT_EQ(DazirMetalView::drawableSize(2880, 1800, 2, false).width, 1920u);
    EXPECT_EQ(DazirMetalView::drawableSize(2880, 1800, 2, true).width, 1600u);
    EXPECT_EQ(DazirMetalView::drawableSize(800, 600, 2, false), (DazirMetalView::PixelSize{1600, 1200}));
    EXPECT_EQ(DazirMetalView::drawableSize(0.5, 0, 2, false), (DazirMetalView::PixelSize{1, 1}));
}

TEST(DazirMetalViewPower, ThePacedDriverDrawsOnTheWindowsUpdatesAndStopsAsking)
{
    testing_support::OceanViewRig rig;
    rig.environment["VELMORA_FRAME_DRIVER"] = "display-link";
    auto view = rig.makeView();
    view->moveToWindow(&rig.window);
    EXPECT_EQ(rig.window.updateRequests, 1);
    EXPECT_FALSE(view->hasFrameTimer()) << "no frame timer with the paced driver";
    view->displayLinkUpdate();
    EXPECT_EQ(rig.frames, 1);
    EXPECT_EQ(rig.window.updateRequests, 2);
    EXPECT_EQ(view->currentDisplayLinkRange(), (DazirMetalView::FrameRateRange{24, 24, 24}));

    rig.window.visible = false;
    view->windowStateChanged();
    view->displayLinkUpdate();
    EXPECT_EQ(rig.frames, 1) << "a hidden view draws nothing";
    EXPECT_EQ(rig.window.updateRequests, 2);
}

TEST(DazirMetalViewPower, WithoutARendererOrDeviceNothingIsDrawn)
{
    testing_support::OceanViewRig rig;
    auto bare = rig.makeView(false);
    bare->moveToWindow(&rig.window);
    bare->acquireTimerDrawable();
    EXPECT_TRUE(rig.posted.empty());

    auto services = rig.services();
    services.device = nullptr;
    DazirMetalView noDevice(services);
    noDevice.moveToWindow(&rig.window);
    EXPECT_FALSE(noDevice.isFrameDriverInstalled());
    EXPECT_FALSE(noDevice.hasFrameTimer());
}

} // namespace

namespace {

// The drawn scale per side after a frame of `seconds` at a frame interval of `interval`, step by step.
TEST(DazirMetalViewPower, TheDrawnScaleStepsDownOnSlowFramesToItsFloorAndBackUpOnFastOnes)
{
    struct Case {
        double scale, seconds, interval, floor, expected;
        const char* label;
    };
    const double step = DazirMetalView::drawnScaleStep;
    const double gpu = DazirMetalView::minimumDrawnScale;
    const double software = DazirMetalView::softwareMinimumDrawnScale;
    const Case cases[] = {
        {1, 0.2, 1.0 / 24, gpu, step, "slower than the interval: one step down"},
        {0.55, 3.0, 1.0 / 24, gpu, 0.5, "never below half"},
        {0.55, 3.0, 1.0 / 24, software, 0.55 * step, "a software rasteriser's floor lies lower"},
        {0.45, 3.0, 1.0 / 24, software, 0.4, "never below its floor"},
        {0.4, 0.01, 1.0 / 24, software, 0.4 / step, "faster than half the interval: one step up"},
        {0.95, 0.001, 1.0 / 24, gpu, 1, "never above the window's pixels"},
        {0.7, 0.03, 1.0 / 24, gpu, 0.7, "between half and the whole interval: held"},
        {0.7, std::numeric_limits<double>::quiet_NaN(), 1.0 / 24, gpu, 0.7, "no measure: held"},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(DazirMetalView::nextDrawnScale(c.scale, c.seconds, c.interval, c.floor), c.expected)
            << c.label;
    }
}

// The floor follows the device: a software rasteriser shades every pixel of every pass on the CPU and draws
// down to 0.4 a side, a GPU down to half; a floor the host hands in wins over both.
TEST(DazirMetalViewPower, OnlyASoftwareRasteriserDrawsBelowHalfTheWindow)
{
    struct Rasteriser : FlakyDevice {
        bool software = false;
        bool isSoftwareRasterizer() const override { return software; }
    };
    const auto device = std::make_shared<Rasteriser>();
    testing_support::OceanViewRig rig;
    auto services = rig.services();
    services.device = device;
    EXPECT_DOUBLE_EQ(DazirMetalView(services).drawnScaleFloor(), DazirMetalView::minimumDrawnScale);
    device->software = true;
    EXPECT_DOUBLE_EQ(DazirMetalView(services).drawnScaleFloor(), DazirMetalView::softwareMinimumDrawnScale);
    services.drawnScaleFloor = 0.5;
    EXPECT_DOUBLE_EQ(DazirMetalView(services).drawnScaleFloor(), 0.5);
}

// Through the view: frames that take longer than the driver's interval shrink the drawable to half the
// window's pixels per side, and quick frames bring it back to the whole window.
TEST(DazirMetalViewPower, SlowFramesDrawASmallerPictureAndQuickOnesTheWholeWindow)
{
    testing_support::OceanViewRig rig;
    double frameCost = 0;
    auto services = rig.services();
    services.drawFrame = [&](velmora::DazirRenderer&, const DazirMetalView::Drawable&) {
        ++rig.frames;
        rig.timers.now += frameCost; // the frame's time as the view's clock sees it
        return velmora::DazirRenderer::FrameStatus::submitted;
    };
    DazirMetalView view(services);
    rig.renderer = rig.rendererRig.make();
    view.setRenderer(rig.renderer);
    view.setBounds(800, 600);
    view.moveToWindow(&rig.window);
    const DazirMetalView::PixelSize whole = view.currentDrawableSize();
    const auto frame = [&] {
        view.acquireTimerDrawable();
        rig.drain();
    };

    frame();
    EXPECT_DOUBLE_EQ(view.drawnScale(), 1) << "a frame that costs nothing keeps every pixel";
    frameCost = 2.0; // a software rasteriser's frame
    for (int i = 0; i < 12; ++i) {
        frame();
    }
    EXPECT_DOUBLE_EQ(view.drawnScale(), view.drawnScaleFloor());
    EXPECT_EQ(view.currentDrawableSize(), DazirMetalView::scaled(whole, view.drawnScaleFloor()));

    frameCost = 0.001;
    for (int i = 0; i < 12 * DazirMetalView::quickFramesToRaise; ++i) {
        frame();
    }
    EXPECT_DOUBLE_EQ(view.drawnScale(), 1);
    EXPECT_EQ(view.currentDrawableSize(), whole);
    view.moveToWindow(nullptr);
}

// A held main thread shows the pictures that finished meanwhile one right after the other, and the one
// behind reads as taking no time: the scale goes up only on a run of quick frames, so such a burst leaves it
// (and every target drawn at it) as it was.
TEST(DazirMetalViewPower, OnlyARunOfQuickFramesRaisesTheDrawnScale)
{
    constexpr double slow = 0.2, held = 0.9, quick = 0.001, middling = 0.03; // at 24 frames a second
    const int run = DazirMetalView::quickFramesToRaise;
    const double floor = 0.4;
    struct Case {
        std::vector<double> frames;
        double expected;
        const char* label;
    };
    const auto quickFrames = [=](int count) { return std::vector<double>(std::size_t(count), quick); };
    const auto joined = [](std::vector<double> a, const std::vector<double>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const Case cases[] = {
        {{held, quick}, floor, "one picture shown right behind a held one"},
        {{held, quick, quick, slow, held, quick, quick},
         floor,
         "the drawable pool's pictures behind it, twice"},
        {joined(joined(quickFrames(run - 1), {middling}), quickFrames(run - 1)), floor,
         "quick frames broken by one that is not"},
        {quickFrames(run), floor / DazirMetalView::drawnScaleStep, "a run of quick frames: one step up"},
        {quickFrames(2 * run), floor / DazirMetalView::drawnScaleStep / DazirMetalView::drawnScaleStep,
         "two runs: two steps"},
        {joined(joined(quickFrames(run - 1), {slow}), {quick}), floor, "a slow frame ends the run"},
    };
    for (const Case& c : cases) {
        testing_support::OceanViewRig rig;
        auto services = rig.services();
        services.drawnScaleFloor = floor;
        services.initialDrawnScale = floor;
        DazirMetalView view(services);
        view.preferredFramesPerSecond = 24;
        for (const double seconds : c.frames) {
            view.frameFinished(seconds);
        }
        EXPECT_DOUBLE_EQ(view.drawnScale(), c.expected) << c.label;
    }
}

// A view opened beside another on the same device (a rest cover's world over the main window's) starts at
// the scale it is given, within the floor and the whole window: its first drawable is already the smaller
// one.
TEST(DazirMetalViewPower, AViewStartsAtTheDrawnScaleItIsGiven)
{
    const auto firstDrawable = [](std::optional<double> initial) {
        testing_support::OceanViewRig rig;
        auto services = rig.services();
        services.initialDrawnScale = initial;
        DazirMetalView view(services);
        rig.renderer = rig.rendererRig.make();
        view.setRenderer(rig.renderer);
        view.setBounds(800, 600);
        view.moveToWindow(&rig.window);
        const std::pair<double, DazirMetalView::PixelSize> first{view.drawnScale(),
                                                                 view.currentDrawableSize()};
        view.moveToWindow(nullptr);
        return first;
    };
    const auto [wholeScale, whole] = firstDrawable(std::nullopt);
    EXPECT_DOUBLE_EQ(wholeScale, 1);
    const auto [half, halfSize] = firstDrawable(0.5);
    EXPECT_DOUBLE_EQ(half, 0.5);
    EXPECT_EQ(halfSize, DazirMetalView::scaled(whole, 0.5));
    testing_support::OceanViewRig floorRig;
    const DazirMetalView floorView(floorRig.services());
    EXPECT_DOUBLE_EQ(firstDrawable(0.1).first, floorView.drawnScaleFloor()) << "never below the floor";
    EXPECT_DOUBLE_EQ(firstDrawable(3).first, 1) << "never past the whole window";
}

} // namespace
