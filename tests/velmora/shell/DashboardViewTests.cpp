/*
 * Checks how the dashboard's layers, chrome, corner panels, sheets and alerts react to the
 * pointer, the window size and the model. Most tests run the program's own window; two use slot
 * markers, so that a click leaves a record of which layer took it, and one calls the phase
 * reaction on a bare state. Input goes in as pointer events, model values or dashboard setters,
 * and the result is read from the dashboard's state and chrome or from the frames of found views.
 * Time moves only when a test advances the manual clock, so fades can be checked to the half
 * second.
 */
#include "DashboardHarness.hpp"
#include "SlotMarkersWindow.hpp"

#include "velmora/shell/DashboardReactions.hpp"

#include <gtest/gtest.h>

using namespace velmora;
using shell_test::DashboardHarness;
using shell_test::setPhase;
using shell_test::SlotMarkersWindow;
using tessavin::SessionPhase;

// The toast lets a click through to the world below it. An open tools panel or corner card stops
// clicks on the base, while the panel itself still receives its own.
TEST(DashboardLayers, TheToastNeverTakesAClickAndPanelsBlockTheBase)
{
    SlotMarkersWindow h;
    h.model->toast = std::string("已保存");
    const auto toast = h.find("toast");
    ASSERT_TRUE(toast);
    EXPECT_NEAR(toast->frame.maxY(), 860 - 82, 0.5);
    h.click(toast->frame.center());
    EXPECT_EQ(h.clicks, std::vector<std::string>{"world"});

    h.dashboard().setToolsOpen(true);
    h.click({100, 400});
    // The count is compared because the last entry would read "world" either way, left over from
    // the click through the toast.
    EXPECT_EQ(h.clicks.size(), 1u) << "the world takes no click under the tools panel";
    EXPECT_FALSE(h.find("world")) << "the base is hidden from accessibility while blocked";
    EXPECT_FALSE(h.find("eegButton"));
    const auto tools = h.find("toolsPanel");
    ASSERT_TRUE(tools);
    h.click(tools->frame.center());
    EXPECT_EQ(h.clicks.back(), "toolsPanel") << "the overlays above stay usable";

    h.dashboard().setToolsOpen(false);
    h.dashboard().setWorldSourceExplanation(std::string("耳机的专注信号在驱动世界。"));
    h.click({100, 400});
    // The blocked click adds no entry, so the last one is still from the click inside the tools
    // panel; a click that reached the world would have put "world" there.
    EXPECT_EQ(h.clicks.back(), "toolsPanel") << "a corner card blocks the base as well";
}

// The layout turns compact below a width of 820: 819 is compact and 820 is not. In compact form
// the toast's bottom gap shrinks from 82 to 56 points, and the button's right margin from 34 to
// 16.
TEST(DashboardLayers, CompactWindowMovesToastScrimAndEegButton)
{
    SlotMarkersWindow h;
    h.model->toast = std::string("已保存");
    h.resize({819, 600});
    EXPECT_TRUE(h.dashboard().state().compact());
    EXPECT_NEAR(h.find("toast")->frame.maxY(), 600 - 56, 0.5);
    const auto eeg = h.find("eegButton");
    ASSERT_TRUE(eeg);
    EXPECT_NEAR(eeg->frame.maxX(), 819 - 16, 0.5);
    EXPECT_NEAR(eeg->frame.maxY(), 600 - 16, 0.5);
    h.resize({820, 560});
    EXPECT_FALSE(h.dashboard().state().compact());
    EXPECT_NEAR(h.find("eegButton")->frame.maxX(), 820 - 34, 0.5);
    // The window never goes below its minimum.
    h.resize({300, 200});
    EXPECT_EQ(h.dashboard().state().windowSize, (kit::Size{560, 380}));
}

// Alone, the banner starts at y 28. Once pointer activity brings the top bar in, it moves down 55
// points to 83 so the two do not overlap, and its end button clears the model's preview flag.
TEST(DashboardLayers, PreviewBannerSitsBelowTheHeaderOnlyWhenItShows)
{
    DashboardHarness h;
    EXPECT_FALSE(h.find("previewBanner"));
    h.model->auroraPreview = true;
    auto banner = h.find("previewBanner");
    ASSERT_TRUE(banner);
    EXPECT_NEAR(banner->frame.y, 28, 0.5);
    EXPECT_NEAR(banner->frame.maxX(), 1360 - 35, 0.5);
    h.host().pointerMoved({600, 300});
    h.update();
    ASSERT_TRUE(h.dashboard().chrome().topBar);
    EXPECT_NEAR(h.find("previewBanner")->frame.y, 83, 0.5);
    const auto end = h.find("endPreviews");
    ASSERT_TRUE(end);
    h.click(end->frame.center());
    EXPECT_FALSE(h.model->auroraPreview.get());
    EXPECT_FALSE(h.find("previewBanner"));
}

