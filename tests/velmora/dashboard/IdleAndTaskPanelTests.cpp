// The idle panel and today's task list over a real model: the record is read back after each click.
#include "velmora/dashboard/DashboardStage.hpp"
#include "kit/ui/Stack.hpp"
#include "velmora/dashboard/IdlePanel.hpp"
#include "velmora/dashboard/TaskListPanel.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using dashboard_test::PanelStage;
using kit::ViewQuery;
using tessavin::SessionPhase;

// Drives the idle panel and the task list by text, identifier or role, then compares what is on
// screen with the model's record and the intent fields a click fills in. Test data enters either
// through the engine directly, followed by `changed()` so the model republishes, or through
// `adopt`, which swaps the whole record. The two panels share one `DashboardInputs`, so a draft
// written by one is seen by the other. Each test builds its own `PanelStage`, and each round of a
// case loop does too, so no state leaks between them.
constexpr double day = 86400;

// Replaces the model's record by an edited copy and lets the model republish it.
void adopt(PanelStage& s, const std::function<void(tessavin::SessionSnapshot&)>& edit)
{
    // `auto` drops the reference that `snapshot()` may return, so the edit works on a separate
    // copy and the engine is replaced in one assignment.
    auto snapshot = s.model->engine().snapshot();
    edit(snapshot);
    s.model->mutableEngine() = tessavin::SessionEngine(snapshot, app_test::testCalendar());
    s.model->changed();
}

// Both panels get the same inputs: the idle panel's "拆开" writes into the draft that the list's
// text field edits. A test that needs that link has to show them together.
void showIdle(PanelStage& s)
{
    s.show([&s] {
        return kit::VStack(
            kit::HAlign::leading, 17,
            {velmora::IdlePanel{s.context, s.inputs}, velmora::TaskListPanel{s.context, s.inputs}});
    });
}

TEST(IdlePanel, IdleAndEndedShowTheirOwnTextsInOrderAndKeepTheirActions)
{
    struct Case {
        bool ended;
        std::vector<std::string> texts;
    };
    // The two rows differ in their first four texts; the last three actions must survive the end
    // of the day. The comparison is of whole vectors, so an extra, missing or reordered text fails
    // too.
    const std::vector<Case> cases{
        {false,
         {"此刻，留给一件事", "不必整理好一切，\n也可以开始。",
          "选一件眼前重要的事。\n只走第一步，就已经在路上。", "开始今天的一件事", "先做 5 分钟",
          "先休息一会儿", "只在海边待着"}},
        {true,
         {"今日，慢慢收岸", "今天，\n可以到这里。", "做过的事已经留下痕迹。\n剩下的，明天再继续。",
          "再开始一小段", "先做 5 分钟", "先休息一会儿", "只在海边待着"}},
    };
    for (const auto& c : cases) {
        PanelStage s;
        if (c.ended) {
            s.model->endDay();
            // Cleared after `endDay()` so that the panel is read with no review requested.
            s.model->showReview = false;
        }
        s.show([&s] { return velmora::IdlePanel{s.context, s.inputs}; });
        EXPECT_EQ(s.texts(), c.texts) << "ended " << c.ended;

        s.clickId("startSession");
        EXPECT_TRUE(s.model->showIntent.get());
        EXPECT_EQ(s.model->intentMinutes.get(), std::nullopt);
        // The flag is put back by hand after each click, since no sheet is on this stage to close
        // it.
        s.model->showIntent = false;
        s.clickId("startSmall");
        EXPECT_EQ(s.model->intentMinutes.get(), std::optional<double>(5));
        EXPECT_EQ(s.model->intentTaskID.get(), std::nullopt);
        s.model->showIntent = false;
        s.clickId("startRecovery");
        EXPECT_TRUE(s.model->showRecovery.get());
        s.clickText("只在海边待着");
        EXPECT_TRUE(s.model->hideInterface.get());
        // Opening the sheet, the recovery or the bare shore only sets model fields; the phase must
        // be the one the case began with.
        EXPECT_EQ(s.record().phase, c.ended ? SessionPhase::ended : SessionPhase::idle)
            << "no click starts a round";
    }
}

