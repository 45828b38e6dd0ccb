// The ocean view as a window runs it under reduced motion, where its budget asks for frames only on change:
// the host's description applied to a view with the timer driver, each frame through the frame routine into
// the view's drawable pool, the renderer over the world's shared set. Every clock is the hand-driven timers'
// uptime, so the main loop runs at the test's pace.
#include "FrameRig.hpp"
#include "OceanViewSupport.hpp"

#include "velmora/world/DazirDrawablePool.hpp"
#include "velmora/world/DazirFrameEntry.hpp"
#include "velmora/world/DazirWorldView.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

namespace {

using namespace velmora;

struct TimersUptime : kit::UptimeClock {
    const testing_support::ManualWorldTimers* timers = nullptr;
    double uptime() const override { return timers->now; }
};

// The shared set exists already: the host makes its renderer at once.
struct ReadySource : DazirRendererSource {
    Maker maker;
    std::optional<Maker> cached() override { return maker; }
    void load(Completion completion) override { completion(maker, std::nullopt); }
};

struct StillViewRig {
    testing_support::ManualWorldTimers timers;
    std::deque<std::function<void()>> posted;
    testing_support::FakeViewWindow window;
    std::shared_ptr<kit::FixedPowerStatus> power = std::make_shared<kit::FixedPowerStatus>();
    kit::HeadlessSystemEvents events;
    RenderPowerMonitor monitor{RenderPowerMonitor::Services{power, &events, nullptr, &timers}};
    DazirDrawablePool drawables{headlessDevice()};
    TimersUptime uptime;
    testing_support::FixedWallClock wall;
    std::shared_ptr<const DazirSharedResources> resources = testing_support::worldSet(4);
    ReadySource source;
    std::shared_ptr<DazirWorldView::Coordinator> coordinator =
        std::make_shared<DazirWorldView::Coordinator>();
    std::shared_ptr<DazirMetalView> view;
    std::vector<bool> frames; // per frame the driver ran: whether it went to the GPU
    double zoom = 0;

    StillViewRig()
    {
        uptime.timers = &timers;
        source.maker = [this](const DazirRenderSurface& surface) {
            DazirRenderer::Borrowed borrowed;
            borrowed.sceneSampleCount = 4;
            borrowed.resources = resources;
            borrowed.clearance = resources->clearance;
            DazirRenderer::Services s;
            s.wallClock = &wall;
            s.uptimeClock = &uptime;
            s.environment = kit::Environment(kit::Environment::Variables{});
            s.restCosmosEnabled = [] { return false; };
            s.useProcessTelemetry = false;
            s.today = [] { return kit::Date{800'000'000}; };
            return std::make_shared<DazirRenderer>(surface, borrowed, s);
        };
    }

    DazirMetalView::Services services()
    {
        DazirMetalView::Services s;
        s.device = headlessDevice();
        s.timers = &timers;
        s.post = [this](std::function<void()> job) { posted.push_back(std::move(job)); };
        s.drawables = &drawables;
        s.drawFrame = [this](DazirRenderer& renderer, const DazirMetalView::Drawable& drawable) {
            frames.push_back(DazirFrameEntry::draw(renderer, *view, drawable));
            drawables.finished(drawable.id);
        };
        s.monitor = &monitor;
        s.environment = kit::Environment(kit::Environment::Variables{});
        return s;
    }

    DazirWorldView description()
    {
        DazirWorldView d;
        d.reducedMotion = true;
        d.zoom = {[this] { return zoom; }, [this](double z) { zoom = z; }};
        return d;
    }

    void show(const DazirWorldView& d)
    {
        view = d.makeView(services(), source, coordinator);
        view->setBounds(240, 150);
        view->moveToWindow(&window);
        d.update(*view, *coordinator);
    }

    // The main loop for `seconds`: due timers fire, then the acquisitions they posted run.
    void run(double seconds)
    {
        const double step = 1.0 / 96;
        for (double ran = 0; ran < seconds - 1e-9; ran += step) {
            timers.advance(step);
            while (!posted.empty()) {
                auto job = std::move(posted.front());
                posted.pop_front();
                job();
            }
        }
    }

    long drawn() const { return std::count(frames.begin(), frames.end(), true); }
};

TEST(DazirStillView, AStillSceneIsDrawnOnceThenHeldAtAQuarterOfTheRate)
{
    StillViewRig rig;
    rig.show(rig.description());
    ASSERT_TRUE(rig.view->renderer());
    EXPECT_EQ(rig.view->preferredFramesPerSecond, 24);
    rig.run(1);
    ASSERT_GE(rig.frames.size(), 2u);
    EXPECT_TRUE(rig.frames[0]);
    EXPECT_FALSE(rig.frames[1]) << "the second identical frame is unchanged";
    EXPECT_EQ(rig.drawn(), 1);
    EXPECT_EQ(rig.view->preferredFramesPerSecond, 4) << "an unchanged frame lowers the driver's rate";

    const std::size_t before = rig.frames.size();
    rig.run(2);
    EXPECT_NEAR(double(rig.frames.size() - before), 8, 1) << "four frames a second while nothing changes";
    EXPECT_EQ(rig.drawn(), 1);
}

TEST(DazirStillView, AChangeIsDrawnAndRestoresTheRate)
{
    StillViewRig rig;
    rig.show(rig.description());
    rig.run(1);
    ASSERT_EQ(rig.view->preferredFramesPerSecond, 4);

    DazirWorldView changed = rig.description();
    changed.progress = 0.6;
    changed.update(*rig.view, *rig.coordinator);
    const long drawnBefore = rig.drawn();
    rig.run(0.5);
    EXPECT_GT(rig.drawn(), drawnBefore) << "the eased progress changes the picture";
    EXPECT_EQ(rig.view->preferredFramesPerSecond, 24) << "a changed frame restores the budget's rate";
}

} // namespace
