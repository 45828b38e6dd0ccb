/*
 * Checks what happens when the wall clock crosses the hour at which a new day starts. The record's
 * day key moves forward, the old task list is filed, and a round left waiting is closed after a
 * grace period. Most tests place a Day at a Berlin time and jump to the moments just before and at
 * the boundary, while those about rounds going stale also tick through the night second by second.
 * Hand-made records supply states that are awkward to reach by running, such as a missing waiting
 * start or an unreadable day key.
 */
#include "EngineScenes.hpp"

using namespace engine_test;
using namespace engine_test::scenes;
using tessavin::DailyTask;
using tessavin::PauseCause;
using tessavin::WorldEvent;

namespace {

/// Moves both clocks to the wall time `to` and ticks there.
void tickAt(Day& day, kit::Date to)
{
    // Uptime moves by the same difference, which is negative when the target is earlier. The
    // engine sees the whole jump in a single tick.
    day.uptime += to.timeIntervalSince(day.now);
    day.now = to;
    day.tick();
}

/// A record holding one open round started at `started`, in the given phase.
SessionSnapshot waitingRecord(kit::Date started, SessionPhase phase, int dayStartHour = 4)
{
    // The snapshot is built at the round's start so that its day key is that of the round. Tests
    // that need a known start of waiting set phaseEnteredAt themselves.
    SessionSnapshot s(started, cal, SessionSettings(40, 8, dayStartHour));
    WorkSessionRecord round;
    round.id = kit::UUID::random();
    round.dayKey = s.dayKey;
    round.intention = "Write";
    round.startedAt = started;
    s.workSessions.push_back(round);
    s.sessionID = round.id;
    s.intention = "Write";
    s.phase = phase;
    return s;
}

} // namespace

TEST(SessionEngineDay, RollsAtTheDayStartHourAndFilesTheOldTaskList)
{
    for (const bool importantDone : {true, false}) {
        SessionSnapshot s(local(cal, 2024, 5, 14, 22), cal);
        s.tasks = {task("post", true), task("call", false), task("plan", importantDone, true)};
        s.importantTaskID = s.tasks[2].id;
        // Copied before the day rolls, since the archive must hold the full list, unfinished tasks
        // included, while the live list is cut down.
        const std::vector<DailyTask> dayTasks = s.tasks;
        Day day(berlin, local(cal, 2024, 5, 14, 22), s);

        tickAt(day, local(cal, 2024, 5, 15, 3, 59, 59));
        EXPECT_EQ(day.snap().dayKey, "2024-05-14");
        EXPECT_TRUE(day.snap().archivedDays.empty());

        tickAt(day, local(cal, 2024, 5, 15, 4));
        EXPECT_EQ(day.snap().dayKey, "2024-05-15");
        ASSERT_EQ(day.snap().archivedDays.size(), 1u);
        EXPECT_EQ(day.snap().archivedDays[0].dayKey, "2024-05-14");
        EXPECT_EQ(day.snap().archivedDays[0].tasks, dayTasks);
        // Finished tasks are left behind. "call" is carried over in both cases, and "plan" only if
        // it was not done, in which case it also stays the important task.
        ASSERT_EQ(day.snap().tasks.size(), importantDone ? 1u : 2u);
        EXPECT_EQ(day.snap().tasks[0].title, "call");
        EXPECT_EQ(day.snap().importantTaskID.has_value(), !importantDone);

        // A later tick on the same day must not file a second list.
        tickAt(day, local(cal, 2024, 5, 15, 12));
        EXPECT_EQ(day.snap().archivedDays.size(), 1u);
    }
}

TEST(SessionEngineDay, AClockSetBackNeverMovesTheDayBack)
{
    // The day key only moves forward. With the clock two days back, nothing is archived and the
    // key stays, and a round started then takes its day from the record, not from the clock.
    Day day(berlin, local(cal, 2024, 5, 15, 9));
    tickAt(day, local(cal, 2024, 5, 13, 9));
    EXPECT_EQ(day.snap().dayKey, "2024-05-15");
    EXPECT_TRUE(day.snap().archivedDays.empty());
    // Work started on the set-back clock still belongs to the record's day.
    day.start("Write", 5);
    EXPECT_EQ(day.round().dayKey, "2024-05-15");
    tickAt(day, local(cal, 2024, 5, 15, 23));
    EXPECT_EQ(day.snap().dayKey, "2024-05-15");
}