TEST(IdlePanel, TheCarriedStepNamesItsDayAndOpensTheSheetWithIt)
{
    struct Case {
        std::string stepDay;  // the logical day the step was left on
        std::string todayKey; // the record's day key
        std::string nextStep; // today's next step
        std::string line;     // the carried line's text, empty when absent
        bool nextStepLine;    // the plain "留给下次" line shows
    };
    // Traced by row: 2025 is no leap year, so 02-28 is the day before 03-01 and reads "昨晚"; 02-26
    // is three days back and reads "上次". A step left today, or one that differs from today's next
    // step, gives way to the plain line. A day key that cannot be read as a date falls back to
    // "上次".
    const std::vector<Case> cases{
        {"2025-02-28", "2025-03-01", "写提纲", "昨晚留下：写提纲", false},
        {"2025-02-26", "2025-03-01", "写提纲", "上次留下：写提纲", false},
        {"2025-03-01", "2025-03-01", "写提纲", "", true},
        {"2025-02-28", "2025-03-01", "别的事", "", true},
        {"2025-02-28", "not-a-day", "写提纲", "上次留下：写提纲", false},
    };
    for (const auto& c : cases) {
        PanelStage s;
        adopt(s, [&](tessavin::SessionSnapshot& r) {
            r.carriedFirstStep = tessavin::CarriedFirstStep{"写提纲", c.stepDay};
            r.nextStep = c.nextStep;
            r.dayKey = c.todayKey;
        });
        s.show([&s] { return velmora::IdlePanel{s.context, s.inputs}; });
        const auto line = s.find(ViewQuery::byIdentifier("startCarriedStep"));
        EXPECT_EQ(line.has_value(), !c.line.empty()) << c.stepDay << " " << c.todayKey << " " << c.nextStep;
        // Rows with an empty `line` skip the click, as the check above has already shown the
        // carried line to be absent.
        if (line) {
            EXPECT_NE(line->text.find(c.line), std::string::npos) << line->text;
            EXPECT_EQ(line->help, "从这一步开始");
            s.clickAt(*line);
            EXPECT_TRUE(s.model->showIntent.get());
            EXPECT_EQ(s.model->intentFirstStep.get(), std::optional<std::string>("写提纲"));
            EXPECT_EQ(s.model->intentMinutes.get(), std::nullopt);
        }
        EXPECT_EQ(s.shows("留给下次：" + c.nextStep), c.nextStepLine) << c.stepDay << " " << c.nextStep;
    }
}

TEST(IdlePanel, TheEarliestTaskCarriedThreeDaysShowsAndCanShrinkSplitOrGo)
{
    PanelStage s;
    const kit::Date now = s.fixture.clock->now();
    auto& engine = s.model->mutableEngine();
    // List order and age disagree on purpose: A is 2 days old and too young, B is 3 and C is 5. B
    // is expected first, so the choice goes by place in the list among tasks of three days or
    // more, not by greatest age.
    engine.addTask("A 整理书桌", now.addingTimeInterval(-2 * day));
    engine.addTask("B 写年度总结", now.addingTimeInterval(-3 * day));
    engine.addTask("C 修自行车", now.addingTimeInterval(-5 * day));
    s.model->changed();
    showIdle(s);
    // Ids are copied now because positions in the list shift once a task is let go.
    const auto idA = s.record().tasks[0].id, idB = s.record().tasks[1].id, idC = s.record().tasks[2].id;

    EXPECT_TRUE(s.shows("这件事带了 3 天：B 写年度总结"));
    s.clickText("缩小一步");
    EXPECT_EQ(s.model->intentTaskID.get(), std::optional(idB));
    EXPECT_EQ(s.model->intentMinutes.get(), std::optional<double>(5));
    s.model->showIntent = false;

    s.clickText("拆开");
    EXPECT_EQ(s.inputs.taskDraft.get(), "B 写年度总结 · ");
    EXPECT_EQ(s.record().tasks.size(), 3u) << "splitting only fills the field";

    // Completing B through the engine leaves C as the next open task old enough to show;
    // `changed()` is what makes the stage rebuild.
    s.model->mutableEngine().toggleTask(idB, now);
    s.model->changed();
    EXPECT_TRUE(s.shows("这件事带了 5 天：C 修自行车")) << "a completed task never shows";

    s.clickText("放下");
    // Two tasks remain, A and the completed B. A is too young and B is done, so the notice
    // disappears altogether.
    ASSERT_EQ(s.record().tasks.size(), 2u);
    EXPECT_EQ(s.record().tasks[0].id, idA);
    EXPECT_NE(s.record().tasks[1].id, idC);
    EXPECT_FALSE(s.find(ViewQuery::byText("放下"))) << "no task left carried for three days";
    app_test::drainSaves(*s.model);
    std::ifstream file(s.fixture.recordURL);
    // With exceptions turned off, a missing or broken file parses to a discarded value, which the
    // `is_object` check then reports as a plain test failure.
    const auto saved = nlohmann::json::parse(file, nullptr, false);
    ASSERT_TRUE(saved.is_object());
    EXPECT_EQ(saved["tasks"].size(), 2u) << "letting go is saved";
}

