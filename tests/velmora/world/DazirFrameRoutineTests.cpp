// The frame routine through `drawFrame`: which frames are drawn, skipped or refused, what each reports, and
// what the routine's clocks do across real submitted frames.
#include "FrameRig.hpp"
#include "OceanViewSupport.hpp"

#include "kit/foundation/MainQueue.hpp"
#include "kit/gpu/CommandExecutor.hpp"
#include "kit/gpu/CommandQueue.hpp"
#include "kit/gpu/RenderThread.hpp"
#include "support/doubles/RenderThreadLatch.hpp"
#include "velmora/world/view/DazirFrameEntry.hpp"
#include "velmora/world/frame/DazirFrameTelemetry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

namespace {

using namespace velmora;
using testing_support::FrameRig;
using Status = DazirRenderer::FrameStatus;

// Runs submitted buffers on the real GL backend but completes them only when `hold` is off, so frames stay
// "on the GPU" as long as a test wants.
struct HoldingExecutor : kit::CommandExecutor {
    std::shared_ptr<kit::CommandQueue> real = headlessDevice()->makeCommandQueue();
    bool hold = false;
    void submit(kit::CommandBuffer& buffer) override { real->executor().submit(buffer); }
    void poll() override
    {
        if (!hold) {
            real->executor().poll();
        }
    }
    void waitUntilCompleted(kit::CommandBuffer& buffer) override
    {
        real->executor().waitUntilCompleted(buffer);
    }
};

struct HoldingDevice : FlakyDevice {
    std::shared_ptr<HoldingExecutor> executor = std::make_shared<HoldingExecutor>();
    std::shared_ptr<kit::CommandQueue> makeCommandQueue() override
    {
        return std::make_shared<kit::CommandQueue>(executor);
    }
};

struct Routine : ::testing::Test {
    std::shared_ptr<HoldingDevice> device = std::make_shared<HoldingDevice>();
    FrameRig rig{1};
    std::vector<std::string> written;
    DazirFrameTelemetry recorder{"/nonexistent/telemetry.json", false,
                                 [](const std::filesystem::path&, const std::string&) { return true; }};
    std::shared_ptr<DazirRenderer> renderer;