TEST(SessionEngineDay, DaylightSavingDaysRollAtTheWallClockHour)
{
    struct Case {
        int month, day, hour;      // the day the clocks change and the day-start hour
        int beforeH, beforeM;      // last moment still of the day before (wall clock, after any change)
        std::string before, after; // the two day keys
    };
    const Case cases[] = {
        // Clocks go back at 03:00 → 02:00: 03:30 is still the night of the 26th.
        {10, 27, 4, 3, 59, "2024-10-26", "2024-10-27"},
        // Clocks go forward at 02:00 → 03:00: the first hour after the gap is the new day.
        {3, 31, 3, 1, 59, "2024-03-30", "2024-03-31"},
    };
    // Both runs begin at 20:00 the evening before. The boundary at 04:00 in October is nine real
    // hours away, not eight, and the one at 03:00 in March is six, not seven, so counting a fixed
    // number of seconds would roll at the wrong moment.
    for (const Case& c : cases) {
        Day day(berlin, local(cal, 2024, c.month, c.day - 1, 20), SessionSettings(40, 8, c.hour));
        tickAt(day, local(cal, 2024, c.month, c.day, c.beforeH, c.beforeM, 59));
        EXPECT_EQ(day.snap().dayKey, c.before);
        tickAt(day, local(cal, 2024, c.month, c.day, c.hour));
        EXPECT_EQ(day.snap().dayKey, c.after);
    }
}

TEST(SessionEngineDay, ADayRollResetsAnOpenStartSheet)
{
    Day day(berlin, local(cal, 2024, 5, 15, 3, 50));
    day.engine.beginIntention(day.now, day.uptime);
    ASSERT_TRUE(day.engine.intentionOpenedAt());
    // The roll forgets the opening. Without that, the start below would report a delay of 600 +
    // 300 = 900 seconds that began on the day before.
    tickAt(day, local(cal, 2024, 5, 15, 4, 0));
    EXPECT_FALSE(day.engine.intentionOpenedAt());
    day.advance(300);
    day.start("Write");
    EXPECT_FALSE(day.round().intentionDelaySeconds);
    EXPECT_FALSE(day.round().intentionOpenedAt);
    EXPECT_FALSE(day.round().interruptions);
}

TEST(SessionEngineDay, ARoundLeftReturningIsClosedAnHourAfterTheBoundaryOrAfterItBeganWaiting)
{
    struct Case {
        int startH, startM; // work 42 min + rest 8 min; day starts at midnight
        int closeH, closeM; // the moment the round is closed the next night
    };
    // Waiting from 23:00: closed at 01:00. Waiting from 00:20: closed at 01:20.
    for (const Case c : {Case{22, 10, 1, 0}, Case{23, 30, 1, 20}}) {
        Day day(berlin, local(cal, 2024, 5, 14, c.startH, c.startM), SessionSettings(42, 8, 0));
        day.start("Write");
        ASSERT_TRUE(day.runUntil([&] { return day.phase() == SessionPhase::returning; }));
        const kit::Date waitingSince = day.now;
        // A copy, because closing changes the record in place and the work and rest ends have to
        // be compared with their earlier values.
        const WorkSessionRecord waiting = day.round();
        ASSERT_EQ(waiting.dayKey, "2024-05-14");

        ASSERT_TRUE(day.runUntil([&] { return day.phase() != SessionPhase::returning; }));
        EXPECT_EQ(day.now, local(cal, 2024, 5, 15, c.closeH, c.closeM));
        EXPECT_EQ(day.phase(), SessionPhase::idle);
        const WorkSessionRecord& closed = day.round();
        EXPECT_EQ(closed.endReason, "dayRollover");
        EXPECT_TRUE(closed.abandonedAtRollover());
        // The round is dated to when the waiting began, not to when the engine gave up on it an
        // hour or two later. It counts as abandoned, so it has neither a return time nor a delay.
        EXPECT_EQ(closed.closedAt, waitingSince);
        EXPECT_EQ(closed.endedAt, waiting.endedAt);
        EXPECT_EQ(closed.restEndedAt, waiting.restEndedAt);
        EXPECT_FALSE(closed.returnedAt);
        EXPECT_FALSE(closed.returnDelaySeconds);
        EXPECT_FALSE(day.snap().activeWorkSession());
    }
}