// The fade is measured from the last move and noticed at a poll, not at the exact moment it falls
// due.
TEST(DashboardPointer, ChromeFadesAfterTheLastMoveOnThePollingClock)
{
    DashboardHarness h;
    h.host().pointerMoved({600, 300});
    h.update();
    EXPECT_TRUE(h.find("shellHeader")) << "a pointer move brings the header";
    h.advance(1.0);
    h.host().pointerMoved({610, 300}); // moving keeps it up
    // The clock now stands 3 s after the first move but 2 s after the second, so the header is
    // still up only because the second move restarted the wait.
    h.advance(2.0);
    EXPECT_TRUE(h.dashboard().state().pointerActive);
    h.advance(0.5); // 2.5 s since the last move, seen at this poll
    EXPECT_FALSE(h.dashboard().state().pointerActive);
    EXPECT_FALSE(h.find("shellHeader"));
}

TEST(DashboardPointer, LeavingClearsNearBottomAtOnceAndFadesAtTheNextPoll)
{
    DashboardHarness h;
    // The bottom zone is 84 points high with its upper edge left out: 83.9 points from the bottom
    // is inside, 84 is not.
    h.host().pointerMoved({600, 860 - 83.9});
    h.update();
    EXPECT_TRUE(h.dashboard().state().pointerNearBottom);
    EXPECT_TRUE(h.dashboard().chrome().cameraControls);
    h.host().pointerMoved({600, 860 - 84});
    h.update();
    EXPECT_FALSE(h.dashboard().state().pointerNearBottom);
    h.host().pointerMoved({600, 850});
    // Leaving drops the bottom zone at once, but the pointer counts as active until the next poll.
    // That poll comes after 0.5 s, so the 2.5 s wait after a move does not apply here.
    h.host().pointerExited();
    h.update();
    EXPECT_FALSE(h.dashboard().state().pointerNearBottom);
    EXPECT_TRUE(h.dashboard().state().pointerActive);
    h.advance(0.5);
    EXPECT_FALSE(h.dashboard().state().pointerActive);
}

TEST(DashboardPointer, AMoveThatChangesNoChromeNeitherLaysOutNorPaints)
{
    DashboardHarness h;
    // The header's planet mark turns on its own; held still, only the pointer could cause a frame.
    h.model->reducedMotion = true;
    h.host().pointerMoved({600, 300});
    h.update();
    // Draws the frame owed to the first move, so that the counters copied next hold nothing but
    // finished work and a later increase can only come from the two moves that follow.
    h.backend->displayFrame();
    const kit::HostStatistics before = h.host().statistics();
    h.host().pointerMoved({620, 310});
    h.host().pointerMoved({640, 320});
    h.backend->displayFrame();
    EXPECT_EQ(h.host().statistics().builds, before.builds);
    EXPECT_EQ(h.host().statistics().layouts, before.layouts);
    EXPECT_EQ(h.host().statistics().paints, before.paints);
}

// A waiting check shows the session panel without setting the expanded flag: the chrome is worked
// out from the prompt as well as from that flag.
TEST(DashboardChrome, APendingDirectionCheckOpensThePanel)
{
    DashboardHarness h;
    // The phase and the prompt are changed on a copy and assigned together, so the window does not
    // see a working phase without its prompt.
    tessavin::SessionSnapshot s = h.model->snapshot.get();
    s.phase = SessionPhase::working;
    s.alignmentPrompt = tessavin::AlignmentPrompt{};
    h.model->snapshot = s;
    EXPECT_FALSE(h.dashboard().state().expanded);
    EXPECT_TRUE(h.dashboard().chrome().sessionPanel);
    EXPECT_TRUE(h.findText("调整一下")) << "the direction check";
    EXPECT_TRUE(h.findText("暂停这一轮")) << "the working panel";
}

// At the default width the lab and the expanded panel can share the window. At 700, below the
// compact limit of 820, expanding clears the model's lab flag.
TEST(DashboardChrome, ExpandingInACompactWindowClosesTheLab)
{
    DashboardHarness h;
    h.model->showLab = true;
    h.dashboard().expandPanel();
    EXPECT_TRUE(h.model->showLab.get());
    // Collapsing first makes the second expandPanel() a real change from closed to open.
    h.dashboard().collapsePanel();
    h.resize({700, 500});
    h.dashboard().expandPanel();
    EXPECT_FALSE(h.model->showLab.get());
}

TEST(DashboardChrome, NoAnimationUnderReducedMotion)
{
    DashboardHarness h;
    EXPECT_EQ(h.dashboard().chromeAnimation(), kit::Animation::easeOut(0.25));
    h.model->reducedMotion = true;
    EXPECT_FALSE(h.dashboard().chromeAnimation());
    // Switched back off so that the environment's flag alone is tested; either source is enough to
    // drop the animation.
    h.model->reducedMotion = false;
    // The system's setting counts as well.
    kit::EnvironmentValues env = h.host().environment();
    env.reduceMotion = true;
    h.host().setEnvironment(env);
    EXPECT_FALSE(h.dashboard().chromeAnimation());
}