    void SetUp() override
    {
        rig.surface.held = device;
        rig.telemetry = &recorder;
        renderer = rig.make();
    }
    // Waits for every frame on the GPU and hands their slots back.
    void settle()
    {
        device->executor->hold = false;
        auto fence = renderer->queue()->makeCommandBuffer();
        fence->commit();
        fence->waitUntilCompleted();
        renderer->queue()->poll();
    }
    Status frameAfter(double seconds)
    {
        rig.uptime.value += seconds;
        return renderer->drawFrame(rig.surface);
    }
    std::vector<std::string> statuses() const
    {
        std::vector<std::string> words;
        for (const auto& frame : recorder.snapshot().frames) {
            words.push_back(frame.status);
        }
        return words;
    }
};

TEST_F(Routine, AStalledFrameAdvancesTheSceneByOneCappedStep)
{
    EXPECT_EQ(frameAfter(2), Status::submitted);
    EXPECT_FLOAT_EQ(renderer->time, 0.08f);
    EXPECT_NEAR(renderer->weatherTime, 0.08, 1e-6);
    EXPECT_DOUBLE_EQ(renderer->lastFrame, rig.uptime.value);
    EXPECT_DOUBLE_EQ(renderer->lightningTime, 2);
}

TEST_F(Routine, ReducedMotionFreezesSceneWeatherAndCatalogClocksOnly)
{
    renderer->reducedMotion = true;
    const double interaction = renderer->secondsSinceInteraction();
    frameAfter(0.05);
    EXPECT_EQ(renderer->time, 0);
    EXPECT_EQ(renderer->weatherTime, 0);
    EXPECT_EQ(renderer->catalogTime, 0);
    EXPECT_DOUBLE_EQ(renderer->lastFrame, rig.uptime.value);
    EXPECT_GT(renderer->lightningTime, 0);
    EXPECT_NEAR(renderer->secondsSinceInteraction(), interaction + 0.05, 1e-6);
}

TEST_F(Routine, WeatherPaceIsCappedZeroedAndGuarded)
{
    struct Case {
        double pace, rate;
    };
    for (const Case c : {Case{0, 0}, Case{-1, 0}, Case{20, 12}, Case{std::nan(""), 1}}) {
        renderer->weatherPace = c.pace;
        const double before = renderer->weatherTime;
        frameAfter(0.05);
        EXPECT_NEAR(renderer->weatherTime - before, 0.05 * c.rate, 1e-5) << c.pace;
    }
}

TEST_F(Routine, ADrawOnlyOnChangeBudgetSkipsAnIdenticalFrameAndSlowsTheRate)
{
    rig.surface.budget = DazirRenderSurface::Budget{30, true};
    EXPECT_EQ(frameAfter(0.02), Status::submitted);
    EXPECT_EQ(rig.surface.framesPerSecond, 30);
    // No time passes and nothing changes: the same picture.
    EXPECT_EQ(frameAfter(0), Status::unchanged);
    EXPECT_EQ(rig.surface.framesPerSecond, 4);
    WorldCatalogSettings settings = renderer->catalogSettings();
    settings.zone = settings.zone == "all" ? "sea" : "all";
    renderer->setCatalogSettings(settings);
    EXPECT_EQ(frameAfter(0), Status::submitted);
    EXPECT_EQ(rig.surface.framesPerSecond, 30);
    EXPECT_EQ(frameAfter(0), Status::unchanged);
    settle();
    renderer->releaseSceneTargets();
    EXPECT_EQ(frameAfter(0), Status::submitted) << "released targets always draw the next frame";

    rig.surface.budget = DazirRenderSurface::Budget{2, true};
    EXPECT_EQ(frameAfter(0), Status::unchanged);
    EXPECT_EQ(rig.surface.framesPerSecond, 2) << "min(rate, 4)";
}

TEST_F(Routine, ASurfaceWithoutBudgetDrawsEveryFrame)
{
    EXPECT_EQ(frameAfter(0), Status::submitted);
    settle();
    EXPECT_EQ(frameAfter(0), Status::submitted);
    EXPECT_FALSE(renderer->lastStillSignature.has_value());
}

TEST_F(Routine, TwoFramesOnTheGpuRefuseAThirdUntilOneCompletes)
{
    device->executor->hold = true;
    EXPECT_EQ(frameAfter(0.016), Status::submitted);
    EXPECT_EQ(frameAfter(0.016), Status::submitted);
    EXPECT_EQ(renderer->framesInFlight(), 2);
    EXPECT_EQ(frameAfter(0.016), Status::inFlight);
    settle();
    EXPECT_EQ(renderer->framesInFlight(), 0);
    EXPECT_EQ(frameAfter(0.016), Status::submitted);
}

TEST_F(Routine, PausedSurfacesOnlyMoveTheLastFrameClock)
{
    rig.surface.paused = true;
    EXPECT_EQ(frameAfter(1), Status::paused);
    EXPECT_EQ(renderer->time, 0);
    EXPECT_TRUE(statuses().empty()) << "no attempt is recorded";
    // A supplied drawable is drawn even while paused.
    EXPECT_EQ(renderer->drawFrame(rig.surface, testing_support::displayTexture(64, 40)), Status::submitted);
}

TEST_F(Routine, EveryStatusWordReachesTheTelemetry)
{
    EXPECT_EQ(frameAfter(0.01), Status::submitted);
    settle();
    rig.surface.budget = DazirRenderSurface::Budget{30, true};
    EXPECT_EQ(frameAfter(0), Status::submitted);
    EXPECT_EQ(frameAfter(0), Status::unchanged);
    settle();
    rig.surface.budget.reset();
    device->executor->hold = true;
    frameAfter(0);
    frameAfter(0);
    EXPECT_EQ(frameAfter(0), Status::inFlight);
    settle();
    auto drawable = rig.surface.drawable;
    rig.surface.drawable = nullptr;
    EXPECT_EQ(frameAfter(0), Status::drawable);
    rig.surface.drawable = drawable;
    renderer->releaseSceneTargets();
    device->failTextureAt = static_cast<int>(device->textureRequests.size()) + 1;
    EXPECT_EQ(frameAfter(0), Status::encodeFailure) << "a refused scene target abandons the frame";
    settle();
    EXPECT_EQ(renderer->framesInFlight(), 0) << "the slot is handed back";
    device->failTextureAt = 0;
    EXPECT_EQ(frameAfter(0), Status::submitted) << "the next frame makes the targets again";
    EXPECT_EQ(statuses(),
              (std::vector<std::string>{"submitted", "submitted", "unchanged", "submitted", "submitted",
                                        "inFlight", "drawable", "encodeFailure", "submitted"}));
}

TEST_F(Routine, NoMenuCaptureWithoutItsCallbackAndAtMostOneEveryTwoSecondsWithIt)
{
    frameAfter(0.1);
    EXPECT_EQ(renderer->lastMenuSceneCaptureUptime, -std::numeric_limits<double>::infinity());
    int captures = 0;
    renderer->onMenuSceneContext = [&](const MenuPlanetSceneSnapshot&) { ++captures; };
    frameAfter(0.1);
    EXPECT_DOUBLE_EQ(renderer->lastMenuSceneCaptureUptime, rig.uptime.value);
    settle();
    frameAfter(1);
    settle();
    frameAfter(1.5);
    settle();
    EXPECT_EQ(captures, 2) << "at the first frame and 2.5 s later, not 1 s later";
}

TEST_F(Routine, TheVolcanoFollowsItsEventThroughTheFrames)
{
    tessavin::WorldEcosystemState state;
    state.presentationTime = 100;
    state.volcano = tessavin::WorldVolcanoEvent{"eruption", 90};
    renderer->setEcosystemState(state);
    frameAfter(0.05);
    // The eruption is placed before the scene clock moves: 100 − 90.
    EXPECT_NEAR(renderer->volcanoElapsed, 10, 1e-4);
    state.volcano = tessavin::WorldVolcanoEvent{"eruption", 97};
    state.presentationTime = 100 + renderer->time;
    renderer->setEcosystemState(state);
    frameAfter(0.05);
    EXPECT_NEAR(renderer->volcanoElapsed, 3.05f, 1e-4) << "a target moved by more than 1.5 s is jumped to";
    frameAfter(0.05);
    EXPECT_NEAR(renderer->volcanoElapsed, 3.1f, 1e-4) << "then it follows the scene clock";
}

TEST_F(Routine, ShownCreaturesAreLookedForAtMostOncePerSceneSecondAndNeverInPreview)
{
    renderer->onWorldPresented = [](const std::vector<std::string>&) {};
    rig.surface.drawable =
        testing_support::displayTexture(64, 40); // only the drawn frames look: keep them small
    std::vector<float> looks;                    // the scene times the frames looked for shown creatures
    const auto run = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            frameAfter(0.08);
            settle();
            if (looks.empty() || renderer->lastWorldPresentationNotice != looks.back()) {
                looks.push_back(renderer->lastWorldPresentationNotice);
            }
        }
    };
    run(25); // two scene seconds
    ASSERT_EQ(looks.size(), 2u);
    EXPECT_NEAR(looks[0], 0.08f, 1e-6f) << "the first frame looks";
    EXPECT_GT(looks[1] - looks[0], 1.0f) << "then not before a scene second has passed";

    renderer->worldInput.isPreview = true;
    run(20);
    EXPECT_EQ(looks.size(), 2u) << "a preview never reports what it shows";
}