TEST(SessionEngineDay, ARoundOfTheCurrentDayNeverGoesStale)
{
    Day day(berlin, local(cal, 2024, 5, 15, 4, 30), SessionSettings(10, 8, 4));
    day.start("Write");
    ASSERT_TRUE(day.runUntil([&] { return day.phase() == SessionPhase::returning; }));
    // The round has been waiting since 04:48, over 23 hours, but its own day lasts until 04:00.
    // Long waiting alone does not close it.
    tickAt(day, local(cal, 2024, 5, 16, 3, 59, 59));
    EXPECT_EQ(day.phase(), SessionPhase::returning);
}

TEST(SessionEngineDay, ARoundTwoDaysOldIsClosedAtTheFirstOperation)
{
    for (const bool paused : {false, true}) {
        Day day(berlin, local(cal, 2024, 5, 14, 21), SessionSettings(10, 8, 4));
        day.start("Write");
        if (paused) {
            day.run(60);
            // Uptime falls from 5060 to 4560, below the timer's anchor, and that makes the engine
            // pause.
            day.uptime -= 500; // clock-change pause keeps the round waiting in paused
            day.tick();
            ASSERT_EQ(day.phase(), SessionPhase::paused);
        } else {
            ASSERT_TRUE(day.runUntil([&] { return day.phase() == SessionPhase::returning; }));
        }
        const kit::Date waitingSince = *day.snap().phaseEnteredAt;

        // This is only half an hour after the latest boundary, yet the round closes at once: the
        // grace hour belongs to the end of the round's own day, which passed on the 15th.
        const kit::Date later = local(cal, 2024, 5, 16, 4, 30);
        // No tick comes first, so opening the sheet has to roll the day and close the old round
        // before it records the opening. Uptime moves by one second only, which shows that the
        // round's age is taken from the wall clock.
        day.engine.beginIntention(later, day.uptime + 1);
        EXPECT_EQ(day.snap().dayKey, "2024-05-16");
        // Two boundaries were crossed, but one list is filed, under the day the record was last
        // on.
        ASSERT_EQ(day.snap().archivedDays.size(), 1u);
        EXPECT_EQ(day.snap().archivedDays[0].dayKey, "2024-05-14");
        EXPECT_EQ(day.phase(), SessionPhase::idle);
        EXPECT_EQ(day.round().endReason, "dayRollover");
        EXPECT_EQ(day.round().closedAt, waitingSince);
        EXPECT_EQ(day.round().endedAt.has_value(), true);
        // The sheet opened after the close is a real opening of the new day.
        EXPECT_EQ(day.engine.intentionOpenedAt(), later);
        day.expectReloadable();
    }
}

TEST(SessionEngineDay, AWaitingRoundWithoutAKnownStartIsAbandonedAtTheRoll)
{
    // phaseEnteredAt is not set, so there is no start of waiting to count an hour from, and the
    // round closes right at 04:00.
    SessionSnapshot s = waitingRecord(local(cal, 2024, 5, 14, 17), SessionPhase::paused);
    s.previousPhase = SessionPhase::working;
    s.remainingWhenPaused = 600;
    s.pauseCause = PauseCause::manual;
    s.pauseReason = "手动暂停";
    s.lastUpdated = local(cal, 2024, 5, 14, 18);
    Day day(berlin, local(cal, 2024, 5, 14, 18), s);
    tickAt(day, local(cal, 2024, 5, 15, 3, 59));
    EXPECT_EQ(day.phase(), SessionPhase::paused);
    tickAt(day, local(cal, 2024, 5, 15, 4));
    EXPECT_EQ(day.phase(), SessionPhase::idle);
    EXPECT_EQ(day.round().closedAt, local(cal, 2024, 5, 15, 3, 59)); // the last moment seen
    EXPECT_EQ(day.round().endReason, "dayRollover");
    // The close also clears the pause, so an idle record carries no cause or remainder from the
    // abandoned round.
    EXPECT_FALSE(day.snap().pauseCause);
    EXPECT_FALSE(day.snap().remainingWhenPaused);
    EXPECT_EQ(day.snap().lastUpdated, day.now);
}

