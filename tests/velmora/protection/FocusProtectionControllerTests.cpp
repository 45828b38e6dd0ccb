// Focus protection's decisions with a scripted workspace, recording panels, a browser reader with a set
// answer and a run loop the test drives: blocking during work, rest panels, emergency exits and their
// scope, late browser look-ups and quitting.
#include "velmora/protection/ProtectionDoubles.hpp"
#include "support/doubles/ManualClock.hpp"

#include "velmora/KitHarness.hpp"
#include "velmora/l10n/L10n.hpp"
#include "velmora/protection/WorkspaceBrowserDomainReader.hpp"

#include <cmath>

#include <gtest/gtest.h>

namespace {

using namespace protection_test;
using velmora::BrowserPermissionState;
using velmora::FocusProtectionPhase;
using velmora::FocusProtectionRules;
using Kind = velmora::ProtectionPresentation::Kind;

// The process ids only need to differ from one another and from 1000, the number the scripted
// workspace is made with and under which sorelle.desktop is launched. Bringing 1000 to the front
// therefore stands for this program itself coming forward.
constexpr int mapsPid = 201;
constexpr int editorPid = 202;
constexpr int chromePid = 203;
constexpr int settingsPid = 204;

// The fixture keeps its own handle on each double that the controller also receives, so a test can
// change an answer or read a recording while the controller runs. The members the controller is
// made from must stay declared above it, because members are initialised in order of declaration.
struct ControllerTest : testing::Test {
    kit::ManualClock clock{kit::Date{800'000'000}, 100};
    std::shared_ptr<kit::ScriptedWorkspace> workspace = std::make_shared<kit::ScriptedWorkspace>(1000);
    std::shared_ptr<SetReader> reader = std::make_shared<SetReader>();
    std::shared_ptr<RecordingPanels> panels = std::make_shared<RecordingPanels>();
    ManualRunLoop runLoop;
    std::shared_ptr<velmora::FocusProtectionController> protection =
        velmora::FocusProtectionController::make({workspace, reader, panels, runLoop.loop()}, clock);
    int exits = 0;
    int returnsToTask = 0;

    void SetUp() override
    {
        workspace->launch({"org.gnome.Maps.desktop", mapsPid, "地图"});
        workspace->launch({"org.gnome.TextEditor.desktop", editorPid, "Text Editor"});
        workspace->launch({"google-chrome.desktop", chromePid, "Google Chrome"});
        // Settings has no display name here; the tests that use it depend on its identifier alone.
        workspace->launch({"org.gnome.Settings.desktop", settingsPid, ""});
        workspace->launch({"sorelle.desktop", 1000, "Sorelle"});
        protection->onEmergencyExit = [this] { ++exits; };
        protection->onReturnToTask = [this] { ++returnsToTask; };
    }

