/*
 * Exercises the commands that edit a day's record beside the timer, from tasks and reviews to
 * settings and the world's state. A Day is built from a wall time and, where needed, a prepared
 * snapshot; it is given a few commands and read back through snap() and round(). Completed tasks
 * and life events also add to one shared list of world events, under IDs built from their source.
 * The next step and the carried first step are separate fields, and the tests pin down which
 * command may change which. Commands given no date leave the last update alone or use it as their
 * date.
 */
#include "EngineScenes.hpp"

#include "tessavin/ecosystem/WorldDirectorLimits.hpp"
#include "tessavin/world/WorldDirector.hpp"

#include <algorithm>
#include <cctype>
#include <limits>

using namespace engine_test;
using namespace engine_test::scenes;
using tessavin::AlignmentResponse;
using tessavin::BiofeedbackCondition;
using tessavin::CarriedFirstStep;
using tessavin::DailyTask;
using tessavin::EveningReview;
using tessavin::LifeEvent;
using tessavin::WorldEvent;

namespace {

// Keeps the answers and scores fixed, so two reviews differ only in day, step and date. The step
// is passed on untrimmed, which lets a test see what becomes of its spaces.
EveningReview scoredReview(const std::string& dayKey, const std::string& step, kit::Date at)
{
    return EveningReview::make(dayKey, 7, true, false, true, false, "a calm day", at, 6, 7, 5, step);
}

// Checks length, prefix and the lack of lower-case letters, not that the text is a valid UUID.
// Comparing an ID with uuidString() alone would not notice a change of case, since both sides
// would change together.
bool isUpperCaseID(const std::string& id, const std::string& prefix)
{
    // The size is tested first, so the iterator past the prefix stays within the string. The scan
    // skips the prefix because task: and life: are lower-case themselves. A plain char may be
    // negative, which islower does not accept, hence unsigned char.
    return id.size() == prefix.size() + 36 && id.compare(0, prefix.size(), prefix) == 0 &&
           std::none_of(id.begin() + static_cast<std::ptrdiff_t>(prefix.size()), id.end(),
                        [](unsigned char c) { return std::islower(c); });
}

} // namespace

// Tasks ----------------------------------------------------------------------------------------------------

TEST(SessionEngineTasks, AddingTrimsTheTitleAndRefusesABlankOne)
{
    struct Case {
        const char* title;
        std::optional<kit::Date> date;
        const char* stored; // none: nothing is added
        std::optional<kit::Date> createdAt;
    };
    // A missing date and one that is not a number both end as no creation date, and the title is
    // kept either way.
    const Case cases[] = {
        {"  \n\t", morning, nullptr, std::nullopt},
        {"", morning, nullptr, std::nullopt},
        {"  Post the letter \n", morning, "Post the letter", morning},
        {"Call", std::nullopt, "Call", std::nullopt},
        {"Call", kit::Date{notANumber}, "Call", std::nullopt},
    };
    for (const Case& c : cases) {
        // The record begins a minute before the tasks' date, so an addTask that moved the last
        // update would show. It stays put even when a task is added.
        Day day(berlin, morning.addingTimeInterval(-60));
        day.engine.addTask(c.title, c.date);
        day.expectReloadable();
        EXPECT_EQ(day.snap().lastUpdated, morning.addingTimeInterval(-60));
        if (!c.stored) {
            EXPECT_TRUE(day.snap().tasks.empty()) << c.title;
            continue;
        }
        ASSERT_EQ(day.snap().tasks.size(), 1u);
        const DailyTask& added = day.snap().tasks[0];
        EXPECT_EQ(added.title, c.stored);
        EXPECT_FALSE(added.isComplete || added.isImportant || added.completedAt);
        EXPECT_EQ(added.createdAt, c.createdAt);
    }
}