// Frames on a render thread of their own: while one is held there the main thread still runs its queue, a
// third frame is dropped (not queued behind the two in flight), the finished frames come back through the
// main queue and free their slots, and ending the renderer's rendering joins the thread.
TEST(RenderThreadRoutine, TheMainThreadRunsWhileAFrameIsDrawnAndAThirdFrameIsDropped)
{
    FrameRig rig{1};
    rig.renderGroup = headlessGroup();
    DazirFrameTelemetry recorder{"/nonexistent/telemetry.json", false,
                                 [](const std::filesystem::path&, const std::string&) { return true; }};
    rig.telemetry = &recorder;
    const auto renderer = rig.make();
    kit::RenderThread* thread = renderer->renderThread();
    ASSERT_NE(thread, nullptr);
    ASSERT_TRUE(thread->isRunning());
    kit::RenderThreadLatch latch;
    latch.holdEachBufferOf(*thread);
    const auto frame = [&](double seconds) {
        rig.uptime.value += seconds;
        return renderer->drawFrame(rig.surface);
    };

    EXPECT_EQ(frame(0.016), Status::submitted);
    latch.waitForEntries(1); // the first frame is on the render thread, held there
    EXPECT_EQ(frame(0.016), Status::submitted);
    EXPECT_EQ(frame(0.016), Status::inFlight) << "a third frame is dropped, the routine never waits";
    EXPECT_EQ(renderer->framesInFlight(), 2);
    bool ran = false;
    kit::MainQueue::shared().post([&ran] { ran = true; });
    kit::MainQueue::shared().drain();
    EXPECT_TRUE(ran) << "the main thread's queue runs while the frame is drawn";
    EXPECT_NE(latch.thread, std::this_thread::get_id());

    latch.release();
    while (renderer->framesInFlight() > 0) {
        if (kit::MainQueue::shared().drain() == 0) {
            std::this_thread::yield();
        }
    }
    EXPECT_EQ(frame(0.016), Status::submitted) << "slots come back with the finished frames";
    const auto frames = recorder.snapshot().frames;
    ASSERT_GE(frames.size(), 2u);
    EXPECT_TRUE(frames[0].gpuMilliseconds.has_value()) << "completion reaches the telemetry";
    EXPECT_FALSE(frames[0].passes.empty()) << "with the time of every pass";

    EXPECT_TRUE(renderer->stopRendering(std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(thread->isRunning()) << "joined";
    EXPECT_EQ(renderer->framesInFlight(), 0) << "the frame cut short still hands its slot back";
    EXPECT_EQ(frame(0.016), Status::submitted) << "a frame after the stop fails on commit, never blocks";
    EXPECT_EQ(renderer->framesInFlight(), 0);
}

// The ocean view's timer driver over a renderer whose frames stay on the GPU until the test lets them finish,
// as a software rasteriser's frames stay for a whole second while the driver ticks 24 times: the view asks
// for a frame only while the renderer has a slot for it, and its heartbeat counts drawn frames, attempts that
// drew nothing, and ticks that asked nothing apart.
struct PacedView : Routine {
    testing_support::OceanViewRig ocean;
    // Output textures the renderer can draw into; every one busy when `allBusy`.
    struct Textures : DazirMetalView::DrawableSource {
        std::shared_ptr<kit::Texture> texture = testing_support::displayTexture(480, 300);
        bool allBusy = false;
        std::optional<DazirMetalView::Drawable> next(DazirMetalView::PixelSize) override
        {
            return allBusy ? std::nullopt : std::optional<DazirMetalView::Drawable>({0, texture});
        }
    } textures;
    int asked = 0;
    std::vector<std::string> lines;
    std::unique_ptr<DazirMetalView> view;

    void SetUp() override
    {
        Routine::SetUp();
        ocean.environment["VELMORA_FRAME_TELEMETRY_PATH"] = "/nonexistent/telemetry.json";
        DazirMetalView::Services s = ocean.services();
        s.device = device;
        s.drawables = &textures;
        s.drawFrame = [this](DazirRenderer& r, const DazirMetalView::Drawable& drawable) {
            ++asked;
            return DazirFrameEntry::draw(r, *view, drawable);
        };
        s.diagnosticLine = [this](const std::string& line) { lines.push_back(line); };
        view = std::make_unique<DazirMetalView>(s);
        view->setRenderer(renderer);
        view->setBounds(480, 300);
        view->moveToWindow(&ocean.window);
    }
    void TearDown() override { view->invalidateDisplayLink(); }
    // One tick of the frame driver, its posted step run, the scene's clock a 24th of a second on.
    void tick()
    {
        rig.uptime.value += 1.0 / 24;
        view->acquireTimerDrawable();
        ocean.drain();
    }
    std::string heartbeat()
    {
        lines.clear();
        view->reportRenderingActivity("heartbeat");
        return lines.empty() ? std::string() : lines.back();
    }
};

TEST_F(PacedView, TicksWhileTwoFramesAreInFlightAskNothingAndFramesResumeAsTheyComplete)
{
    device->executor->hold = true; // frames stay on the GPU
    for (int i = 0; i < 24; ++i) {
        tick();
    }
    EXPECT_EQ(asked, 2) << "frames asked in a second of ticks while two were on the GPU";
    EXPECT_EQ(view->framesDrawn(), 2);
    EXPECT_NE(heartbeat().find("framesDrawn=2 framesDropped=0 framesUnchanged=0 framesHeld=22"),
              std::string::npos)
        << heartbeat();

    settle(); // both frames finish
    tick();
    tick();
    EXPECT_EQ(asked, 4) << "the freed slots are asked again at the next ticks";
    EXPECT_EQ(view->framesDrawn(), 4);

    // An attempt that finds no free output texture draws nothing and is counted as dropped, not drawn.
    settle();
    textures.allBusy = true;
    tick();
    EXPECT_EQ(view->framesDrawn(), 4);
    EXPECT_NE(heartbeat().find("framesDrawn=4 framesDropped=1"), std::string::npos) << heartbeat();
}

} // namespace