TEST(SessionEngineDay, AnAbandonedRoundIsNeverDatedBeforeItsStart)
{
    // The record's day is two days past the round; the clock has since been set far back.
    const kit::Date started = local(cal, 2024, 5, 14, 21);
    SessionSnapshot s = waitingRecord(started, SessionPhase::paused);
    s.previousPhase = SessionPhase::working;
    // Waiting began at 21:30 on the 14th, while the clock reads the 10th. The close takes neither
    // moment but the round's start at 21:00, so the round ends with no length rather than a
    // negative one.
    s.phaseEnteredAt = started.addingTimeInterval(1800);
    s.dayKey = "2024-05-16";
    Day day(berlin, local(cal, 2024, 5, 10, 12), s);
    day.tick();
    EXPECT_EQ(day.phase(), SessionPhase::idle);
    EXPECT_EQ(day.round().closedAt, started);
    EXPECT_EQ(day.round().endedAt, started);
    EXPECT_EQ(day.snap().dayKey, "2024-05-16");
}

TEST(SessionEngineDay, AMalformedDayKeyNeverMakesARoundStale)
{
    SessionSnapshot s = waitingRecord(local(cal, 2024, 5, 14, 21), SessionPhase::returning);
    s.phaseEnteredAt = local(cal, 2024, 5, 14, 22);
    s.workSessions.back().endedAt = local(cal, 2024, 5, 14, 21, 40);
    // A key that is not a date cannot be compared with the clock's day. The engine then leaves
    // both the key and the waiting round alone, even six days later.
    s.dayKey = "someday";
    Day day(berlin, local(cal, 2024, 5, 14, 22), s);
    tickAt(day, local(cal, 2024, 5, 20, 12));
    EXPECT_EQ(day.phase(), SessionPhase::returning);
    EXPECT_EQ(day.snap().dayKey, "someday");
}

TEST(SessionEngineDay, EndedBecomesIdleAndAStandaloneRestFromYesterdaysEndReturnsToIdle)
{
    SessionSnapshot s(local(cal, 2024, 5, 15, 3, 30), cal);
    s.phase = SessionPhase::ended;
    Day day(berlin, local(cal, 2024, 5, 15, 3, 30), s);
    ASSERT_EQ(day.snap().dayKey, "2024-05-14");
    // An hour of rest with no round behind it, from 03:30 to 04:30, so that the day changes
    // halfway through.
    day.engine.beginRecovery(60, day.now, day.uptime);
    ASSERT_EQ(day.snap().standaloneRestOrigin, SessionPhase::ended);
    tickAt(day, local(cal, 2024, 5, 15, 4));
    // The rest itself runs on across the boundary, but the phase it goes back to is changed: the
    // ended state belonged to the old day.
    EXPECT_EQ(day.snap().standaloneRestOrigin, SessionPhase::idle);
    ASSERT_TRUE(day.runUntil([&] { return day.phase() != SessionPhase::resting; }));
    EXPECT_EQ(day.phase(), SessionPhase::idle);
    EXPECT_EQ(day.now, local(cal, 2024, 5, 15, 4, 30));
    ASSERT_EQ(day.snap().worldEvents.size(), 1u);
    // The event is filed under the day on which the rest was completed, not the one on which it
    // began.
    EXPECT_EQ(day.snap().worldEvents[0].dayKey, "2024-05-15");
    EXPECT_FALSE(day.snap().worldEvents[0].sessionID);

    SessionSnapshot endedYesterday(local(cal, 2024, 5, 14, 22), cal);
    endedYesterday.phase = SessionPhase::ended;
    Day other(berlin, local(cal, 2024, 5, 14, 22), endedYesterday);
    tickAt(other, local(cal, 2024, 5, 15, 4));
    EXPECT_EQ(other.phase(), SessionPhase::idle);
}