    // Builds rules with protection switched on and leaves both rest switches at their defaults, so
    // a test that uses them sees blocking only. Being enabled does not make the lists non-empty:
    // blocking({}) is switched on with nothing to block.
    static FocusProtectionRules blocking(std::vector<std::string> apps, std::vector<std::string> sites = {})
    {
        FocusProtectionRules rules;
        rules.enabled = true;
        rules.blockedBundleIDs = std::move(apps);
        rules.blockedDomains = std::move(sites);
        return rules;
    }
    // Reports a phase with its scope, the text that tells one stretch of work or rest from the
    // next, and then runs the queued work so that the assertions which follow see the result and
    // not a half-finished check.
    void enter(FocusProtectionPhase phase, std::optional<std::string> scope)
    {
        protection->update(phase, scope, {});
        runLoop.settle();
    }
    // Switches application and lets the check finish. A test that needs to step in between the
    // switch and the answer calls bringToFront itself and runs the queues by hand.
    void front(int pid)
    {
        workspace->bringToFront(pid);
        runLoop.settle();
    }
    std::string status() const { return protection->status.get(); }
};

// The rules are enabled but both lists are empty, and that is treated like protection being off:
// the status says so and the run loop is not kept going during work.
TEST_F(ControllerTest, NothingToBlockObservesNothing)
{
    protection->configure(blocking({}));
    enter(FocusProtectionPhase::working, "work:A");
    EXPECT_EQ(status(), "分心屏蔽未开启");
    EXPECT_FALSE(runLoop.running());
}

// The reason is kept as the controller wrote it and rendered by the panel in the interface language of the
// moment (through the status resolver, as the distraction card shows it), the application's name in its
// place and the stand-in for a nameless one translated too.
TEST_F(ControllerTest, TheBlockedReasonReadsInTheInterfaceLanguage)
{
    constexpr int namelessPid = 205;
    workspace->launch({"org.example.Nameless.desktop", namelessPid, ""});
    protection->configure(blocking({"org.gnome.TextEditor.desktop", "org.example.Nameless.desktop"}));
    enter(FocusProtectionPhase::working, "work:A");
    struct Case {
        int pid;
        const char* chinese;
        const char* english;
    };
    for (const Case& c :
         {Case{editorPid, "你为这一轮暂时屏蔽了 Text Editor。", "You blocked Text Editor for this round."},
          Case{namelessPid, "你为这一轮暂时屏蔽了 这个应用。", "You blocked this app for this round."}}) {
        // The reason is read once for each application, before a language is chosen, so both
        // renderings below come from the same stored text. That would fail if the controller
        // stored an already translated sentence.
        front(c.pid);
        const std::string reason = protection->presentation().blockedReason;
        {
            // The inner block destroys the Chinese setting before the English one is made, so the
            // two never overlap.
            kit_harness::Language chinese("zh_CN.UTF-8", velmora::L10n::catalog());
            EXPECT_EQ(velmora::L10n::resolveStatus(reason, 0), c.chinese);
        }
        kit_harness::Language english("en_US.UTF-8", velmora::L10n::catalog());
        EXPECT_EQ(velmora::L10n::resolveStatus(reason, 0), c.english);
        front(1000);
        // After the editor's case Chrome comes forward, which these rules allow, so the panel
        // about the editor is gone before the nameless application is tried. After the last case
        // nothing more is read.
        front(editorPid == c.pid ? chromePid : editorPid);
    }
}

TEST_F(ControllerTest, ABlockedApplicationIsHiddenBehindAPanelOnThePointersScreen)
{
    panels->pointer = {2000, 300}; // on the second screen
    // The blank entry stands beside a real one to show that it does no harm: the status is the one
    // for blocked applications alone, and Maps is the only application hidden below.
    protection->configure(blocking({"org.gnome.Maps.desktop", "  "}));
    enter(FocusProtectionPhase::working, "work:A");
    EXPECT_EQ(status(), "按你的规则屏蔽分心应用");
    EXPECT_TRUE(runLoop.running());

    front(mapsPid);
    // The whole list is compared, so hiding the same process twice would fail as well as hiding
    // another one.
    EXPECT_EQ(workspace->hidden(), std::vector<int>{mapsPid});
    // Once the application has accepted being hidden, one panel is enough, on the screen that
    // holds the pointer. The refused case in the next test needs more.
    EXPECT_EQ(panels->open_, std::vector<kit::Rect>{panels->screens[1]});
    EXPECT_EQ(panels->kind, Kind::distraction);
    EXPECT_EQ(protection->presentation().blockedReason, "你为这一轮暂时屏蔽了 地图。");
    EXPECT_EQ(status(), "已显示专注保护；Esc 可紧急退出");
    EXPECT_TRUE(protection->isShowingOverlay.get());
    EXPECT_FALSE(protection->isShowingRest.get()) << "a distraction panel never counts as a rest";

    // Clicking the panel puts this application in front: the panel stays.
    front(1000);
    EXPECT_TRUE(panels->isOpen());
    // An allowed application closes it and is where the return button goes.
    front(editorPid);
    EXPECT_FALSE(panels->isOpen());
    front(mapsPid);
    ASSERT_TRUE(panels->isOpen());
    // The editor was the last allowed application in front, so it is activated and the panel
    // closes. The onReturnToTask callback stays unused, because it is the way back only when no
    // such application is remembered.
    protection->returnToTask();
    EXPECT_FALSE(panels->isOpen());
    EXPECT_EQ(workspace->activations(), std::vector<int>{editorPid});
    EXPECT_EQ(returnsToTask, 0);
}

// When the system does not hide the application, its windows may still be in view on either
// screen. The controller then opens a panel on both screens instead of only the pointer's, and the
// status names the refusal.
TEST_F(ControllerTest, ARefusedHideCoversEveryScreen)
{
    workspace->setAcceptsHiding(false);
    protection->configure(blocking({"org.gnome.Maps.desktop"}));
    enter(FocusProtectionPhase::working, "work:A");
    front(mapsPid);
    EXPECT_EQ(panels->open_.size(), 2u);
    EXPECT_EQ(status(), "已显示专注保护；系统未接受隐藏目标应用");

    // Without a remembered application the return goes to the main window.
    protection->returnToTask();
    EXPECT_EQ(returnsToTask, 1);
}

// Settings is listed by its exact identifier and is still left alone, so the exemption for system
// applications outranks the user's list. Maps is listed in capitals and is not matched:
// application identifiers are compared with their letter case, unlike the hosts of blocked sites.
TEST_F(ControllerTest, SystemApplicationsAndOtherLetterCaseAreNeverBlocked)
{
    protection->configure(blocking({"org.gnome.Settings.desktop", "ORG.GNOME.MAPS.DESKTOP"}));
    enter(FocusProtectionPhase::working, "work:A");
    front(settingsPid);
    front(mapsPid);
    EXPECT_TRUE(workspace->hidden().empty());
    EXPECT_FALSE(panels->isOpen());
}

TEST_F(ControllerTest, NoVisiblePanelOrNoScreenIsReported)
{
    protection->configure(blocking({"org.gnome.Maps.desktop"}));
    enter(FocusProtectionPhase::working, "work:A");
    // Asking for a panel is not taken as proof that one is visible. With this switch off the
    // controller ends up with no open panel and tells the user how to go on, instead of claiming
    // that protection is shown.
    panels->windowServerShows = false;
    front(mapsPid);
    EXPECT_FALSE(panels->isOpen());
    EXPECT_EQ(status(), "保护窗口未能显示；可暂停本轮或关闭屏蔽");

    panels->screens.clear();
    // Showing panels works again from here, so the empty screen list is the only thing left that
    // can cause the second status.
    panels->windowServerShows = true;
    FocusProtectionRules rest;
    rest.automaticFullScreenRest = true;
    protection->configure(rest);
    enter(FocusProtectionPhase::resting, "rest:R");
    EXPECT_EQ(status(), "没有可用屏幕，未显示保护界面");
}

// An exit is remembered for the scope it was made in. It closes the panel, stops the run loop and
// calls onEmergencyExit once, and only a different scope brings protection back.
TEST_F(ControllerTest, AnEmergencyExitHoldsOverAPauseOfTheSameStretchOnly)
{
    protection->configure(blocking({"org.gnome.Maps.desktop"}));
    enter(FocusProtectionPhase::working, "work:A");
    front(mapsPid);
    protection->emergencyExit();
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(panels->isOpen());
    EXPECT_FALSE(runLoop.running());
    EXPECT_EQ(status(), "本阶段保护已紧急解除");

    // Paused (same scope), asleep (none), resumed: still lifted.
    for (auto [phase, scope] : std::vector<std::pair<FocusProtectionPhase, std::optional<std::string>>>{
             {FocusProtectionPhase::idle, "work:A"},
             {FocusProtectionPhase::idle, std::nullopt},
             {FocusProtectionPhase::working, "work:A"}}) {
        // The step without a scope is the delicate one. If the controller forgot the exit as soon
        // as the scope was missing, the return to "work:A" in the last step would block Maps again
        // in a stretch the user had already released.
        enter(phase, scope);
        front(mapsPid);
        EXPECT_FALSE(panels->isOpen());
        // The single entry is the hide from before the exit, so the count must not grow in any of
        // the three steps.
        EXPECT_EQ(workspace->hidden().size(), 1u);
    }
    EXPECT_EQ(status(), "本阶段保护已紧急解除");

    enter(FocusProtectionPhase::working, "work:B");
    front(mapsPid);
    EXPECT_TRUE(panels->isOpen()) << "the next round is protected again";
}

// A reader that cannot see the tab gives no ground for blocking, so the browser stays usable. Its
// state is recorded under the browser's identifier, and the status names it so that the user knows
// the site rules have no effect there.
TEST_F(ControllerTest, BrowsersWithoutTabReadingAreAllowedAndNamed)
{
    protection->configure(blocking({}, {"video.com"}));
    enter(FocusProtectionPhase::working, "work:A");
    EXPECT_EQ(status(), "屏蔽分心应用与已授权浏览器的目标域名");
    front(chromePid);
    EXPECT_EQ(reader->lookUps, 1);
    EXPECT_FALSE(panels->isOpen());
    EXPECT_EQ(protection->browserPermissionStates.get().at("google-chrome.desktop"),
              BrowserPermissionState::unavailable);
    EXPECT_EQ(status(), "应用屏蔽生效；Google Chrome网站屏蔽在这台电脑上不可用");

    // An unsupported browser or any other application is not looked up.
    front(editorPid);
    EXPECT_EQ(reader->lookUps, 1);
}

TEST_F(ControllerTest, ABlockedSiteHidesTheBrowserUnlessTheAnswerComesTooLate)
{
    // The reader will answer with a subdomain of the blocked entry, which counts as blocked, so a
    // browser left visible below is due to timing and not to a host that failed to match.
    reader->answer = {BrowserPermissionState::authorized, "m.video.com"};
    protection->configure(blocking({}, {"video.com"}));
    enter(FocusProtectionPhase::working, "work:A");

    // The user switched away while the look-up ran: its state is kept, nothing is hidden.
    workspace->bringToFront(chromePid);
    ASSERT_EQ(runLoop.main.size(), 1u);
    // Runs only the queued check of the front application, which puts the look-up on the
    // background queue. The answer is still outstanding when the editor comes forward.
    runLoop.main.front()();
    runLoop.main.pop_front();
    ASSERT_EQ(runLoop.background.size(), 1u);
    workspace->bringToFront(editorPid);
    runLoop.main.clear(); // the editor's own check; only the late answer matters here
    // Now the look-up and its answer run while the editor is in front. Hiding Chrome at this point
    // would act on a window the user has already left.
    runLoop.settle();
    EXPECT_TRUE(workspace->hidden().empty());
    EXPECT_EQ(protection->browserPermissionStates.get().at("google-chrome.desktop"),
              BrowserPermissionState::authorized);

    // A change of rules while it ran: also ignored.
    workspace->bringToFront(chromePid);
    // Starts a second look-up and stops at the same point, this time with Chrome staying in front.
    runLoop.main.front()();
    runLoop.main.clear();
    // The extra application only makes the rules different; the site is still blocked. The answer
    // is dropped because it belongs to the earlier rules, not because the new ones would allow the
    // site.
    protection->configure(blocking({"x.desktop"}, {"video.com"}));
    // Removes any check that the new rules queued. Chrome is in front and its site is still
    // blocked, so such a check could rightly hide it and cover up what happens to the late answer.
    runLoop.main.clear();
    runLoop.settle();
    EXPECT_TRUE(workspace->hidden().empty());

    // In time: hidden with the site's reason.
    front(chromePid);
    // One entry in total shows that neither of the two late answers hid the browser afterwards.
    EXPECT_EQ(workspace->hidden(), std::vector<int>{chromePid});
    EXPECT_EQ(protection->presentation().blockedReason, "这个网站在你本轮的屏蔽规则中。");
}

TEST_F(ControllerTest, RestPanelsFollowTheRestSwitchesAndTheScreens)
{
    panels->pointer = {2000, 300};
    FocusProtectionRules rules;
    rules.enabled = true;
    rules.automaticFullScreenRest = true;
    protection->configure(rules);
    // The editor has to be in front before the rest begins, because that is the moment from which
    // the application to return to is remembered.
    workspace->bringToFront(editorPid);
    enter(FocusProtectionPhase::resting, "rest:R");
    EXPECT_EQ(panels->open_, std::vector<kit::Rect>{panels->screens[1]}) << "the pointer's screen";
    EXPECT_EQ(panels->kind, Kind::rest);
    EXPECT_TRUE(protection->isShowingRest.get());
    EXPECT_EQ(status(), "全屏休息中 · Esc 可紧急退出");

    // Covered or hidden: not showing; uncovered again: showing.
    panels->covered = true;
    // The controller learns about this through the callback it set on the panels. isShowingRest
    // follows what the user can really see, so it turns false although the panels have not been
    // closed.
    panels->visibilityChanged();
    EXPECT_FALSE(protection->isShowingRest.get());
    panels->covered = false;
    panels->visibilityChanged();
    EXPECT_TRUE(protection->isShowingRest.get());

    // Cover-all: rebuilt on both, the pointer's screen first.
    rules.coverAllScreensDuringRest = true;
    // New rules take effect during a running rest, without another call to update. The screen with
    // the pointer comes first in the list even though it is the second screen.
    protection->configure(rules);
    EXPECT_EQ(panels->open_, (std::vector<kit::Rect>{panels->screens[1], panels->screens[0]}));
    EXPECT_EQ(status(), "多屏休息中 · Esc 可紧急退出");

    // Switching protection itself off leaves rest panels alone; a new screen rebuilds them.
    rules.enabled = false;
    // The enabled switch governs blocking only. Rest panels depend on the two rest switches, so
    // they must survive this change.
    protection->configure(rules);
    EXPECT_TRUE(panels->isOpen());
    const int opened = panels->opened;
    panels->screens.push_back({4480, 0, 1280, 1024});
    panels->screensChanged();
    // The counter shows one rebuild for one change of screens; the three open panels alone would
    // not show how often they had been opened.
    EXPECT_EQ(panels->opened, opened + 1);
    EXPECT_EQ(panels->open_.size(), 3u);

    // The application in front before the rest is where a postponed rest returns.
    protection->returnToApplicationBeforeRest();
    EXPECT_EQ(workspace->activations(), std::vector<int>{editorPid});

    // Both switches off: closed.
    protection->configure(FocusProtectionRules{});
    // The phase is still a rest here, so it is the rules that close the panels and not the end of
    // the rest.
    EXPECT_FALSE(panels->isOpen());
    EXPECT_FALSE(protection->isShowingRest.get());
    EXPECT_EQ(status(), "分心屏蔽未开启");
}

// Only the cover-all switch is set, which is enough to open rest panels by itself. Leaving
// "rest:R" early lifts protection for that scope, so entering it again shows nothing, while
// "rest:S" counts as a new rest.
TEST_F(ControllerTest, EscapeInARestEndsItAndQuittingClosesEverything)
{
    FocusProtectionRules rules;
    rules.coverAllScreensDuringRest = true;
    protection->configure(rules);
    enter(FocusProtectionPhase::resting, "rest:R");
    ASSERT_TRUE(panels->isOpen());
    protection->emergencyExit();
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(panels->isOpen());
    enter(FocusProtectionPhase::resting, "rest:R");
    EXPECT_FALSE(panels->isOpen()) << "lifted for this rest";

    enter(FocusProtectionPhase::resting, "rest:S");
    ASSERT_TRUE(panels->isOpen());
    // Stopping closes the panels in the middle of a rest, ends the run loop and leaves the same
    // status as having no rules.
    protection->stop();
    EXPECT_FALSE(panels->isOpen());
    EXPECT_FALSE(runLoop.running());
    EXPECT_EQ(status(), "分心屏蔽未开启");
}

// The three browsers end differently. Firefox gets no entry at all, Edge is known but has no
// window and is recorded as not running, and only Chrome, which is running, reaches the reader and
// its prompt.
TEST_F(ControllerTest, AskingForABrowsersPermission)
{
    protection->requestBrowserPermission("firefox.desktop");
    protection->requestBrowserPermission("microsoft-edge.desktop"); // no window
    runLoop.settle();
    EXPECT_TRUE(reader->prompts.empty());
    EXPECT_EQ(protection->browserPermissionStates.get(),
              (std::map<std::string, BrowserPermissionState>{
                  {"microsoft-edge.desktop", BrowserPermissionState::notRunning}}));
    protection->requestBrowserPermission("google-chrome.desktop");
    runLoop.settle();
    EXPECT_EQ(reader->prompts, std::vector<bool>{true});
    EXPECT_EQ(protection->browserPermissionStates.get().at("google-chrome.desktop"),
              BrowserPermissionState::unavailable);
}

// This reader never returns a host. It only tells whether the workspace has the browser: SetUp
// launched Chrome, so its tabs are unavailable, while Brave was not launched and is not running.
// Asking with a prompt changes nothing for Chrome.
TEST_F(ControllerTest, TheLinuxReaderTellsAWindowOfTheBrowserFromNone)
{
    velmora::WorkspaceBrowserDomainReader linux(*workspace);
    EXPECT_EQ(linux.activeHost("google-chrome.desktop"),
              (velmora::BrowserDomainReader::Reading{BrowserPermissionState::unavailable, std::nullopt}));
    EXPECT_EQ(linux.activeHost("brave-browser.desktop"),
              (velmora::BrowserDomainReader::Reading{BrowserPermissionState::notRunning, std::nullopt}));
    EXPECT_EQ(linux.permission("google-chrome.desktop", true), BrowserPermissionState::unavailable);
    EXPECT_EQ(velmora::parseBrowserPermissionState("needsPermission"),
              BrowserPermissionState::needsPermission);
    // Text that is not exactly a known state gives no value instead of falling back to some
    // default state.
    EXPECT_FALSE(velmora::parseBrowserPermissionState("Denied"));
    EXPECT_EQ(velmora::toString(BrowserPermissionState::notChecked), "notChecked");
}

TEST(ProtectionPresentation, TimeTextAndFreshState)
{
    // Seconds are rounded up, so a countdown does not show zero while time is left: 61.5 becomes
    // 62 and reads 01:02, and 59.2 becomes 60 and reads 01:00. Minutes are not carried into hours,
    // so 3600 reads 60:00, and negative or undefined times read 00:00.
    for (auto [seconds, text] : std::vector<std::pair<double, std::string>>{{0, "00:00"},
                                                                            {61.5, "01:02"},
                                                                            {59.2, "01:00"},
                                                                            {3600, "60:00"},
                                                                            {-5, "00:00"},
                                                                            {NAN, "00:00"}}) {
        EXPECT_EQ(velmora::ProtectionPresentation::timeText(seconds), text) << seconds;
    }
    // A new presentation must be usable before the first update reaches it, so it starts as a rest
    // with its texts filled in. The date passed in becomes the start of the breathing rhythm.
    velmora::ProtectionPresentation fresh(kit::Date{5});
    EXPECT_EQ(fresh.kind, Kind::rest);
    EXPECT_EQ(fresh.values.recoveryPrompt, "离开键盘，看看远处，让呼吸自然发生。");
    EXPECT_EQ(fresh.restGuidance, velmora::RestGuidance::prompt);
    EXPECT_EQ(fresh.recoveryChoice, "walk");
    EXPECT_TRUE(fresh.showsTimer);
    EXPECT_EQ(fresh.values.worldRichness, 0.4);
    EXPECT_EQ(fresh.blockedReason, "这个入口在本轮屏蔽规则中。");
    EXPECT_EQ(fresh.values.breathingEpoch, kit::Date{5});
}

} // namespace