TEST(TaskList, AddingTrimsKeepsBlankInputAndCounts)
{
    PanelStage s;
    showIdle(s);
    EXPECT_TRUE(s.shows("0 / 0"));
    EXPECT_TRUE(s.shows("不用填满今天。先留下一件。"));

    const auto field = s.find(ViewQuery::byRole(kit::Role::textField));
    ASSERT_TRUE(field);
    s.clickAt(*field);
    // The input mixes ASCII spaces with U+3000, the ideographic space, so trimming has to know
    // more than ASCII blanks for this entry to count as empty.
    s.host().insertText("  \u3000 ");
    s.host().keyPressed(kit::KeyEvent(kit::Key::enter));
    EXPECT_TRUE(s.record().tasks.empty());
    EXPECT_EQ(s.inputs.taskDraft.get(), "  \u3000 ") << "a blank entry stays in the field";

    // The blank draft was kept, so it is emptied here; otherwise the next text would be inserted
    // beside it. The field still has the focus from the click above.
    s.inputs.taskDraft.set("");
    s.host().insertText("  买牛奶 ");
    s.host().keyPressed(kit::KeyEvent(kit::Key::enter));
    ASSERT_EQ(s.record().tasks.size(), 1u);
    EXPECT_EQ(s.record().tasks[0].title, "买牛奶");
    EXPECT_EQ(s.inputs.taskDraft.get(), "");
    EXPECT_TRUE(s.shows("0 / 1"));

    // The draft is set through the shared binding instead of typed, so this covers the add button
    // as a second way in beside Enter.
    s.inputs.taskDraft.set("回邮件");
    s.click(ViewQuery::byText("添加这件事"));
    ASSERT_EQ(s.record().tasks.size(), 2u);
    EXPECT_EQ(s.record().tasks[1].title, "回邮件") << "appended at the end";
}

TEST(TaskList, ChineseTypedThroughTheInputMethodBecomesATask)
{
    PanelStage s;
    showIdle(s);
    const auto field = s.find(ViewQuery::byRole(kit::Role::textField));
    ASSERT_TRUE(field);
    s.clickAt(*field);
    s.host().setMarkedText("xie", 3);
    s.host().setMarkedText("写", 1);
    EXPECT_TRUE(s.record().tasks.empty()) << "a composition is not yet text";
    // The composition is emptied before the final text is inserted, the way an input method
    // commits. The draft must then hold "写周报" alone, with no "xie" or "写" left over.
    s.host().setMarkedText("", 0);
    s.host().insertText("写周报");
    EXPECT_EQ(s.inputs.taskDraft.get(), "写周报");
    s.host().keyPressed(kit::KeyEvent(kit::Key::enter));
    ASSERT_EQ(s.record().tasks.size(), 1u);
    EXPECT_EQ(s.record().tasks[0].title, "写周报");
}

TEST(TaskList, DoneMarksStarsAndTitlesFollowTheRecordAndThePhase)
{
    PanelStage s;
    const kit::Date now = s.fixture.clock->now();
    s.model->mutableEngine().addTask("甲", now);
    s.model->mutableEngine().addTask("乙", now);
    s.model->changed();
    showIdle(s);
    const auto a = s.record().tasks[0].id, b = s.record().tasks[1].id;

    s.click(ViewQuery::byText("完成：甲"));
    EXPECT_TRUE(s.record().tasks[0].isComplete);
    EXPECT_TRUE(s.shows("1 / 2"));
    EXPECT_TRUE(s.shows("取消完成：甲"));
    const auto doneTitle = s.find(ViewQuery::byText("开始：甲"));
    ASSERT_TRUE(doneTitle);
    EXPECT_FALSE(doneTitle->enabled) << "a completed task cannot start a round";
    // Two tasks but one star: the one found belongs to 乙.
    EXPECT_EQ(s.host().findAll(ViewQuery::byText("设为今天最重要的一件事")).size(), 1u) << "its star is gone";
    s.click(ViewQuery::byText("取消完成：甲"));
    EXPECT_FALSE(s.record().tasks[0].isComplete) << "the mark reopens the task";

    auto stars = s.host().findAll(ViewQuery::byText("设为今天最重要的一件事"));
    ASSERT_EQ(stars.size(), 2u);
    s.clickAt(stars[0]);
    EXPECT_EQ(s.record().importantTaskID, std::optional(a));
    // Stars are looked up afresh after each click, because a `ViewInfo` describes the layout it
    // was taken from. The label stays the same once a star is set, so index 0 is still 甲 and index
    // 1 is 乙.
    s.clickAt(s.host().findAll(ViewQuery::byText("设为今天最重要的一件事"))[0]);
    EXPECT_EQ(s.record().importantTaskID, std::nullopt) << "the star of the important task clears it";
    s.clickAt(s.host().findAll(ViewQuery::byText("设为今天最重要的一件事"))[1]);
    EXPECT_EQ(s.record().importantTaskID, std::optional(b));

    s.clickText("开始：乙");
    EXPECT_EQ(s.model->intentTaskID.get(), std::optional(b));
    s.model->showIntent = false;

    s.startRound();
    // Pausing goes straight to the engine with both the wall time and the uptime, then is
    // published; the phase is asserted next so the checks below cannot pass in another phase.
    s.model->mutableEngine().pause(now, s.fixture.clock->uptime());
    s.model->changed();
    ASSERT_EQ(s.record().phase, SessionPhase::paused);
    s.show([&s] { return velmora::TaskListPanel{s.context, s.inputs}; });
    for (const auto& title : s.host().findAll(ViewQuery::byText("开始：甲"))) {
        EXPECT_FALSE(title.enabled) << "no round may start while paused";
    }
    s.click(ViewQuery::byText("完成：乙"));
    EXPECT_TRUE(s.record().tasks[1].isComplete) << "done marks still work while paused";
}

} // namespace
