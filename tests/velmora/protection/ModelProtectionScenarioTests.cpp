// The real model driving the real focus protection and return notifications: recording panels, a
// scripted workspace, an in-memory notification centre and one manual clock. What the rest panels'
// controls do to the round, what the screen lock does to the panels, and where the user lands when the
// panels go away.
#include "velmora/app/AppModelFixture.hpp"
#include "velmora/protection/ProtectionDoubles.hpp"

#include "kit/desktop/Application.hpp"
#include "support/doubles/HeadlessBackend.hpp"
#include "support/doubles/InMemoryNotificationCenter.hpp"
#include "velmora/KitHarness.hpp"
#include "velmora/protection/FocusProtectionAssembly.hpp"
#include "velmora/protection/ReturnNotificationService.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace {

using namespace protection_test;
using tessavin::SessionPhase;

// The editor is the only application launched besides this program. Its pid in activations() means
// the user was sent back to it, and an empty list means the workspace was not asked to activate
// anything.
constexpr int scenarioEditorPid = 202;

// The base fixture is built first, so the controller and the notification service can be made on
// its clock and share one time with the model. The model itself is made in the constructor body,
// after the settings it reads have been stored.
struct ProtectedModel : app_test::ModelFixture {
    std::shared_ptr<kit::ScriptedWorkspace> workspace = std::make_shared<kit::ScriptedWorkspace>(1000);
    std::shared_ptr<RecordingPanels> recordingPanels = std::make_shared<RecordingPanels>();
    ManualRunLoop runLoop;
    std::shared_ptr<velmora::FocusProtectionController> controller = velmora::FocusProtectionController::make(
        {workspace, std::make_shared<SetReader>(), recordingPanels, runLoop.loop()}, *clock);
    std::shared_ptr<kit::InMemoryNotificationCenter> center =
        std::make_shared<kit::InMemoryNotificationCenter>(*clock);
    std::shared_ptr<velmora::ReturnNotificationService> returns =
        velmora::ReturnNotificationService::make(center, *clock);
    std::shared_ptr<velmora::AppModel> model;
    int broughtToFront = 0;

    ProtectedModel()
    {
        workspace->launch({"org.gnome.TextEditor.desktop", scenarioEditorPid, "Text Editor"});
        workspace->launch({"sorelle.desktop", 1000, "Sorelle"});
        center->status = kit::NotificationAuthorization::authorized;
        defaults->setBool("returnNotifications", true);
        velmora::FocusProtectionRules rules;
        rules.automaticFullScreenRest = true;
        // The rules are stored before the model is made, and no test here calls configure on the
        // controller. They reach it through the model, as they do in the program.
        defaults->setData("protectionRules", rules.encode());

        auto made = environment();
        made.subsystems.protection = controller;
        made.subsystems.notifications = returns;
        model = velmora::AppModel::make(made);
        // Counts how often the model asks for its own window. Together with activations() this
        // tells the places a user can land in: this window, the earlier application, or neither.
        model->setBringToFront([this] { ++broughtToFront; });
        settleCenter();
    }

    /// Runs the centre's answers, and the answers they lead to, until none is left.
    void settleCenter()
    {
        // runAnswers returns how many answers it ran. One answer can lead to another request, so
        // the loop ends only after a pass that found nothing.
        while (center->runAnswers() > 0) {
        }
    }

    /// A round of work with the editor in front, then its rest on the panels.
    void restAfterARound()
    {
        // The order matters: the editor must be in front before the rest begins to be the place a
        // postponed rest returns to. No time passes on the clock, so the rest is at its very start
        // when this returns.
        workspace->bringToFront(scenarioEditorPid);
        model->start("写作", "一段", "打开文档", 25, std::nullopt);
        model->rest();
        runLoop.settle();
        settleCenter();
    }
    // Finds a notification that is still pending by the start of its identifier, since more text
    // may follow the kind. An empty result means none is waiting.
    std::string pendingKind(const std::string& kind) const
    {
        const std::string id = std::string(velmora::ReturnNotificationService::prefix) + kind;
        for (const auto& pending : center->pending()) {
            if (pending.rfind(id, 0) == 0) {
                return pending;
            }
        }
        return {};
    }
    // Searches from the newest request backwards and also finds requests that are no longer
    // pending, so callers check pendingKind as well. The pointer leads into the centre's own list
    // and should be read before anything more is added.
    const kit::NotificationRequest* lastAdded(const std::string& kind) const
    {
        const std::string id = std::string(velmora::ReturnNotificationService::prefix) + kind;
        for (auto it = center->added.rbegin(); it != center->added.rend(); ++it) {
            if (it->identifier.rfind(id, 0) == 0) {
                return &*it;
            }
        }
        return nullptr;
    }
};

