/*
 * Drives the assembled program's window through rests, corner cards, the lab's close button and
 * the final save, and checks what the user can see and do in each. A test builds its own window,
 * sets model or dashboard state directly, then looks views up by identifier or text and sends
 * clicks or keys at what it found. The outcome is read back from the model's phase and flags or
 * from the dashboard's state. Tests that must know whether a click got through to the world use
 * the slot marker window, which records the clicks its markers receive.
 */
#include "DashboardHarness.hpp"
#include "SlotMarkersWindow.hpp"

#include "kit/desktop/KeyMonitor.hpp"

#include <gtest/gtest.h>

using namespace velmora;
using shell_test::DashboardHarness;
using shell_test::SlotMarkersWindow;
using tessavin::SessionPhase;

namespace {

// Reaches a rest that follows real work: the round runs for 60 s on the manual clock before rest()
// ends it. The return type has to stay void, because a gtest ASSERT returns from the function it
// stands in.
void restAfterARound(DashboardHarness& h)
{
    h.model->start("写提纲", "第一段", "打开文档", 25, std::nullopt);
    h.advance(60);
    h.model->rest();
    h.update();
    ASSERT_EQ(h.model->snapshot.get().phase, SessionPhase::resting);
}

// The end button names Esc exactly when Esc ends the rest.
bool escapeEndsRest(DashboardHarness& h)
{
    // A missing button gives false as well, so a false result does not show that the button is
    // there.
    const auto end = h.find("protectionEmergencyExit");
    return end && end->text.find("Esc") != std::string::npos;
}

} // namespace

// The rest view the window shows is the program's: its buttons follow the configuration the window
// builds from the model at each evaluation.
TEST(DashboardRest, PostponeIsOfferedInTheFirstNinetySecondsOnly)
{
    // 90 s is still inside the offer, 91 s is past it. A new harness for each value makes the
    // elapsed time count from the start of its own rest.
    for (double elapsed : {0.0, 90.0, 91.0}) {
        DashboardHarness h;
        restAfterARound(h);
        h.advance(elapsed);
        EXPECT_EQ(h.find("restPostpone").has_value(), elapsed <= 90) << elapsed << " s into the rest";
    }
    DashboardHarness h;
    restAfterARound(h);
    EXPECT_TRUE(h.find("restRemainingTime"));
    const auto postpone = h.find("restPostpone");
    ASSERT_TRUE(postpone);
    h.click(*postpone);
    EXPECT_EQ(h.model->snapshot.get().phase, SessionPhase::wrapUp);
    EXPECT_FALSE(h.find("restRemainingTime")) << "the overlay goes with the phase";
}

// No round comes before this rest, so there is nothing to close with a sentence or to postpone
// back to, and ending it leads to idle rather than to a wrap-up.
TEST(DashboardRest, AStandaloneRestOffersNoClosingSentenceAndEndsWhereItBegan)
{
    DashboardHarness h;
    h.model->startRecovery(5);
    h.update();
    ASSERT_EQ(h.model->snapshot.get().phase, SessionPhase::resting);
    EXPECT_FALSE(h.findText("补一句收尾"));
    EXPECT_FALSE(h.find("restPostpone"));
    const auto end = h.find("protectionEmergencyExit");
    ASSERT_TRUE(end);
    h.click(*end);
    EXPECT_EQ(h.model->snapshot.get().phase, SessionPhase::idle);
}

// Esc is named while strictRest is on and no corner card is open. The steps build on each other:
// each changes one input and keeps the earlier ones, so a reordered step would test another
// combination.
TEST(DashboardRest, TimerAndEscapeFollowTheSettingsAndCornerPanels)
{
    DashboardHarness h;
    restAfterARound(h);
    EXPECT_TRUE(h.find("restRemainingTime"));
    EXPECT_TRUE(h.findText("补一句收尾"));
    h.model->showTimer = false;
    EXPECT_FALSE(h.find("restRemainingTime"));
    EXPECT_FALSE(escapeEndsRest(h));
    h.model->strictRest = true;
    EXPECT_TRUE(escapeEndsRest(h));
    // An open card takes Esc to close itself, so the rest button must stop promising that key
    // until the card is gone.
    h.dashboard().setShowCameraHelp(true);
    EXPECT_FALSE(escapeEndsRest(h));
    h.dashboard().setShowCameraHelp(false);
    const auto wrapUp = h.findText("补一句收尾");
    ASSERT_TRUE(wrapUp);
    h.click(*wrapUp);
    EXPECT_TRUE(h.model->showWrapUp.get());
}

TEST(WorldCards, ShrinkToTheWindowAndScroll)
{
    DashboardHarness h;
    h.dashboard().setShowCameraHelp(true);
    auto card = h.find("cameraHelpPanel");
    ASSERT_TRUE(card);
    // The card keeps 16 points from the right and bottom edges, which puts its corner at x 904, y
    // 324.
    EXPECT_EQ(card->frame, (kit::Rect{1360 - 16 - 440, 860 - 16 - 520, 440, 520}));
    h.resize({560, 380});
    card = h.find("cameraHelpPanel");
    ASSERT_TRUE(card);
    // At 380 high, 16 points above and below leave 348 of the 520 the card wants. Its width still
    // fits, so x is 560 - 16 - 440 = 104.
    EXPECT_EQ(card->frame, (kit::Rect{104, 16, 440, 348}));
    h.resize({400, 380});
    EXPECT_EQ(h.dashboard().state().windowSize, (kit::Size{560, 380})) << "never below the minimum";
    EXPECT_TRUE(h.find("cameraHelpPanelClose"));
}