TEST(SessionEngineTasks, CompletingATaskFeedsTheWorldOnceAndReopeningKeepsTheEvent)
{
    Day day(berlin, morning);
    day.engine.addTask("Post the letter", morning);
    const kit::UUID id = day.snap().tasks[0].id;

    day.advance(60);
    const kit::Date done = day.now;
    day.engine.toggleTask(id, day.now);
    day.expectReloadable();
    EXPECT_TRUE(day.snap().tasks[0].isComplete);
    EXPECT_EQ(day.snap().tasks[0].completedAt, done);
    EXPECT_EQ(day.snap().lastUpdated, done);
    ASSERT_EQ(day.snap().worldEvents.size(), 1u);
    const WorldEvent& event = day.snap().worldEvents[0];
    // The ID depends on the task alone, so completing the task again leads to the same ID and not
    // to a second event.
    EXPECT_EQ(event.id, "task:" + id.uuidString());
    EXPECT_TRUE(isUpperCaseID(event.id, "task:"));
    EXPECT_EQ(event.kind, WorldEvent::Kind::taskCompleted);
    EXPECT_EQ(event.date, done);
    EXPECT_EQ(event.taskID, id);
    EXPECT_EQ(event.dayKey, "2024-05-14");

    day.advance(60);
    day.engine.toggleTask(id, day.now);
    // Reopening clears the task's own completion but takes nothing back from the world.
    EXPECT_FALSE(day.snap().tasks[0].isComplete);
    EXPECT_FALSE(day.snap().tasks[0].completedAt);
    EXPECT_EQ(day.snap().worldEvents.size(), 1u);

    day.advance(60);
    day.engine.toggleTask(id, day.now);
    day.expectReloadable();
    // The task now carries the time of the third toggle, while its event keeps that of the first,
    // 120 s earlier.
    EXPECT_EQ(day.snap().tasks[0].completedAt, day.now);
    ASSERT_EQ(day.snap().worldEvents.size(), 1u);
    EXPECT_EQ(day.snap().worldEvents[0].date, done);

    // A task that is not in the list changes nothing, not even the last update.
    day.advance(60);
    const SessionSnapshot before = day.snap();
    day.engine.toggleTask(kit::UUID::random(), day.now);
    EXPECT_TRUE(day.snap() == before);
}

TEST(SessionEngineTasks, ATaskDoneTodayIsNeverFiledUnderYesterdaysRound)
{
    Day day(berlin, local(cal, 2024, 5, 14, 21));
    day.start("Evening round");
    day.run(600);
    day.end();
    const kit::UUID yesterdaysRound = day.round().id;
    day.engine.addTask("Post the letter", day.now);
    const kit::UUID letter = day.snap().tasks[0].id;

    // The next morning the record still names last night's closed round.
    day.uptime += 3600;
    // The clocks are set by hand with no tick, so the record is still on the 14th. toggleTask
    // itself has to move it to the 15th before it files the event.
    day.now = local(cal, 2024, 5, 15, 9);
    // The old round's ID must still be in the record here, or the test could not tell whether the
    // event would wrongly pick it up.
    ASSERT_EQ(day.snap().sessionID, yesterdaysRound);
    day.engine.toggleTask(letter, day.now);
    day.expectReloadable();
    EXPECT_EQ(day.snap().dayKey, "2024-05-15");
    ASSERT_EQ(day.snap().worldEvents.size(), 1u);
    // The event belongs to the 15th. Naming a round of the 14th would tie it to two days, so it
    // names none.
    EXPECT_FALSE(day.snap().worldEvents[0].sessionID);
    EXPECT_EQ(day.snap().worldEvents[0].dayKey, "2024-05-15");
    EXPECT_EQ(day.snap().dayKeyOf(day.snap().worldEvents[0], cal), "2024-05-15");

    // With a round of today it names that round.
    day.start("Morning round");
    day.engine.addTask("Call Anna", day.now);
    // A new task goes to the end of the list, behind the letter kept from the day before.
    day.engine.toggleTask(day.snap().tasks.back().id, day.now);
    ASSERT_EQ(day.snap().worldEvents.size(), 2u);
    EXPECT_EQ(day.snap().worldEvents[1].sessionID, day.round().id);
    EXPECT_EQ(day.snap().worldEvents[1].dayKey, "2024-05-15");
}

TEST(SessionEngineTasks, RemovingTheImportantTaskClearsItAndOnlyIt)
{
    SessionSnapshot s(morning, cal);
    s.tasks = {task("plan", false, true), task("post", false), task("call", true)};
    s.tasks.push_back(s.tasks[1]); // the same task twice in a hand-edited list
    s.importantTaskID = s.tasks[0].id;
    const kit::UUID plan = s.tasks[0].id;
    const kit::UUID post = s.tasks[1].id;

    Day day(berlin, morning, s);
    day.engine.removeTask(kit::UUID::random());
    EXPECT_EQ(day.snap().tasks.size(), 4u);
    // Both copies go at once, so 4 tasks become 2. The important task is another one and keeps its
    // place.
    day.engine.removeTask(post);
    EXPECT_EQ(day.snap().tasks.size(), 2u);
    EXPECT_EQ(day.snap().importantTaskID, plan);
    // The ID has to be cleared together with the task, or importantTaskID would name one that is
    // no longer in the list.
    day.engine.removeTask(plan);
    EXPECT_EQ(day.snap().tasks.size(), 1u);
    EXPECT_FALSE(day.snap().importantTaskID);
    EXPECT_EQ(day.snap().lastUpdated, morning);
    day.expectReloadable();
}