TEST(ModelProtectionScenario, ARestCoversTheScreenAndTheModelShowsItsRestWorld)
{
    ProtectedModel f;
    f.restAfterARound();
    ASSERT_EQ(f.model->snapshot.get().phase, SessionPhase::resting);
    EXPECT_TRUE(f.recordingPanels->isOpen());
    EXPECT_EQ(f.recordingPanels->open_.size(), 1u) << "the automatic full-screen rest covers one screen";
    EXPECT_TRUE(f.controller->isShowingRest.get());
    EXPECT_TRUE(f.model->isRestWorldVisible.get());
    // The model gives this value to the panels; it is what allows the postpone button at the start
    // of a rest.
    EXPECT_TRUE(f.controller->presentation().values.canPostponeRest);
    EXPECT_FALSE(f.pendingKind("restEnded").empty());
}

// Locking takes the panels away without ending the rest. It must not look like a rest that ran
// out, which would call the window forward, nor like a postponed one, which would activate the
// editor.
TEST(ModelProtectionScenario, TheScreenLockClosesTheRestPanelsWithoutCallingTheWindowForward)
{
    ProtectedModel f;
    f.restAfterARound();
    ASSERT_TRUE(f.recordingPanels->isOpen());

    f.events->inject(kit::SystemEvent::screenLocked);
    f.runLoop.settle();
    EXPECT_FALSE(f.recordingPanels->isOpen());
    EXPECT_FALSE(f.controller->isShowingRest.get());
    EXPECT_FALSE(f.model->isRestWorldVisible.get());
    EXPECT_EQ(f.broughtToFront, 0) << "nobody is there to see the window";
    EXPECT_TRUE(f.workspace->activations().empty());

    f.events->inject(kit::SystemEvent::screenUnlocked);
    f.runLoop.settle();
    ASSERT_EQ(f.model->snapshot.get().phase, SessionPhase::resting) << "no time passed: the rest still runs";
    EXPECT_TRUE(f.recordingPanels->isOpen()) << "its panels come back";
    EXPECT_TRUE(f.model->isRestWorldVisible.get());
}

TEST(ModelProtectionScenario, PostponingFromAPanelTradesTheRestNotificationForWorkEndingIn120Seconds)
{
    ProtectedModel f;
    f.restAfterARound();
    // Read before postponing, because the point is that a notification which was really waiting is
    // withdrawn afterwards.
    const std::string restNotification = f.pendingKind("restEnded");
    ASSERT_FALSE(restNotification.empty());
    f.clock->advance(90); // the last moment a rest may still be postponed

    f.controller->postponeRest(); // "再给我 2 分钟" on the panel
    f.runLoop.settle();
    f.settleCenter();

    EXPECT_EQ(f.model->snapshot.get().phase, SessionPhase::wrapUp);
    ASSERT_NE(f.model->snapshot.get().activeWorkSession(), nullptr) << "the round is back in its wrap-up";
    EXPECT_TRUE(f.model->snapshot.get().activeWorkSession()->restPostponedAt.has_value());
    EXPECT_TRUE(f.pendingKind("restEnded").empty()) << "the rest-ended notification is withdrawn";
    // The pending list gives identifiers only, so the delay is read from the request itself, and
    // the pending check shows that this request has not been withdrawn.
    const auto* workEnded = f.lastAdded("workEnded");
    ASSERT_NE(workEnded, nullptr);
    EXPECT_FALSE(f.pendingKind("workEnded").empty());
    // The two minutes count from the moment of postponing. The 90 seconds already rested are not
    // taken off.
    EXPECT_NEAR(workEnded->delay, 120, 1e-6);

    // The panels went away: the user goes back to the editor, not to this window.
    EXPECT_FALSE(f.recordingPanels->isOpen());
    EXPECT_FALSE(f.model->isRestWorldVisible.get());
    EXPECT_EQ(f.workspace->activations(), std::vector<int>{scenarioEditorPid});
    EXPECT_EQ(f.broughtToFront, 0);
    EXPECT_FALSE(f.model->restPostponedFromPanels().isSet) << "read and cleared when the panels closed";
}

