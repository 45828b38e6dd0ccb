// What the ocean view shows over its picture and around its frames: the caption of a pick (placement
// inside the edges, six seconds, following the anchor), the boundary notice, the first frame's fade-in and
// the rendering diagnostics on standard error.
#include "OceanViewSupport.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using velmora::DazirMetalView;

namespace {

// Runs the view on fake timers, drawables and a fake window, and records what it tells its host:
// overlay changes, fade-ins and diagnostic lines. The view is built by hand because its services
// need a line sink, and the diagnostics switch has to be in the environment before that. A tick
// carries one acquisition through to its frame or its failure, while advancing the timers ages
// captions and brings heartbeats.
struct OverlayRig : testing_support::OceanViewRig {
    // Declared before the view, which reports to them until it is gone.
    int overlayChanges = 0;
    std::vector<std::pair<double, double>> fades;
    std::vector<std::string> lines;
    std::unique_ptr<DazirMetalView> view;

    explicit OverlayRig(bool diagnostics = false)
    {
        if (diagnostics) {
            environment["VELMORA_FRAME_TELEMETRY_PATH"] = ""; // present is enough
        }
        // The lambda runs at once: it takes the rig's usual services and adds the line sink before
        // the view sees them.
        view = std::make_unique<DazirMetalView>([this] {
            auto s = services();
            s.diagnosticLine = [this](const std::string& line) { lines.push_back(line); };
            return s;
        }());
        renderer = rendererRig.make();
        view->setRenderer(renderer);
        view->setBounds(800, 600);
        // Fixed metrics, 6 points a character and 14 high, make caption positions computable
        // without a font.
        view->measureCaption = [](const std::string& text) {
            return std::pair<double, double>{double(text.size()) * 6, 14};
        };
        view->onOverlayChanged = [this] { ++overlayChanges; };
        view->onFadeIn = [this](double delay, double duration) { fades.emplace_back(delay, duration); };
    }
    // One timer tick's acquisition, run to its end.
    void tick()
    {
        // Acquiring only queues work. Without the drain no frame would be drawn or counted, and
        // the next tick would find the view busy.
        view->acquireTimerDrawable();
        drain();
    }
    // Returns the matching lines in the order they were written, so index 0 is the oldest.
    std::vector<std::string> linesStarting(const std::string& prefix) const
    {
        std::vector<std::string> found;
        for (const auto& line : lines) {
            if (line.starts_with(prefix)) {
                found.push_back(line);
            }
        }
        return found;
    }
};

TEST(DazirMetalViewOverlay, ACaptionStaysEightPointsInsideTheViewAndSixteenAboveTheClick)
{
    struct Case {
        DazirMetalView::Point click;
        DazirMetalView::Point origin;
    };
    // Caption "abcdefgh": 48 + 12 wide, 14 + 4 high, in an 800 × 600 view (y up).
    const Case cases[] = {
        {{400, 300}, {370, 316}}, // centred over the point, 16 above it
        {{795, 300}, {732, 316}}, // right edge: 8 inside
        {{2, 300}, {8, 316}},     // left edge
        {{400, 595}, {370, 574}}, // top: 8 below it
        {{400, -50}, {370, 8}},   // below the view: the bottom margin
    };
    for (const Case& c : cases) {
        OverlayRig rig;
        // The width is 8 × 6 + 12 = 60. At x 795, centring gives 765, which is held to 800 − 8 −
        // 60 = 732. At y 595, 16 above is 611, held to 600 − 8 − 18 = 574. At y −50 the result is
        // −34, raised to 8.
        rig.view->showEchoCaption("abcdefgh", c.click);
        ASSERT_TRUE(rig.view->echoCaption());
        EXPECT_DOUBLE_EQ(rig.view->echoCaption()->origin.x, c.origin.x) << c.click.x << "," << c.click.y;
        EXPECT_DOUBLE_EQ(rig.view->echoCaption()->origin.y, c.origin.y) << c.click.x << "," << c.click.y;
        EXPECT_DOUBLE_EQ(rig.view->echoCaption()->width, 60);
        EXPECT_DOUBLE_EQ(rig.view->echoCaption()->height, 18);
    }
}

TEST(DazirMetalViewOverlay, ACaptionLastsSixSecondsARepickRestartsThemAndTheAnchorHidesAndMovesIt)
{
    OverlayRig rig;
    rig.view->showEchoCaption("first", {100, 100});
    EXPECT_EQ(rig.overlayChanges, 1);
    rig.timers.advance(4);
    rig.view->showEchoCaption("second", {200, 100}); // replaces the first, six seconds from now
    // Eight seconds after the first caption but four after the second: a timer left over from the
    // first would have removed it by now.
    rig.timers.advance(4);
    ASSERT_TRUE(rig.view->echoCaption());
    EXPECT_EQ(rig.view->echoCaption()->text, "second");

    // Losing the anchor hides the caption but keeps it, so that it can come back when the anchor
    // does.
    rig.view->echoAnchorMoved(std::nullopt); // behind the planet
    EXPECT_TRUE(rig.view->echoCaption()->hidden);
    const int beforeMove = rig.overlayChanges;
    // The anchor is a fraction of the view: 0.5 × 600 = 300. Being the middle, it reads the same
    // from the top or the bottom edge.
    rig.view->echoAnchorMoved(velmora::DazirRenderer::ScreenPoint{0.5, 0.5});
    EXPECT_FALSE(rig.view->echoCaption()->hidden);
    EXPECT_DOUBLE_EQ(rig.view->echoCaption()->origin.y, 300 + 16);
    EXPECT_GT(rig.overlayChanges, beforeMove) << "the host redraws the caption where it went";

    // 4 + 2.5 = 6.5 seconds since the second pick. Hiding and moving the caption did not extend
    // its time.
    rig.timers.advance(2.5);
    EXPECT_FALSE(rig.view->echoCaption()) << "gone six seconds after the second pick";
    const int afterDismissal = rig.overlayChanges;
    rig.view->dismissEchoCaption();
    EXPECT_EQ(rig.overlayChanges, afterDismissal) << "nothing to take away, nothing to redraw";
}

TEST(DazirMetalViewOverlay, TheBoundaryNoticeIsMadeOnTheFirstBlockAndThenFollowsEachReport)
{
    OverlayRig rig;
    rig.view->showCameraBoundary(false);
    EXPECT_FALSE(rig.view->boundaryShown()) << "not blocked before any notice: nothing is made";
    EXPECT_EQ(rig.overlayChanges, 0);
    rig.view->showCameraBoundary(true);
    // The result is optional: empty until the first block, then true or false. That is why it is
    // compared with a value here and not just tested.
    EXPECT_EQ(rig.view->boundaryShown(), true);
    rig.view->showCameraBoundary(true);
    EXPECT_EQ(rig.overlayChanges, 1) << "a repeated report changes nothing";
    rig.view->showCameraBoundary(false);
    // Once made, the notice stays and reads false; it does not go back to empty.
    EXPECT_EQ(rig.view->boundaryShown(), false);
    EXPECT_EQ(rig.overlayChanges, 2);
}

TEST(DazirMetalViewOverlay, AnArmedViewFadesInOnceAfterItsFirstDrawnFrame)
{
    struct Case {
        bool armed;
        bool reducedMotion;
        std::vector<std::pair<double, double>> fades;
    };
    // Each pair is delay and duration. Reduced motion keeps the 0.05 s delay and cuts the fade
    // from 0.6 s to 0.01 s.
    const Case cases[] = {
        {true, false, {{0.05, 0.6}}},
        {true, true, {{0.05, 0.01}}},
        {false, false, {}},
    };
    for (const Case& c : cases) {
        OverlayRig rig;
        rig.view->reducedMotion = c.reducedMotion;
        if (c.armed) {
            // Armed before the view joins the window, so that no frame can come first.
            rig.view->armFadeIn();
        }
        rig.view->moveToWindow(&rig.window);
        rig.drawables.allBusy = true;
        rig.tick();
        EXPECT_TRUE(rig.fades.empty()) << "no drawable, no frame: still transparent";
        rig.drawables.allBusy = false;
        rig.tick();
        // A second drawn frame must not fade in again: two frames, but at most one recorded fade.
        rig.tick();
        EXPECT_EQ(rig.frames, 2);
        EXPECT_EQ(rig.fades, c.fades) << c.armed << c.reducedMotion;
        // Holds in each case: the armed ones have used up their fade, the other never had one.
        EXPECT_FALSE(rig.view->fadesInOnFirstFrame());
        rig.view->moveToWindow(nullptr);
    }
}

TEST(DazirMetalViewOverlay, DiagnosticsWriteActivityAcquisitionsAndAHeartbeatOnlyWhenAsked)
{
    OverlayRig rig(true);
    ASSERT_TRUE(rig.view->renderingDiagnosticsEnabled());
    rig.view->moveToWindow(&rig.window);
    EXPECT_TRUE(rig.view->hasDiagnosticHeartbeat());
    EXPECT_EQ(rig.linesStarting("Metal activity visibility driver=timer").size(), 1u) << "started rendering";

    rig.tick();
    rig.drawables.allBusy = true;
    rig.tick();
    const auto acquisitions = rig.linesStarting("Metal acquire driver=timer");
    ASSERT_EQ(acquisitions.size(), 2u);
    // The space after the 1 keeps entry=10 and the like from matching.
    EXPECT_NE(acquisitions[0].find("entry=1 "), std::string::npos) << acquisitions[0];
    EXPECT_NE(acquisitions[0].find("nil=false stale=false"), std::string::npos) << acquisitions[0];
    // A missing drawable counts as nil, not as stale; the two are reported apart.
    EXPECT_NE(acquisitions[1].find("nil=true stale=false"), std::string::npos) << acquisitions[1];

    // Drawables are free again before the clock moves, so frame timer ticks in that second cannot
    // add to the one nil drawable the heartbeat must show.
    rig.drawables.allBusy = false;
    rig.timers.advance(1.0);
    const auto heartbeats = rig.linesStarting("Metal activity heartbeat");
    ASSERT_FALSE(heartbeats.empty());
    const std::string heartbeat = heartbeats.back();
    // The leading space ties each name to the start of a field. Counts and rates that depend on
    // timing are checked for presence only.
    for (const char* field :
         {" active=true", " viewPaused=false", " timerAcquires=", " nilDrawables=1", " staleDrawables=0",
          " fps=", " visible=true", " key=true", " appActive=true"}) {
        EXPECT_NE(heartbeat.find(field), std::string::npos) << field << " in " << heartbeat;
    }

    rig.window.visible = false;
    rig.view->windowStateChanged();
    EXPECT_NE(rig.lines.back().find("Metal activity visibility"), std::string::npos);
    EXPECT_NE(rig.lines.back().find(" active=false"), std::string::npos) << rig.lines.back();

    // Counted first, because earlier window changes may have written such lines already.
    const std::size_t invalidations = rig.linesStarting("Metal activity invalidate").size();
    rig.view->invalidateDisplayLink();
    EXPECT_EQ(rig.linesStarting("Metal activity invalidate").size(), invalidations + 1);
    EXPECT_FALSE(rig.view->hasDiagnosticHeartbeat());
    const std::size_t written = rig.lines.size();
    // One second was enough for a heartbeat above, so three without any new line show that its
    // timer is gone.
    rig.timers.advance(3);
    EXPECT_EQ(rig.lines.size(), written) << "no heartbeat once the drivers are gone";
}

TEST(DazirMetalViewOverlay, WithoutTheSwitchNothingIsWrittenButTheCountersStillCount)
{
    OverlayRig rig;
    EXPECT_FALSE(rig.view->renderingDiagnosticsEnabled());
    rig.view->moveToWindow(&rig.window);
    EXPECT_FALSE(rig.view->hasDiagnosticHeartbeat());
    rig.drawables.allBusy = true;
    rig.tick();
    // The clock moves without a drain, so an acquisition started by the frame timer stays queued
    // and the nil count remains the 1 from the tick.
    rig.timers.advance(2);
    EXPECT_TRUE(rig.lines.empty());
    EXPECT_EQ(rig.view->timerNilDrawableCount(), 1);
    rig.view->moveToWindow(nullptr);
}

} // namespace
