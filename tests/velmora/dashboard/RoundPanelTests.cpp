// The working, direction-check, paused, returning and re-settle panels over a real model and manual
// clocks: each click goes through the pointer and the record is read back after it.
#include "kit/ui/Stack.hpp"
#include "velmora/dashboard/AlignmentPanel.hpp"
#include "velmora/dashboard/DashboardStage.hpp"
#include "velmora/dashboard/PausedPanel.hpp"
#include "velmora/dashboard/ResetPanel.hpp"
#include "velmora/dashboard/ReturningPanel.hpp"
#include "velmora/dashboard/WorkingPanel.hpp"

#include <gtest/gtest.h>

namespace {

using dashboard_test::act;
using dashboard_test::PanelStage;
using kit::ViewQuery;
using tessavin::AlignmentResponse;
using tessavin::SessionPhase;

// The clock moves before the tick, so the tick meets the new time. The whole span reaches the
// model as one step, however long it is.
void pass(PanelStage& s, double seconds)
{
    s.fixture.clock->advance(seconds);
    s.model->tick();
}

// A one-minute round whose eight-minute rest has ended: the user may come back.
void reachReturning(PanelStage& s)
{
    // The last argument is the round's length in minutes. A failed ASSERT in this helper returns
    // only from the helper, so the calling test runs on and may fail later for the same cause.
    s.startRound("写报告", "写完第一段", "打开文档", 1);
    // 61 seconds is one past the round's 60. The single tick takes the record to resting with no
    // click on a wrap-up sheet.
    pass(s, 61);
    ASSERT_EQ(s.record().phase, SessionPhase::resting);
    pass(s, 8 * 60 + 1);
    ASSERT_EQ(s.record().phase, SessionPhase::returning);
}

// The round from reachReturning lasts one minute, and that length is what the continue button
// names in the English case further down.
void showReturning(PanelStage& s)
{
    reachReturning(s);
    s.show([&s] { return velmora::ReturningPanel{s.context, std::nullopt}; });
}

TEST(WorkingPanel, WorkingAndWrapUpChangeTogetherWithoutAClick)
{
    PanelStage s;
    s.startRound("写报告", "写完第一段", "打开文档", 25);
    s.show([&s] { return velmora::WorkingPanel{s.context, s.inputs}; });
    // The whole list is compared in order, so a text that is added, dropped or moved in the panel
    // fails here. The later checks look for single texts.
    EXPECT_EQ(s.texts(), (std::vector<std::string>{"此刻，只做这一件", "写报告", "先做：打开文档", "25:00",
                                                   "做到这里，就已经足够", "写完第一段", "准备收尾",
                                                   "重新安顿", "今天到这里"}));
    // 25 minutes are 1500 seconds. Passing 1500 - 170 = 1330 leaves 170, which the panel writes as
    // 02:50. The panel mounted above stays in place, so its new title, hint and button come from
    // the tick alone.
    pass(s, 25 * 60 - 170);
    ASSERT_EQ(s.record().phase, SessionPhase::wrapUp);
    EXPECT_EQ(s.texts(),
              (std::vector<std::string>{"准备慢慢收尾", "写报告", "先做：打开文档", "02:50",
                                        "做到这里，就已经足够", "写完第一段", "给回来留下一步，再去休息。",
                                        "收尾，去休息", "重新安顿", "今天到这里"}));
    s.clickText("收尾，去休息");
    EXPECT_TRUE(s.model->showWrapUp.get());
    EXPECT_EQ(s.record().phase, SessionPhase::wrapUp) << "only the sheet moves the round on";
}

// Against the nine lines of the full panel, four are gone: the first action, the time, and the two
// lines of the minimum goal. The two empty strings passed to startRound remove three of them and
// the hidden timer removes the fourth.
TEST(WorkingPanel, EmptyFieldsAndAHiddenTimerLeaveTheirLinesOut)
{
    PanelStage s;
    s.startRound("写报告", "", "", 25);
    s.model->showTimer = false;
    s.show([&s] { return velmora::WorkingPanel{s.context, s.inputs}; });
    EXPECT_EQ(s.texts(),
              (std::vector<std::string>{"此刻，只做这一件", "写报告", "准备收尾", "重新安顿", "今天到这里"}));
}

TEST(WorkingPanel, TheMinimumRowTogglesWithAndWithoutACurrentRound)
{
    PanelStage s;
    s.startRound();
    s.show([&s] { return velmora::WorkingPanel{s.context, s.inputs}; });
    // The row is clicked by the goal's own text, then by the label it shows once the goal is met.
    // The label thus tells which state the row is in.
    s.clickText("写完第一段");
    EXPECT_EQ(s.record().activeWorkSession()->minimumAchieved, std::optional<bool>(true));
    EXPECT_TRUE(s.shows("最小目标已完成"));
    // Meeting the goal also writes a world event. Counting by kind keeps other events of the round
    // out of the result.
    EXPECT_EQ(
        std::count_if(s.record().worldEvents.begin(), s.record().worldEvents.end(),
                      [](const auto& e) { return e.kind == tessavin::WorldEvent::Kind::minimumAchieved; }),
        1);
    s.clickText("最小目标已完成");
    // The second click stores false, not an empty optional: the goal has been answered and is now
    // unmet. Comparing against optional<bool>(false) keeps the two apart.
    EXPECT_EQ(s.record().activeWorkSession()->minimumAchieved, std::optional<bool>(false));
    EXPECT_TRUE(s.shows("做到这里，就已经足够"));

    // A record whose current round is missing (an old record): the click changes nothing but still saves.
    auto record = s.record();
    record.workSessions.clear();
    // The engine is replaced by one built from the edited copy, and changed() is called after the
    // swap because the write went past the model's own actions.
    s.model->mutableEngine() = tessavin::SessionEngine(record, app_test::testCalendar());
    s.model->changed();
    // The save time is read after changed(), so a save made there cannot satisfy the check below.
    // The clock then moves one second, because a save at the same uptime would not be greater than
    // the old one.
    const double before = s.model->lastSaveUptime();
    s.fixture.clock->advance(1);
    s.clickText("写完第一段");
    EXPECT_TRUE(s.record().workSessions.empty());
    EXPECT_TRUE(s.shows("做到这里，就已经足够"));
    EXPECT_GT(s.model->lastSaveUptime(), before) << "the change road still runs";
}

// Each button gets its own stage, since a click takes the record out of working and the next
// button needs a running round again.
TEST(WorkingPanel, PauseResettleAndEndDayReachTheEngine)
{
    PanelStage s;
    s.startRound();
    s.show([&s] { return velmora::WorkingPanel{s.context, s.inputs}; });
    // The step is set to 3 beforehand so that the 0 read after the click can only come from the
    // click itself.
    s.inputs.resetStep.set(3);
    s.clickText("重新安顿");
    EXPECT_EQ(s.record().phase, SessionPhase::resetting);
    EXPECT_EQ(s.inputs.resetStep.get(), 0) << "the flow always begins at its first step";

    PanelStage p;
    p.startRound();
    p.show([&p] { return velmora::WorkingPanel{p.context, p.inputs}; });
    p.clickText("暂停这一轮");
    EXPECT_EQ(p.record().phase, SessionPhase::paused);
    // The reason is kept in the record as Chinese text. The paused panel shows that text or its
    // translation.
    EXPECT_EQ(p.record().pauseReason, std::optional<std::string>("手动暂停"));

    PanelStage e;
    e.startRound();
    e.show([&e] { return velmora::WorkingPanel{e.context, e.inputs}; });
    e.clickText("今天到这里");
    EXPECT_EQ(e.record().phase, SessionPhase::ended);
    EXPECT_TRUE(e.model->showReview.get());
}

// "Aligned" takes one click. The other two answers lie behind a first click that opens them, so
// each case lists its clicks in order and the last one is the answer that gets recorded.
TEST(AlignmentPanel, EachAnswerIsRecordedAndOnlyAnotherDirectionRaisesTheWrapUp)
{
    struct Case {
        std::vector<std::string> clicks;
        AlignmentResponse recorded;
        bool wrapUp;
    };
    const std::vector<Case> cases{
        {{"仍在方向上"}, AlignmentResponse::aligned, false},
        {{"调整一下", "有点偏了，重新对齐"}, AlignmentResponse::drifting, false},
        {{"调整一下", "需要换个方向"}, AlignmentResponse::notAligned, true},
    };
    for (const auto& c : cases) {
        PanelStage s;
        // Ninety minutes leave room for the whole alignment interval to pass while the round still
        // works. The last check of the loop relies on that phase.
        s.startRound("写报告", "写完第一段", "打开文档", 90);
        // The builder asks isShown each time it runs, so one stage can show the card missing
        // before the prompt, present after it, and gone after the answer.
        s.show([&s] {
            return velmora::AlignmentPanel::isShown(s.model->snapshot.get())
                       ? kit::View(velmora::AlignmentPanel{s.context})
                       : kit::EmptyView();
        });
        EXPECT_FALSE(s.shows("轻轻确认一下方向"));
        pass(s, tessavin::SessionEngine::alignmentInterval);
        ASSERT_TRUE(s.record().alignmentPrompt.has_value());
        ASSERT_TRUE(s.shows("轻轻确认一下方向"));
        // The wrap-up flag must not rise before the answer is in the record.
        std::optional<std::size_t> answersWhenRaised;
        // The callback notes how many answers the record holds at the moment the flag rises. A
        // count of 1 means the answer was stored first, while 0 would mean the sheet opened ahead
        // of it. Checking after the clicks could not tell the two orders apart.
        auto watch = s.model->showWrapUp.subscribe([&](bool raised) {
            if (raised) {
                answersWhenRaised = s.record().activeWorkSession()->alignments.size();
            }
        });
        for (const auto& click : c.clicks) {
            s.clickText(click);
        }
        const auto& answers = s.record().activeWorkSession()->alignments;
        ASSERT_EQ(answers.size(), 1u) << c.clicks.back();
        EXPECT_EQ(answers[0].response, c.recorded);
        EXPECT_EQ(s.model->showWrapUp.get(), c.wrapUp);
        if (c.wrapUp) {
            EXPECT_EQ(answersWhenRaised, std::optional<std::size_t>(1));
        }
        EXPECT_FALSE(s.shows("轻轻确认一下方向")) << "the answer hides the card";
        EXPECT_EQ(s.record().phase, SessionPhase::working);
    }
}

// Two conditions must hold together. The loop keeps a prompt in place, so only the phase decides.
// The last part keeps a phase that would show the card and removes the prompt, so only the prompt
// decides.
TEST(AlignmentPanel, ShowsOnlyWhileARoundWorksOrWrapsUp)
{
    tessavin::SessionSnapshot record;
    record.alignmentPrompt = tessavin::AlignmentPrompt{};
    for (const auto phase :
         {SessionPhase::idle, SessionPhase::working, SessionPhase::wrapUp, SessionPhase::resting,
          SessionPhase::returning, SessionPhase::paused, SessionPhase::resetting, SessionPhase::ended}) {
        record.phase = phase;
        EXPECT_EQ(velmora::AlignmentPanel::isShown(record),
                  phase == SessionPhase::working || phase == SessionPhase::wrapUp);
    }
    record.phase = SessionPhase::working;
    record.alignmentPrompt.reset();
    EXPECT_FALSE(velmora::AlignmentPanel::isShown(record));
}

TEST(PausedPanel, EachHeldPhaseShowsItsSubjectAndRestButton)
{
    // reach brings a stage to the phase to be held, and the loop then pauses all cases the same
    // way. afterRestButton is the phase after the panel's rest button has been clicked.
    struct Case {
        const char* name;
        std::function<void(PanelStage&)> reach;
        std::string subject;
        std::string restButton;
        SessionPhase afterRestButton;
    };
    // The held phase decides what the rest button does. During work it only opens the wrap-up
    // sheet, so the record stays paused. During a round's rest it ends the rest and leads to
    // returning. A standalone rest has no round to come back to and ends in idle.
    const std::vector<Case> cases{
        {"work", [](PanelStage& s) { s.startRound(); }, "写报告", "先去休息", SessionPhase::paused},
        {"a round's rest",
         [](PanelStage& s) {
             s.startRound();
             act(s, [](auto& e, kit::Date now, double up) { e.beginRest("下一步", now, up); });
         },
         "写报告", "结束休息", SessionPhase::returning},
        {"a standalone rest",
         [](PanelStage& s) {
             // The subject shown for a standalone rest is the text that belongs to this choice,
             // since there is no intention to show.
             s.model->recoveryChoice = std::string("water");
             act(s, [](auto& e, kit::Date now, double up) { e.beginRecovery(5, now, up); });
         },
         "慢慢喝一点水，松开肩膀。现在不需要做更多。", "结束休息", SessionPhase::idle},
    };
    for (const auto& c : cases) {
        PanelStage s;
        c.reach(s);
        act(s, [](auto& e, kit::Date now, double up) { e.pause(now, up); });
        ASSERT_EQ(s.record().phase, SessionPhase::paused) << c.name;
        s.show([&s] { return velmora::PausedPanel{s.context}; });
        const auto texts = s.texts();
        // The size is asserted before the fixed positions below are read, because an index past
        // the end of a vector is undefined behaviour.
        ASSERT_GE(texts.size(), 5u);
        EXPECT_EQ(texts[0], "已经替你留住这里");
        EXPECT_EQ(texts[1], "不用从头来过。");
        EXPECT_EQ(texts[2], c.subject) << c.name;
        EXPECT_EQ(texts[3], "手动暂停");
        EXPECT_TRUE(s.shows(c.restButton)) << c.name;
        const std::string remainingBefore = s.model->remainingText();
        pass(s, 30);
        EXPECT_EQ(s.model->remainingText(), remainingBefore) << "the held time does not run";
        s.clickText(c.restButton);
        EXPECT_EQ(s.record().phase, c.afterRestButton) << c.name;
        // The string comparison is the expected flag: true for the work case, false for both
        // rests.
        EXPECT_EQ(s.model->showWrapUp.get(), c.restButton == "先去休息");
    }
}

TEST(PausedPanel, PauseReasonsShowAsTheEngineWroteThemAndInEnglish)
{
    // An empty english text means that the case runs in Chinese only. hold must leave the round
    // paused.
    struct Case {
        const char* name;
        std::function<void(PanelStage&)> hold;
        std::string chinese;
        std::string english;
    };
    const std::vector<Case> cases{
        {"sleep",
         [](PanelStage& s) { act(s, [](auto& e, kit::Date now, double up) { e.handleSleep(now, up); }); },
         "电脑休眠，等待继续", ""},
        {"screen lock",
         [](PanelStage& s) {
             act(s, [](auto& e, kit::Date now, double up) { e.handleScreenLock(now, up, 0); });
             // 200 seconds are three minutes and 20 seconds, which the reason gives as about 3.
             // The engine learns of the absence at the unlock, from the time passed since the
             // lock.
             s.fixture.clock->advance(200);
             act(s, [](auto& e, kit::Date now, double up) { e.handleScreenUnlock(now, up); });
         },
         "离开了约 3 分钟", "Away for about 3 min"},
        {"restart",
         [](PanelStage& s) {
             act(s, [](auto& e, kit::Date now, double up) { e.restoreAfterLaunch(now, up); });
         },
         "已恢复上次记录，等待继续", ""},
        {"clock changed",
         [](PanelStage& s) {
             // Uptime never runs backwards on a running machine. Setting it back 50 seconds makes
             // the next tick pause the round instead of counting with a wrong span.
             s.fixture.clock->setUptime(s.fixture.clock->uptime() - 50);
             act(s, [](auto& e, kit::Date now, double up) { e.tick(now, up); });
         },
         "计时环境已改变", ""},
    };
    for (const auto& c : cases) {
        // Each code is turned into a std::string, so the comparisons with "en" below look at the
        // characters. Comparing two const char pointers would compare addresses.
        for (const std::string code : {"zh", "en"}) {
            if (code == "en" && c.english.empty()) {
                continue;
            }
            PanelStage s(code);
            s.startRound();
            c.hold(s);
            ASSERT_EQ(s.record().phase, SessionPhase::paused) << c.name;
            // The record is expected to hold the Chinese text in both languages. Only the panel
            // translates it, so a change of wording in the engine also touches the lookup for the
            // English line.
            EXPECT_EQ(s.record().pauseReason, std::optional(c.chinese)) << c.name;
            s.show([&s] { return velmora::PausedPanel{s.context}; });
            EXPECT_TRUE(s.shows(code == "en" ? c.english : c.chinese)) << c.name << " " << code;
        }
    }
}

// One panel stays mounted while the record goes from paused to working and back to paused, so the
// second click also shows that the panel still works after a resume.
TEST(PausedPanel, ContinueAndEndDayLeaveThePause)
{
    PanelStage s;
    s.startRound();
    act(s, [](auto& e, kit::Date now, double up) { e.pause(now, up); });
    s.show([&s] { return velmora::PausedPanel{s.context}; });
    s.clickText("继续这一轮");
    EXPECT_EQ(s.record().phase, SessionPhase::working);
    act(s, [](auto& e, kit::Date now, double up) { e.pause(now, up); });
    s.clickText("今天到这里");
    EXPECT_EQ(s.record().phase, SessionPhase::ended);
    EXPECT_TRUE(s.model->showReview.get());
}

// Either of two fields hides the row. An answer fills minimumAchieved, where false counts as an
// answer too. Skipping leaves that field empty and stores a time in assessmentSkippedAt instead.
TEST(ReturningPanel, TheAssessmentRowDisappearsAfterEachAnswer)
{
    struct Case {
        std::string click;
        std::optional<bool> achieved;
        bool skipped;
    };
    for (const auto& c :
         std::vector<Case>{{"做到了", true, false}, {"还差一点", false, false}, {"跳过", {}, true}}) {
        PanelStage s;
        showReturning(s);
        ASSERT_TRUE(s.hasId("roundAssessment"));
        s.clickText(c.click);
        const auto& round = s.record().workSessions.back();
        EXPECT_EQ(round.minimumAchieved, c.achieved) << c.click;
        EXPECT_EQ(round.assessmentSkippedAt.has_value(), c.skipped) << c.click;
        EXPECT_FALSE(s.hasId("roundAssessment")) << c.click;
    }
}

TEST(ReturningPanel, TheStepFallsBackAndTheMainButtonCountsWholeMinutes)
{
    // The order is next step, then first action, then intention, and the first one that is not
    // empty wins. The last row shows that nothing is trimmed: a single space is not empty and is
    // shown as it is.
    const std::vector<std::tuple<std::string, std::string, std::string, std::string>> steps{
        {"下一步", "打开文档", "写报告", "下一步"},
        {"", "打开文档", "写报告", "打开文档"},
        {"", "", "写报告", "写报告"},
        {" ", "打开文档", "写报告", " "},
    };
    for (const auto& [next, first, intention, shown] : steps) {
        tessavin::SessionSnapshot record;
        record.nextStep = next;
        record.firstAction = first;
        record.intention = intention;
        EXPECT_EQ(velmora::ReturningPanel::continueStep(record), shown);
    }
    const auto zh = dashboard_test::language("zh");
    EXPECT_EQ(velmora::ReturningPanel::continueTitle(40), "继续 40 分钟");
    // The fraction is cut off, not rounded: 25.9 gives 25, and a sixtieth of a minute gives 0.
    EXPECT_EQ(velmora::ReturningPanel::continueTitle(25.9), "继续 25 分钟");
    EXPECT_EQ(velmora::ReturningPanel::continueTitle(1.0 / 60), "继续 0 分钟");
}

TEST(ReturningPanel, ContinueRestMoreSetAsideAndEndDayReachTheEngine)
{
    {
        PanelStage s("en");
        showReturning(s);
        // The button is found by its identifier, which does not depend on the language. Its text
        // is then searched for the part that carries the minutes.
        const auto button = s.find(ViewQuery::byIdentifier("returnToWork"));
        ASSERT_TRUE(button);
        EXPECT_NE(button->text.find("Continue 1 min"), std::string::npos) << button->text;
        s.clickAt(*button);
        EXPECT_EQ(s.record().phase, SessionPhase::working);
        // front() is the round that reachReturning started. Going back to work closes that round
        // with its own end reason.
        EXPECT_EQ(s.record().workSessions.front().endReason, std::optional<std::string>("returned"));
    }
    {
        PanelStage s;
        showReturning(s);
        s.clickId("extendRest");
        EXPECT_EQ(s.record().phase, SessionPhase::resting);
        // 300 seconds are five minutes. The rest that has just ended took eight, so the value does
        // not come from repeating its length.
        EXPECT_EQ(s.record().phaseDuration, 300) << "always five minutes";
    }
    {
        PanelStage s;
        showReturning(s);
        s.clickId("setAside");
        EXPECT_EQ(s.record().phase, SessionPhase::idle);
        EXPECT_EQ(s.record().workSessions.back().endReason, std::optional<std::string>("setAside"));
    }
    {
        // The first two buttons only raise a flag and leave the phase at returning, so they can
        // share a stage. Ending the day leaves that phase and has to come last.
        PanelStage s;
        showReturning(s);
        s.clickText("补一句收尾");
        EXPECT_TRUE(s.model->showWrapUp.get());
        s.model->showWrapUp = false;
        s.clickText("换一件事");
        EXPECT_TRUE(s.model->showIntent.get());
        EXPECT_EQ(s.record().phase, SessionPhase::returning);
        s.model->showIntent = false;
        s.clickText("今天到这里");
        EXPECT_EQ(s.record().phase, SessionPhase::ended);
    }
}

TEST(ResetPanel, StepsWalkForwardAndTheBreathingMarkShowsOnlyOnTheThird)
{
    PanelStage s;
    s.startRound();
    s.model->reset();
    ASSERT_EQ(s.record().phase, SessionPhase::resetting);
    s.show([&s] { return velmora::ResetPanel{s.context, s.inputs}; });
    // Each pair is a heading and the button that leads on. The empty button of the last pair stops
    // the walk. resetStep counts from 0, so page 3 / 4 is step 2 and the choices are on step 3.
    const std::vector<std::pair<std::string, std::string>> walk{{"重新安顿 · 1 / 4", "下一步"},
                                                                {"重新安顿 · 2 / 4", "下一步"},
                                                                {"重新安顿 · 3 / 4", "准备好了"},
                                                                {"重新安顿 · 4 / 4", ""}};
    for (std::size_t i = 0; i < walk.size(); ++i) {
        EXPECT_TRUE(s.shows(walk[i].first)) << i;
        EXPECT_EQ(s.shows("自然呼吸的节奏提示，不是实时呼吸测量"), i == 2) << i;
        EXPECT_EQ(s.shows("跳到选择"), i < 3) << i;
        if (!walk[i].second.empty()) {
            s.clickText(walk[i].second);
        }
    }
    EXPECT_EQ(s.record().phase, SessionPhase::resetting) << "the steps change nothing in the record";

    // The walk ended on the last page, which has no skip button. The step is put back by hand and
    // refresh() rebuilds the panel before the button is looked for.
    s.inputs.resetStep.set(0);
    s.refresh();
    s.clickText("跳到选择");
    EXPECT_EQ(s.inputs.resetStep.get(), 3);
}

TEST(ResetPanel, TheThreeExitsLeaveTheFlowEachTheirOwnWay)
{
    {
        PanelStage s; // a flow begun while resting returns to the rest with the seconds it had
        s.startRound();
        act(s, [](auto& e, kit::Date now, double up) { e.beginRest("", now, up); });
        // One minute of the rest is used up before the flow starts. The 30 seconds spent inside
        // the flow must not be taken from it, so the text read here has to match the one after the
        // return.
        pass(s, 60);
        const auto remaining = s.model->remainingText();
        s.model->reset();
        s.inputs.resetStep.set(3);
        s.show([&s] { return velmora::ResetPanel{s.context, s.inputs}; });
        pass(s, 30);
        s.clickText("回到原来的事");
        EXPECT_EQ(s.record().phase, SessionPhase::resting);
        EXPECT_EQ(s.model->remainingText(), remaining);
    }
    {
        PanelStage s;
        s.startRound();
        s.model->reset();
        // The exits are on the last page, so the step is set before the panel is shown.
        s.inputs.resetStep.set(3);
        s.show([&s] { return velmora::ResetPanel{s.context, s.inputs}; });
        s.clickText("换一件事");
        EXPECT_EQ(s.record().phase, SessionPhase::idle);
        EXPECT_EQ(s.record().workSessions.back().endReason, std::optional<std::string>("changedTask"));
        EXPECT_TRUE(s.model->showIntent.get()) << "the sheet opens after the round was closed";
    }
    {
        PanelStage s;
        s.startRound();
        s.model->reset();
        s.inputs.resetStep.set(3);
        s.show([&s] { return velmora::ResetPanel{s.context, s.inputs}; });
        s.clickText("今天到这里");
        EXPECT_EQ(s.record().phase, SessionPhase::ended);
        EXPECT_TRUE(s.model->showReview.get());
    }
}

TEST(ResetPanel, TheSystemsReduceMotionAloneStillsTheBreathingMark)
{
    PanelStage s;
    s.startRound();
    s.model->reset();
    // Step 2 is the page with the breathing mark. On another page a still stage would prove
    // nothing about reduced motion. The second half turns the system setting off and expects
    // motion on the same page.
    s.inputs.resetStep.set(2);
    s.inputs.systemReduceMotion = true;
    s.show([&s] { return velmora::ResetPanel{s.context, s.inputs}; });
    EXPECT_FALSE(s.stage->keepsAnimating());
    s.inputs.systemReduceMotion = false;
    s.refresh();
    EXPECT_TRUE(s.stage->keepsAnimating());
}

} // namespace
