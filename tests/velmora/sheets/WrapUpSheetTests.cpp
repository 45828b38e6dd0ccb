// The wrap-up sheet over a real model: its two modes by phase, what the confirm writes and in which
// order, the whole-task switch, and closing without writing.
#include "velmora/sheets/RoundSheetFixture.hpp"

#include "kit/ui/Stack.hpp"
#include "velmora/sheets/WrapUpSheet.hpp"

using namespace kit;
using namespace velmora;
using app_test::ModelFixture;
using kit_stage::QtStage;
using tessavin::SessionPhase;

namespace {

using sheets_test::returnKey;

// Every closure the stage holds captures this, so the object must stay where it was built. Members
// are destroyed in reverse order, so the stage goes before the model and the fixture its views
// read.
struct WrapUpStage {
    ModelFixture fixture;
    std::shared_ptr<AppModel> model = fixture.launch();
    int dismissals = 0;
    bool shown = false;
    std::unique_ptr<QtStage> stage;

    // A round on a task "写信" with the given minimum, working.
    explicit WrapUpStage(const std::string& minimum = "写完第一段")
    {
        // The task goes straight into the engine, so changed() runs before the snapshot is read
        // for its id; the new task is the last in the list.
        model->mutableEngine().addTask("写信", fixture.clock->now());
        model->changed();
        model->start("写信", minimum, "", 40, model->snapshot.get().tasks.back().id);
    }
    void show()
    {
        // Set before the stage exists, because the builder below reads it and gives an empty view
        // while it is false.
        shown = true;
        model->showWrapUp = true;
        // Matters when a test shows the sheet twice: make_unique alone would build the second
        // stage before the assignment destroyed the first.
        stage.reset(); // one desktop application at a time
        stage = std::make_unique<QtStage>(
            [this] {
                if (!shown)
                    return View(kit::EmptyView());
                // The callback stands in for the sheet's owner: it counts the closing and hides
                // the sheet, whether that came from confirming or from the close button.
                return View(WrapUpSheet{model, fixture.clock, [this] {
                                            ++dismissals;
                                            shown = false;
                                            model->showWrapUp = false;
                                        }});
            },
            Size{580, 720}, DazirTheme::ink());
        // Lets a change made outside the sheet reach it, such as rest() called while it is open in
        // the English test.
        stage->host().invalidateOn(model->willChange);
    }
    std::string text(const std::string& id) { return stage->byId(id).text; }
    // Which answer button is highlighted: "yes", "no" or "".
    std::string answers()
    {
        const auto chosen = [this](const std::string& id) {
            return (stage->byId(id).traits & unsigned(AccessibilityTrait::selected)) != 0;
        };
        // If both buttons were selected this would give "yesno", so comparing with "yes" or "no"
        // also proves the other one is off.
        return std::string(chosen("achievedYes") ? "yes" : "") + (chosen("achievedNo") ? "no" : "");
    }
    // Looked up afresh at each call, so no test keeps the pointer across a change of the model;
    // after a confirm they read workSessions.back() instead.
    const tessavin::WorkSessionRecord* round() { return model->snapshot.get().activeWorkSession(); }
};

// The mode is decided from a bare snapshot, so no stage is needed. The previous phase matters for
// a pause: paused from working still closes the work, paused from resting does not.
TEST(WrapUpSheet, ModeFollowsThePhase)
{
    using tessavin::SessionSnapshot;
    struct Case {
        SessionPhase phase;
        std::optional<SessionPhase> previous;
        bool closing;
    };
    const std::vector<Case> cases = {
        {SessionPhase::working, std::nullopt, true},
        {SessionPhase::wrapUp, std::nullopt, true},
        {SessionPhase::paused, SessionPhase::working, true},
        {SessionPhase::paused, SessionPhase::wrapUp, true},
        {SessionPhase::paused, std::nullopt, false},
        {SessionPhase::paused, SessionPhase::resting, false},
        {SessionPhase::returning, std::nullopt, false},
        {SessionPhase::resting, std::nullopt, false},
        {SessionPhase::idle, std::nullopt, false},
        {SessionPhase::ended, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SessionSnapshot snapshot;
        snapshot.phase = c.phase;
        snapshot.previousPhase = c.previous;
        // In the failure message, -1 stands for no previous phase.
        EXPECT_EQ(WrapUpSheet::isClosingWork(snapshot), c.closing)
            << int(c.phase) << " after " << (c.previous ? int(*c.previous) : -1);
    }
}

TEST(WrapUpSheet, ClosingWorkWritesTheAnswersThenRests)
{
    const auto zh = sheets_test::language("zh");
    WrapUpStage s;
    s.show();
    EXPECT_EQ(s.text("goalQuestion"), "最小目标：写完第一段");
    EXPECT_EQ(s.text("confirmWrapUp"), "留在这里，去休息");
    ASSERT_TRUE(s.stage->host().find(ViewQuery::byText("先收一收，再离开。")));
    sheets_test::picture(s.stage->host(), "wrap-up-closing-zh");
    const auto chooser = s.stage->byId("recoveryChooser").frame;
    // y grows downwards, so the button's top must lie at or below the chooser's bottom edge, y +
    // height.
    EXPECT_GE(s.stage->byId("confirmWrapUp").frame.y, chooser.y + chooser.height)
        << "the chips overlap the buttons";

    EXPECT_EQ(s.answers(), "");
    s.stage->click("achievedNo");
    EXPECT_EQ(s.answers(), "no");
    const auto field = s.stage->host().find(ViewQuery::byRole(Role::textField));
    ASSERT_TRUE(field);
    s.stage->input->click(field->frame.center());
    // The composed letters are provisional: the next step checked at the end is the committed 回信,
    // with no trace of "hui".
    s.stage->input->compose("hui", 3);
    s.stage->input->commit("回信");
    EXPECT_TRUE(s.round()->minimumAchieved == std::nullopt) << "nothing is written while the sheet is open";
    s.stage->click("recovery-water");
    EXPECT_EQ(s.model->recoveryChoice.get(), "water") << "the chips write the preference at once";

    s.stage->click("confirmWrapUp");
    EXPECT_EQ(s.dismissals, 1);
    EXPECT_EQ(s.model->snapshot.get().phase, SessionPhase::resting);
    const auto& rounds = s.model->snapshot.get().workSessions;
    ASSERT_FALSE(rounds.empty());
    // optional(false) means answered no, which differs from nullopt, the unanswered state checked
    // before the confirm.
    EXPECT_EQ(rounds.back().minimumAchieved, std::optional<bool>(false));
    EXPECT_EQ(s.model->snapshot.get().nextStep, "回信");
    EXPECT_FALSE(s.model->snapshot.get().tasks.back().isComplete);
}

TEST(WrapUpSheet, TheWholeTaskSwitchMarksTheGoalAndTheTaskAndToastsOnlyAfterASave)
{
    const auto zh = sheets_test::language("zh");
    // With an empty minimum there is no goal to quote, so the sheet asks its general question
    // instead.
    WrapUpStage s("");
    s.show();
    EXPECT_EQ(s.text("goalQuestion"), "这一轮，有完成一个小目标吗？");
    s.stage->click("wholeTaskComplete");
    s.stage->settle();
    // Turning the switch on highlights the first answer; the second answer turns it off again.
    EXPECT_EQ(s.answers(), "yes");
    EXPECT_EQ(s.stage->byId("wholeTaskComplete").value, "1");
    s.stage->click("achievedNo");
    EXPECT_EQ(s.answers(), "no");
    EXPECT_EQ(s.stage->byId("wholeTaskComplete").value, "0");
    s.stage->click("wholeTaskComplete"); // on, then off: the first answer stays
    s.stage->click("wholeTaskComplete");
    EXPECT_EQ(s.answers(), "yes");
    // The two clicks before left the switch off with the answer at yes; this one turns it on
    // again, so that Return completes the task as well.
    s.stage->click("wholeTaskComplete");
    sheets_test::picture(s.stage->host(), "wrap-up-whole-task-zh");
    s.stage->input->key(returnKey);
    EXPECT_EQ(s.dismissals, 1);
    EXPECT_TRUE(s.model->snapshot.get().tasks.back().isComplete);
    EXPECT_EQ(s.model->snapshot.get().workSessions.back().minimumAchieved, std::optional<bool>(true));
    // The toast follows the save, which may finish after the key press returns, so it is waited
    // for rather than read at once.
    EXPECT_TRUE(app_test::settle([&] { return s.model->toast.get().has_value(); }));
    EXPECT_EQ(s.model->toast.get(), "这件事，已经留下了痕迹。");
}

TEST(WrapUpSheet, ARoundAfterTheRestOnlyRecordsAndCloseWritesNothing)
{
    const auto zh = sheets_test::language("zh");
    WrapUpStage s;
    s.model->mutableEngine().setNextStep("先读一遍");
    s.model->rest();
    ASSERT_EQ(s.model->snapshot.get().phase, SessionPhase::resting);
    s.show();
    EXPECT_EQ(s.text("confirmWrapUp"), "保存收尾");
    ASSERT_TRUE(s.stage->host().find(ViewQuery::byText("给这一轮，留一句话。")));
    sheets_test::picture(s.stage->host(), "wrap-up-recording-zh");

    // The close button: the chosen answer is not written.
    s.stage->click("achievedYes");
    ViewQuery close = ViewQuery::byText("关闭");
    // Narrowed to a button, so that other text reading the same cannot be clicked instead.
    close.role = Role::button;
    s.stage->input->click(s.stage->host().find(close)->frame.center());
    EXPECT_EQ(s.dismissals, 1);
    EXPECT_EQ(s.model->snapshot.get().workSessions.back().minimumAchieved, std::nullopt);

    // Opened again: the earlier answer and the stored next step are shown; confirming keeps the phase.
    s.model->mutableEngine().markMinimumAchieved(false, s.fixture.clock->now());
    s.model->changed();
    s.show();
    EXPECT_EQ(s.answers(), "no");
    EXPECT_EQ(s.stage->byId("wrapUpNextStep").value, s.model->snapshot.get().nextStep);
    s.stage->click("confirmWrapUp");
    EXPECT_EQ(s.model->snapshot.get().phase, SessionPhase::resting);
    // The count runs across both showings: one for the close button, one for the confirm.
    EXPECT_EQ(s.dismissals, 2);
}

TEST(WrapUpSheet, ReadOnlyWholeTaskConfirmSaysNothingWasKept)
{
    const auto zh = sheets_test::language("zh");
    ModelFixture fixture;
    // Not used again, but it must stay alive: the second launch on the same fixture is the one
    // that comes up read-only.
    auto owner = fixture.launch();
    auto model = fixture.launch();
    ASSERT_TRUE(model->recordReadOnly);
    model->mutableEngine().addTask("写信", fixture.clock->now());
    model->changed();
    ASSERT_FALSE(model->snapshot.get().tasks.empty());
    model->start("写信", "", "", 40, model->snapshot.get().tasks.back().id);
    WrapUpSheet::Answers answers;
    answers.wholeTaskComplete = true;
    // Called directly, without a stage, since confirm needs just the model, the answers and the
    // time.
    WrapUpSheet::confirm(*model, answers, fixture.clock->now());
    // A toast that must not appear cannot be waited for, so the queue is drained for a fixed span:
    // 20 turns of 5 ms, at least 100 ms.
    for (int i = 0; i < 20; ++i) { // a read-only save answers at once; let any queued job run
        kit::MainQueue::shared().drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(model->snapshot.get().tasks.back().isComplete) << "the screen shows the change";
    EXPECT_FALSE(model->toast.get()) << "but no toast claims it was kept";
}

TEST(WrapUpSheet, EnglishPictures)
{
    const auto en = sheets_test::language("en");
    WrapUpStage s;
    s.show();
    EXPECT_EQ(s.text("confirmWrapUp"), "Leave it here and rest");
    sheets_test::picture(s.stage->host(), "wrap-up-closing-en");
    // The sheet stays open while the phase changes, so the same stage must switch from closing to
    // recording once it settles.
    s.model->rest();
    s.stage->settle();
    EXPECT_EQ(s.text("confirmWrapUp"), "Save wrap-up");
    sheets_test::picture(s.stage->host(), "wrap-up-recording-en");
}

} // namespace