TEST(ModelProtectionScenario, APostponeTooLateOrASecondTimeLeavesTheRestAsItIs)
{
    ProtectedModel f;
    f.restAfterARound();
    f.clock->advance(91);
    // Moving the clock alone does not reach the panels. The tick lets the model work out again
    // whether postponing is allowed, and at 91 seconds, one past the limit, it no longer is.
    f.model->tick();
    f.runLoop.settle();
    EXPECT_FALSE(f.controller->presentation().values.canPostponeRest);
    // Called although the panel no longer offers it, to show that the request itself is refused
    // too. The flag must stay unset, because it is read when panels close and would make the later
    // end of this rest look postponed.
    f.controller->postponeRest();
    f.runLoop.settle();
    EXPECT_EQ(f.model->snapshot.get().phase, SessionPhase::resting);
    EXPECT_TRUE(f.recordingPanels->isOpen());
    EXPECT_FALSE(f.model->restPostponedFromPanels().isSet);
    EXPECT_TRUE(f.workspace->activations().empty());

    // Postponed once, the rest that follows the 120 s cannot be postponed again.
    ProtectedModel g;
    g.restAfterARound();
    g.controller->postponeRest();
    g.runLoop.settle();
    ASSERT_EQ(g.model->snapshot.get().phase, SessionPhase::wrapUp);
    // One second past the 120 ends the wrap-up, and the tick moves the round into its rest again.
    g.clock->advance(121);
    g.model->tick();
    g.runLoop.settle();
    ASSERT_EQ(g.model->snapshot.get().phase, SessionPhase::resting);
    EXPECT_TRUE(g.recordingPanels->isOpen()) << "the rest starts anew on the panels";
    // This rest has only just begun, so the time limit cannot be the reason for the refusal; the
    // round has used its one postponement.
    EXPECT_FALSE(g.controller->presentation().values.canPostponeRest);
    g.controller->postponeRest();
    g.runLoop.settle();
    EXPECT_EQ(g.model->snapshot.get().phase, SessionPhase::resting);
    EXPECT_FALSE(g.model->restPostponedFromPanels().isSet);
}

TEST(ModelProtectionScenario, EscEndsTheRestAndCallsTheWindowForward)
{
    ProtectedModel f;
    f.restAfterARound();
    // The action is checked first because calling an empty function would throw. Going through it
    // tests the link from the key to the controller, which a direct call to emergencyExit would
    // skip.
    ASSERT_TRUE(f.recordingPanels->escapeAction);
    f.recordingPanels->escapeAction(); // Esc on a panel that is not editing
    f.runLoop.settle();
    EXPECT_NE(f.model->snapshot.get().phase, SessionPhase::resting);
    EXPECT_FALSE(f.recordingPanels->isOpen());
    EXPECT_FALSE(f.model->isRestWorldVisible.get());
    // At least one call is enough, because only the window coming forward matters here. No toast
    // appears either, unlike an exit during work.
    EXPECT_GE(f.broughtToFront, 1);
    EXPECT_TRUE(f.workspace->activations().empty());
    EXPECT_FALSE(f.model->toast.get().has_value());
}

// The same exit has another meaning during work: the round goes on, so the window is not called
// and a toast tells the user that only protection has ended.
TEST(ModelProtectionScenario, AnExitDuringWorkOnlyLiftsProtectionAndSaysSo)
{
    ProtectedModel f;
    f.model->start("写作", "一段", "打开文档", 25, std::nullopt);
    f.controller->emergencyExit();
    EXPECT_EQ(f.model->snapshot.get().phase, SessionPhase::working) << "the timer keeps running";
    EXPECT_EQ(f.model->toast.get(), std::optional<std::string>("本轮保护已解除，计时继续。"));
    EXPECT_EQ(f.broughtToFront, 0);
}

TEST(ModelProtectionScenario, TheNextStepTypedOnAPanelIsSavedAndAReturnWithNothingAllowedOpensTheWindow)
{
    ProtectedModel f;
    f.restAfterARound();
    f.controller->saveNextStep("先读一遍第二节");
    EXPECT_EQ(f.model->snapshot.get().nextStep, "先读一遍第二节");
    EXPECT_EQ(f.controller->presentation().values.nextStep, std::optional<std::string>("先读一遍第二节"));
    // The saves must be finished before the file is opened, or the search could read a record
    // without the new step.
    EXPECT_FALSE(app_test::drainSaves(*f.model).has_value());
    std::ifstream stored(f.recordURL);
    const std::string bytes((std::istreambuf_iterator<char>(stored)), std::istreambuf_iterator<char>());
    EXPECT_NE(bytes.find("先读一遍第二节"), std::string::npos) << "the step is in the saved record";

    // The rules here block nothing, so no allowed application was noted during the round. Having
    // the editor in front before the rest does not count for this button, and the return goes to
    // the model's own window.
    f.controller->returnToTask();
    EXPECT_EQ(f.broughtToFront, 1);
}