TEST(SessionEngineTasks, TheImportantTaskFlagsOpenTasksAndLeavesFinishedOnesAlone)
{
    SessionSnapshot s(morning, cal);
    // Open and finished tasks each appear once with the flag and once without it.
    s.tasks = {task("open A", false), task("open B", false, true), task("done C", true, true),
               task("done D", true)};
    s.importantTaskID = s.tasks[1].id;
    const auto ids = [&] {
        std::vector<kit::UUID> result;
        for (const DailyTask& t : s.tasks) {
            result.push_back(t.id);
        }
        return result;
    }();
    struct Case {
        std::optional<kit::UUID> id;
        std::optional<kit::UUID> important;
        std::vector<bool> flags;
    };
    // Choosing A takes the flag from open B, yet finished C keeps its own: true, false, true,
    // false. Choosing finished D flags it beside C, and choosing none clears only B. Several tasks
    // can therefore be flagged while importantTaskID names just one.
    const Case cases[] = {
        {ids[0], ids[0], {true, false, true, false}},
        {ids[3], ids[3], {false, false, true, true}},
        {std::nullopt, std::nullopt, {false, false, true, false}},
        {kit::UUID::random(), ids[1], {false, true, true, false}}, // no such task: nothing changes
    };
    for (const Case& c : cases) {
        // Built from the same snapshot for each case, so an earlier choice cannot carry over.
        Day day(berlin, morning, s);
        day.engine.setImportantTask(c.id);
        day.expectReloadable();
        EXPECT_EQ(day.snap().importantTaskID, c.important);
        std::vector<bool> flags;
        for (const DailyTask& t : day.snap().tasks) {
            flags.push_back(t.isImportant);
        }
        EXPECT_EQ(flags, c.flags);
    }
}

// The next step and the evening review -------------------------------------------------------------------