// Opening one corner panel closes the one before it. The state is read straight after each setter
// or model change, with no update between, so these reactions must run at once and not wait for
// the next frame.
TEST(DashboardReactions, CornerPanelsStayMutuallyExclusive)
{
    DashboardHarness h;
    DashboardView& d = h.dashboard();
    d.setToolsButtonFocused(true);
    d.setEegOpen(true);
    EXPECT_FALSE(d.state().toolsButtonFocused);
    d.setShowCameraHelp(true);
    EXPECT_FALSE(d.state().eegOpen);
    d.setWorldSourceExplanation(std::string("说明"));
    EXPECT_FALSE(d.state().showCameraHelp);
    d.setToolsOpen(true);
    EXPECT_FALSE(d.state().worldSourceExplanation);
    // The collection keeps the tools panel; the gift card closes it.
    d.collectionOpened(true);
    EXPECT_TRUE(d.state().toolsOpen);
    d.giftCardShown(true);
    EXPECT_FALSE(d.state().toolsOpen);
    // A session sheet and hiding the interface cover the world.
    d.setEegOpen(true);
    h.model->showSettings = true;
    EXPECT_FALSE(d.state().eegOpen);
    h.model->showSettings = false;
    d.setShowCameraHelp(true);
    h.model->hideInterface = true;
    EXPECT_FALSE(d.state().showCameraHelp);
}

// A new phase opens the panel when the window is compact or the interface is hidden, and sends the
// reset step back to 0. At 1200 wide with the interface showing it stays closed; at 800, or at
// 1200 with the interface hidden, it opens.
TEST(DashboardReactions, PhaseReactionByWindowAndInterface)
{
    struct Case {
        kit::Size window;
        bool hidden;
        bool expanded;
    };
    for (const Case& c :
         {Case{{1200, 800}, false, false}, Case{{800, 800}, false, true}, Case{{1200, 800}, true, true}}) {
        DashboardState s;
        s.windowSize = c.window;
        s.resetStep = 2;
        DashboardReactions::phaseChanged(s, SessionPhase::resetting, c.hidden);
        EXPECT_EQ(s.expanded, c.expanded) << c.window.width << " hidden " << c.hidden;
        EXPECT_EQ(s.resetStep, 0);
    }
    // The second part goes through the model, to show that a snapshot change reaches the same
    // reaction. The panel is expanded beforehand so that the pause has something to collapse.
    DashboardHarness h;
    h.dashboard().setEegOpen(true);
    h.dashboard().expandPanel();
    setPhase(*h.model, SessionPhase::paused);
    EXPECT_TRUE(h.dashboard().state().eegOpen) << "a pause leaves a corner panel open";
    EXPECT_FALSE(h.dashboard().state().expanded);
    setPhase(*h.model, SessionPhase::resting);
    EXPECT_FALSE(h.dashboard().state().eegOpen);
}

// An action parked while a sheet is up waits for the dismissal. The second update guards against
// running it again, and the pending flag must be clear afterwards.
TEST(DashboardSheets, EachDismissalRunsTheParkedActionOnce)
{
    DashboardHarness h;
    h.model->showIntent = true;
    EXPECT_TRUE(h.find("intentSheet"));
    int ran = 0;
    h.model->parkMenuAction([&ran] { ++ran; });
    h.model->showIntent = false;
    h.update();
    EXPECT_EQ(ran, 1);
    h.update();
    EXPECT_FALSE(h.find("intentSheet"));
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(h.model->hasPendingMenuAction.get());
}

TEST(DashboardAlerts, StorageAlertOffersTheActionOfTheRouteAtTheClick)
{
    DashboardHarness h;
    h.model->storageError = std::string("保存失败");
    h.update();
    EXPECT_TRUE(h.dashboard().state().showStorageAlert);
    ASSERT_TRUE(h.host().find(kit::ViewQuery::byText("重试")));
    const auto later = h.host().find(kit::ViewQuery::byText("知道了"));
    ASSERT_TRUE(later);
    // Dismissing the alert lowers the dashboard's flag and leaves the model's error as it was, so
    // the same text does not bring the alert straight back.
    h.host().press(*later);
    h.update();
    EXPECT_FALSE(h.dashboard().state().showStorageAlert);
    EXPECT_EQ(h.model->storageError.get(), std::optional<std::string>("保存失败")) << "the error stays";
    // A different text raises it again; a conflict copy asks to load the file on disk.
    h.model->recordConflictCopy = std::filesystem::path("/tmp/conflict.json");
    // Set after the conflict copy, so the route is already in place when the new text raises the
    // alert and the button offers loading from disk in place of a retry.
    h.model->storageError = std::string("另一个窗口改了记录");
    h.update();
    EXPECT_TRUE(h.dashboard().state().showStorageAlert);
    EXPECT_TRUE(h.host().find(kit::ViewQuery::byText("载入磁盘上的记录")));
}