TEST(ModelProtectionScenario, ARestRunningOutClosesThePanelsAndCallsTheWindowForward)
{
    ProtectedModel f;
    f.restAfterARound();
    // The length of the rest is taken from what the panel shows, so the test holds whatever length
    // the model chose. One second more passes its end.
    const double rest = f.controller->presentation().values.remainingSeconds;
    f.clock->advance(rest + 1);
    f.model->tick();
    f.runLoop.settle();
    EXPECT_NE(f.model->snapshot.get().phase, SessionPhase::resting);
    EXPECT_FALSE(f.recordingPanels->isOpen());
    // A rest that ends by itself calls the window exactly once and does not activate the editor,
    // the opposite of postponing.
    EXPECT_EQ(f.broughtToFront, 1);
    EXPECT_TRUE(f.workspace->activations().empty());
}

TEST(ModelProtectionScenario, PanelsOutlivingTheModelDoNothing)
{
    ProtectedModel f;
    f.restAfterARound();
    // The saves are finished while the model still exists, since nothing can wait for them after
    // the reset.
    app_test::drainSaves(*f.model);
    // The controller lives on with open panels and the callbacks it was given. Each call below
    // must do nothing without the model, not reach into a destroyed object.
    f.model.reset();
    f.controller->postponeRest();
    f.controller->saveNextStep("无人接收");
    f.controller->emergencyExit();
    f.controller->returnToTask();
    EXPECT_EQ(f.broughtToFront, 0);
}

// The program's own pieces: the panels are windows of a headless desktop and the user presses the
// postpone button on the first one.
TEST(ModelProtectionScenario, PressingPostponeOnTheRealPanelReturnsToWrapUp)
{
    kit_harness::Language chinese("zh_CN.UTF-8");
    app_test::ModelFixture fixture;
    // The desktop has a single screen, so the rest opens one panel, which is found below by the
    // identifier ending in 1.
    kit::Application application(
        std::make_unique<kit::HeadlessBackend>(std::vector<kit::Rect>{{0, 0, 1280, 800}}));
    auto workspace = std::make_shared<kit::ScriptedWorkspace>(1000);
    auto protection = velmora::FocusProtectionAssembly::make(
        application, workspace, [] { return std::nullopt; }, *fixture.clock);
    velmora::FocusProtectionRules rules;
    rules.automaticFullScreenRest = true;
    fixture.defaults->setData("protectionRules", rules.encode());
    auto made = fixture.environment();
    made.subsystems.protection = protection.controller;
    auto model = velmora::AppModel::make(made);
    int broughtToFront = 0;
    model->setBringToFront([&] { ++broughtToFront; });

    model->start("写作", "一段", "打开文档", 25, std::nullopt);
    model->rest();
    kit::Window* panel = application.registry().byIdentifier("velmora.protection.1");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(model->isRestWorldVisible.get());
    // The view is updated before the search, so that the button has a frame whose centre can be
    // pressed.
    panel->host().update();
    const auto postpone = panel->host().find(kit::ViewQuery::byIdentifier("restPostpone"));
    ASSERT_TRUE(postpone) << "offered within the first 90 s";
    panel->host().pointerPressed(postpone->frame.center());
    panel->host().pointerReleased(postpone->frame.center());
    // Runs the work that the press left on the main queue; the new phase and the closed panel are
    // checked only after that.
    kit::MainQueue::shared().drain();

    EXPECT_EQ(model->snapshot.get().phase, SessionPhase::wrapUp);
    EXPECT_EQ(application.registry().byIdentifier("velmora.protection.1"), nullptr);
    EXPECT_FALSE(model->isRestWorldVisible.get());
    EXPECT_EQ(broughtToFront, 0) << "nothing was in front before the rest, and this window is not called";
    // Finishes the saves before the model and the fixture that holds its record go away.
    app_test::drainSaves(*model);
}

} // namespace