TEST(SessionEngineNextStep, TheCarriedStepIsLetGoOnlyWhenTheUserEditsIt)
{
    struct Case {
        const char* name;
        SessionPhase phase;
        const char* shown; // the next step before the edit
        const char* text;
        // Whether the carried step is still there after the edit.
        bool keeps;
    };
    // An edit is a change against the next step shown, leaving outer spaces aside, and not against
    // the carried step. Tidy the desk saved over itself therefore keeps Call Anna, and blank over
    // empty changes nothing. While working, the carried step stays whatever is written.
    const Case cases[] = {
        {"same words with spaces", SessionPhase::idle, "Call Anna", "  Call Anna \n", true},
        {"other words", SessionPhase::idle, "Call Anna", "Write the plan", false},
        {"cleared", SessionPhase::idle, "Call Anna", "", false},
        {"blanked", SessionPhase::idle, "Call Anna", "   ", false},
        {"ended, other words", SessionPhase::ended, "Call Anna", "Write the plan", false},
        {"empty saved over empty", SessionPhase::idle, "", "", true},
        {"blank saved over empty", SessionPhase::idle, "", " \n", true},
        {"own words saved as they stand", SessionPhase::idle, "Tidy the desk", "Tidy the desk", true},
        {"while working", SessionPhase::working, "Call Anna", "Write the plan", true},
        {"while working, cleared", SessionPhase::working, "Call Anna", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SessionSnapshot s(morning, cal);
        s.carriedFirstStep = CarriedFirstStep{"Call Anna", "2024-05-14"};
        s.nextStep = c.shown;
        Day day(berlin, morning, s);
        if (c.phase == SessionPhase::working) {
            day.start("Write");
            // Puts the shown words in place after the start. The carried step must outlast both
            // calls: it is dated today, and an edit while working does not touch it.
            day.engine.setNextStep(c.shown);
        } else if (c.phase == SessionPhase::ended) {
            day.end(); // shows the carried step
        }
        // Checks the setup first, so a step missing afterwards can only have been dropped by the
        // edit under test.
        ASSERT_TRUE(day.snap().carriedFirstStep);
        ASSERT_EQ(day.snap().nextStep, c.shown);
        ASSERT_EQ(day.phase(), c.phase);

        day.engine.setNextStep(c.text);
        day.expectReloadable();
        EXPECT_EQ(day.snap().nextStep, c.text); // stored as written
        EXPECT_EQ(day.snap().carriedFirstStep.has_value(), c.keeps);
    }
}

TEST(SessionEngineReview, TodaysReviewCarriesItsStepAndAnEmptyStepClearsOnlyWhatItCarried)
{
    Day day(berlin, morning);
    // The trimmed step goes to two places: the carried step and, as no work is running, the next
    // step. The last update takes the review's date.
    day.engine.saveEveningReview(
        scoredReview("2024-05-14", "  Call Anna\n", morning.addingTimeInterval(600)));
    day.expectReloadable();
    ASSERT_EQ(day.snap().eveningReviews.size(), 1u);
    EXPECT_EQ(day.snap().carriedFirstStep, (CarriedFirstStep{"Call Anna", "2024-05-14"}));
    EXPECT_EQ(day.snap().nextStep, "Call Anna");
    EXPECT_EQ(day.snap().lastUpdated, morning.addingTimeInterval(600));

    // Saved again without a step: replaced, and what it carried goes; the words shown stay.
    EveningReview again = scoredReview("2024-05-14", " ", morning.addingTimeInterval(60));
    // A different rating shows that the second review replaced the first; one day key holds one
    // review.
    again.rating = 4;
    day.engine.saveEveningReview(again);
    day.expectReloadable();
    ASSERT_EQ(day.snap().eveningReviews.size(), 1u);
    EXPECT_EQ(day.snap().eveningReviews[0].rating, 4);
    EXPECT_FALSE(day.snap().carriedFirstStep);
    EXPECT_EQ(day.snap().nextStep, "Call Anna");
    // The second save is dated 60 s after the morning and the first 600 s after it, so the last
    // update is not moved back.
    EXPECT_EQ(day.snap().lastUpdated, morning.addingTimeInterval(600));
}

TEST(SessionEngineReview, AnEarlierOrLaterDaysReviewNeverOverwritesTheCarriedStep)
{
    struct Case {
        const char* name;
        const char* dayKey;
        const char* step;
    };
    // None of these may displace today's step, neither with words of their own nor by clearing it
    // with an empty step. The review itself is still stored beside today's.
    const Case cases[] = {
        {"yesterday with a step", "2024-05-13", "Old step"},
        {"yesterday without a step", "2024-05-13", ""},
        {"a later day", "2024-05-16", "Future step"},
        {"a later day without a step", "2024-05-16", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Day day(berlin, morning);
        day.engine.saveEveningReview(scoredReview("2024-05-14", "Call Anna", morning));
        day.engine.saveEveningReview(scoredReview(c.dayKey, c.step, morning));
        day.expectReloadable();
        EXPECT_EQ(day.snap().eveningReviews.size(), 2u);
        EXPECT_EQ(day.snap().carriedFirstStep, (CarriedFirstStep{"Call Anna", "2024-05-14"}));
        EXPECT_EQ(day.snap().nextStep, "Call Anna");
    }
    // A later day's review with no carried step at all still leaves it alone.
    Day day(berlin, morning);
    // Days ahead are treated more strictly than days past. With nothing carried, a step from the
    // 13th is accepted on the 14th, as the rest tests show, but one from the 16th is not.
    day.engine.saveEveningReview(scoredReview("2024-05-16", "Future step", morning));
    EXPECT_FALSE(day.snap().carriedFirstStep);
    EXPECT_EQ(day.snap().nextStep, "");
}

TEST(SessionEngineReview, AReviewWhileWorkingCarriesTheStepWithoutTouchingTheNextStep)
{
    Day day(berlin, morning);
    day.start("Write");
    // Words set while working stay in view. The carried step waits in its own field until, for
    // example, the round is set aside.
    day.engine.setNextStep("Reread the intro");
    day.engine.saveEveningReview(scoredReview("2024-05-14", "Call Anna", morning));
    EXPECT_EQ(day.snap().carriedFirstStep, (CarriedFirstStep{"Call Anna", "2024-05-14"}));
    EXPECT_EQ(day.snap().nextStep, "Reread the intro");
}

TEST(SessionEngineReview, AReviewDatedWithNoNumberIsKeptAndDatedByTheRecord)
{
    Day day(berlin, morning);
    day.engine.saveEveningReview(scoredReview("2024-05-14", "Call Anna", kit::Date{notANumber}));
    day.expectReloadable();
    ASSERT_EQ(day.snap().eveningReviews.size(), 1u);
    // The review takes the record's last update, here the morning, in place of the unusable date,
    // and the last update itself does not change.
    EXPECT_EQ(day.snap().eveningReviews[0].updatedAt, morning);
    EXPECT_EQ(day.snap().eveningReviews[0].note, "a calm day");
    EXPECT_EQ(day.snap().lastUpdated, morning);
}

// Life events
// --------------------------------------------------------------------------------------------------

TEST(SessionEngineLife, ALifeEventIsRecordedForTheCurrentDayAndFeedsTheWorld)
{
    struct Case {
        LifeEvent::Kind kind;
        const char* title;
        const char* stored;
        WorldEvent::Kind world;
    };
    // A blank title is filled in by kind: 冥想 is meditation, 运动 exercise and 重要时刻 an important
    // moment. Other titles are trimmed.
    const Case cases[] = {
        {LifeEvent::Kind::meditation, "", "冥想", WorldEvent::Kind::meditation},
        {LifeEvent::Kind::exercise, "  Ran 5 km \n", "Ran 5 km", WorldEvent::Kind::exercise},
        {LifeEvent::Kind::exercise, " ", "运动", WorldEvent::Kind::exercise},
        {LifeEvent::Kind::milestone, "\n", "重要时刻", WorldEvent::Kind::milestone},
    };
    for (const Case& c : cases) {
        // Late at night, after the day boundary: the event belongs to the new day.
        Day day(berlin, local(cal, 2024, 5, 14, 23));
        // Half an hour past the 4 o'clock start of the day, with no tick since 23:00. addLifeEvent
        // has to move the record to the 15th before it files anything.
        day.now = local(cal, 2024, 5, 15, 4, 30);
        day.engine.addLifeEvent(c.kind, c.title, day.now);
        day.expectReloadable();
        EXPECT_EQ(day.snap().dayKey, "2024-05-15");
        ASSERT_EQ(day.snap().lifeEvents.size(), 1u);
        const LifeEvent& life = day.snap().lifeEvents[0];
        EXPECT_EQ(life.kind, c.kind);
        EXPECT_EQ(life.title, c.stored);
        EXPECT_EQ(life.date, day.now);
        EXPECT_EQ(life.dayKey, "2024-05-15");
        ASSERT_EQ(day.snap().worldEvents.size(), 1u);
        const WorldEvent& event = day.snap().worldEvents[0];
        EXPECT_EQ(event.id, "life:" + life.id.uuidString());
        EXPECT_TRUE(isUpperCaseID(event.id, "life:"));
        EXPECT_EQ(event.kind, c.world);
        EXPECT_EQ(event.date, day.now);
        EXPECT_EQ(event.dayKey, "2024-05-15");
        // No round is running and no task is involved, so the event names neither.
        EXPECT_FALSE(event.taskID || event.sessionID);
        EXPECT_EQ(day.snap().lastUpdated, day.now);
    }
}

// Direction checks and the feedback condition
// -------------------------------------------------------------------

TEST(SessionEngineAlignment, AnAnswerSetsTheNextCheckAfterTheWorkCreditedSoFar)
{
    Day day(berlin, morning);
    // The first check comes after 2700 s of work, so the round has to be longer than the usual 40
    // minutes, 2400 s. With 7200 s there is also room for the second check.
    day.start("Write", 120);
    ASSERT_TRUE(day.runUntil([&] { return day.snap().alignmentPrompt.has_value(); }));
    EXPECT_EQ(day.round().workSeconds, 2700);
    // Work is still credited while the check is open. The answer at 2760 s puts the next check a
    // full 2700 s later, at 5460 and not at 5400.
    day.run(60);
    day.engine.respondToAlignment(AlignmentResponse::drifting, day.now, day.uptime);
    day.expectReloadable();
    EXPECT_FALSE(day.snap().alignmentPrompt);
    ASSERT_EQ(day.round().alignments.size(), 1u);
    EXPECT_EQ(day.round().alignments[0].response, AlignmentResponse::drifting);
    EXPECT_EQ(day.round().alignments[0].workSeconds, 2760);
    EXPECT_EQ(day.round().alignments[0].date, day.now);
    EXPECT_EQ(day.round().nextAlignmentAtWorkSeconds, 5460);

    // With no check open, an answer does nothing.
    day.run(5);
    // If this answer counted, the next check would move on to 2765 + 2700 = 5465.
    day.engine.respondToAlignment(AlignmentResponse::aligned, day.now, day.uptime);
    EXPECT_EQ(day.round().alignments.size(), 1u);
    EXPECT_EQ(day.round().nextAlignmentAtWorkSeconds, 5460);

    ASSERT_TRUE(day.runUntil([&] { return day.snap().alignmentPrompt.has_value(); }));
    EXPECT_EQ(day.round().workSeconds, 5460);
}

TEST(SessionEngineCondition, EachSwitchOfTheConditionIsNotedOnceOnTheRunningRound)
{
    Day idle(berlin, morning);
    // With no round running there is no record to note the switch on; the condition is kept for
    // the next round.
    idle.engine.setBiofeedbackCondition(BiofeedbackCondition::on);
    EXPECT_EQ(idle.engine.nextCondition(), BiofeedbackCondition::on);

    Day day(berlin, morning);
    day.start("Write"); // recorded as off
    day.run(30);
    // setBiofeedbackCondition takes no date, so a switch is dated by the last update. That value
    // is copied here because the later run moves it on.
    const kit::Date stepped = day.snap().lastUpdated;
    day.engine.setBiofeedbackCondition(BiofeedbackCondition::off);
    EXPECT_TRUE(day.round().conditionChanges.empty());
    day.engine.setBiofeedbackCondition(BiofeedbackCondition::on);
    // Setting the condition already in force adds no entry, so the four calls on this round leave
    // two changes.
    day.engine.setBiofeedbackCondition(BiofeedbackCondition::on);
    day.run(30);
    day.engine.setBiofeedbackCondition(BiofeedbackCondition::off);
    day.expectReloadable();
    ASSERT_EQ(day.round().conditionChanges.size(), 2u);
    EXPECT_EQ(day.round().conditionChanges[0].condition, BiofeedbackCondition::on);
    EXPECT_EQ(day.round().conditionChanges[0].date, stepped);
    EXPECT_EQ(day.round().conditionChanges[1].condition, BiofeedbackCondition::off);
    EXPECT_EQ(day.round().conditionChanges[1].date, day.now);
    EXPECT_EQ(day.engine.nextCondition(), BiofeedbackCondition::off);
}

// Settings and the world
// ----------------------------------------------------------------------------------------

TEST(SessionEngineSettings, DurationsAreClampedAndApplyFromTheNextRound)
{
    struct Case {
        double work;
        double rest;
        double storedWork;
        double storedRest;
    };
    // Work is held between 1 s and 240 minutes, rest between 1 s and 120 minutes; 1.0 / 60 is one
    // second in minutes. NaN and the infinities are not moved to a bound but give 40 and 8.
    const Case cases[] = {
        {300, 0.001, 240, 1.0 / 60},  {notANumber, notANumber, 40, 8},
        {infinite, -infinite, 40, 8}, {25, 5, 25, 5},
        {-3, 500, 1.0 / 60, 120},
    };
    for (const Case& c : cases) {
        Day day(berlin, morning);
        day.start("Write");
        // Copied while the round runs: the new durations are stored at once but must not alter the
        // timer already going.
        const auto timer = day.snap().timer;
        day.engine.setDurations(c.work, c.rest);
        day.expectReloadable();
        EXPECT_EQ(day.snap().settings.workMinutes(), c.storedWork);
        EXPECT_EQ(day.snap().settings.restMinutes(), c.storedRest);
        EXPECT_EQ(day.snap().settings.dayStartHour(), 4);
        EXPECT_EQ(day.snap().timer, timer);
    }
    // A day-start hour outside 0 … 6 is held to it.
    Day day(berlin, morning);
    // The hour 9 comes back as 6. setDurations replaces only work and rest, so the corrected hour
    // is still there afterwards.
    day.engine.setSettings(SessionSettings(50, 10, 9));
    day.engine.setDurations(30, 6);
    EXPECT_EQ(day.snap().settings, SessionSettings(30, 6, 6));
}

TEST(SessionEngineSettings, TheWorldsStateIsStoredWhole)
{
    Day day(berlin, morning);
    const tessavin::WorldEcosystemState world =
        tessavin::WorldDirector::founded(77, tessavin::WorldDirectorLimits(36, 3, 30, 240, 480));
    day.engine.setEcosystem(world);
    day.expectReloadable();
    // Compared as a whole, so a part lost on the way into the snapshot would show. setEcosystem is
    // given no date, and the last update stays where it was.
    EXPECT_EQ(day.snap().ecosystem, world);
    EXPECT_EQ(day.snap().lastUpdated, morning);
}