TEST(WorldCards, BackdropClosesButThePanelDoesNot)
{
    SlotMarkersWindow h;
    h.dashboard().setWorldSourceExplanation(std::string("耳机的专注信号在驱动世界。"));
    const auto card = h.find("worldSourceInfoPanel");
    ASSERT_TRUE(card);
    h.click(card->frame.center());
    EXPECT_TRUE(h.dashboard().state().worldSourceExplanation) << "a click inside the panel keeps it";
    EXPECT_TRUE(h.clicks.empty());
    // This point is outside the card, so the backdrop takes the click: it closes the card and is
    // used up there.
    h.click({100, 100});
    EXPECT_FALSE(h.dashboard().state().worldSourceExplanation);
    EXPECT_TRUE(h.clicks.empty()) << "the closing click does not reach the world";
    h.dashboard().setShowCameraHelp(true);
    const auto close = h.find("cameraHelpPanelClose");
    ASSERT_TRUE(close);
    h.click(close->frame.center());
    EXPECT_FALSE(h.dashboard().state().showCameraHelp);
}

TEST(WorldCards, EscapeClosesOnlyPlainAndOnlyInTheKeyWindow)
{
    DashboardHarness h;
    // Taken before the card opens, so the final comparison shows that the card's own key monitor
    // was removed again.
    const std::size_t monitors = kit::KeyMonitor::shared().count(); // the program's own menu keys
    h.dashboard().setShowCameraHelp(true);
    h.update();
    const kit::KeyEvent escape(kit::Key::escape);
    h.window().peerKeyChanged(false);
    h.window().keyDown(escape);
    h.update();
    EXPECT_TRUE(h.dashboard().state().showCameraHelp) << "the window is not key";
    h.window().peerKeyChanged(true);
    // Esc with one of these modifiers held belongs to some other shortcut and must leave the card
    // open, even in the key window.
    for (kit::Modifiers held :
         {kit::Modifiers{.command = true}, kit::Modifiers{.option = true}, kit::Modifiers{.control = true}}) {
        h.window().keyDown(kit::KeyEvent(kit::Key::escape, {}, held));
        h.update();
        EXPECT_TRUE(h.dashboard().state().showCameraHelp);
    }
    // Fails if the letter is both consumed and closes the card; a letter consumed elsewhere while
    // the card stays open passes.
    EXPECT_FALSE(h.window().keyDown(kit::KeyEvent(kit::Key::character, "a")) &&
                 !h.dashboard().state().showCameraHelp);
    // Shift does not count against a plain Esc, unlike the three modifiers above.
    EXPECT_TRUE(h.window().keyDown(kit::KeyEvent(kit::Key::escape, {}, kit::Modifiers{.shift = true})));
    h.update();
    EXPECT_FALSE(h.dashboard().state().showCameraHelp);
    h.update();
    EXPECT_EQ(kit::KeyMonitor::shared().count(), monitors) << "the guard leaves with its card";
}

TEST(WorldCards, CameraHelpShowsThisDesktopsResetKeys)
{
    DashboardHarness h;
    h.dashboard().setShowCameraHelp(true);
    EXPECT_TRUE(h.host().find(kit::ViewQuery::byText("Ctrl+0 · R · Home")));
    EXPECT_TRUE(h.host().find(kit::ViewQuery::byText("世界操作")));
}

TEST(ShellLab, TheCloseButtonClearsTheLab)
{
    SlotMarkersWindow h;
    h.model->showLab = true;
    const auto close = h.find("closeLab");
    ASSERT_TRUE(close);
    h.click(close->frame.center());
    EXPECT_FALSE(h.model->showLab.get());
    EXPECT_FALSE(h.find("closeLab"));
}

TEST(WorldCards, TheCardIsOneElementWithItsCloseButtonAndNoBackdrop)
{
    DashboardHarness h;
    h.dashboard().setShowCameraHelp(true);
    h.update();
    const auto card = h.find("cameraHelpPanel");
    ASSERT_TRUE(card);
    const auto close = h.find("cameraHelpPanelClose");
    ASSERT_TRUE(close);
    EXPECT_EQ(close->label, "关闭");
    // The backdrop takes clicks but must not be listed as an element, which would show up here as
    // a frame of the full 1360 by 860 window.
    for (const kit::ViewInfo& info : h.host().inspect()) {
        EXPECT_NE(info.frame, (kit::Rect{0, 0, 1360, 860})) << info.identifier << " covers the window";
    }
}

TEST(DashboardExit, NothingStartsFromTheWindowDuringTheFinalSave)
{
    DashboardHarness h;
    h.model->hideInterface = true;
    // The button that brings the interface back appears on pointer activity, so the pointer has to
    // move before the lookup.
    h.host().pointerMoved({600, 300});
    auto show = h.find("showInterface");
    ASSERT_TRUE(show);
    h.model->isPreparingToExit = true;
    h.click(show->frame.center());
    EXPECT_TRUE(h.model->hideInterface.get());
    h.model->isPreparingToExit = false;
    // The same point is clicked as before with just the exit flag cleared, which shows that the
    // flag was what stopped the first click.
    h.click(show->frame.center());
    EXPECT_FALSE(h.model->hideInterface.get());
}
