/*
 * Drives the session engine through rounds of work, wrap-up, rest and return, and checks what each
 * step writes into the snapshot. Most tests build a Day, whose wall and uptime clocks they move by
 * ticking each second, by jumping without a tick or by setting one clock alone. Day's own
 * operations also check that the snapshot survives a reload, so tests that call the engine
 * directly ask for that check themselves where they want it. The later tests begin from hand-made
 * or edited records instead of a fresh one.
 */
#include "EngineScenes.hpp"

#include <cmath>
#include <limits>

using namespace engine_test;
using namespace engine_test::scenes;
using tessavin::BiofeedbackCondition;
using tessavin::PauseCause;
using tessavin::WorldEvent;

// Starting ------------------------------------------------------------------------------------------

TEST(SessionEngineStart, TitleIsTrimmedAndABlankTitleStartsNothing)
{
    // The blank title includes U+3000, the ideographic space, so trimming has to know more than
    // ASCII whitespace.
    Day day(berlin, morning);
    day.start(" \n\t \u3000");
    EXPECT_EQ(day.phase(), SessionPhase::idle);
    EXPECT_TRUE(day.snap().workSessions.empty());

    // Calls the engine itself because Day::start passes fixed texts for the minimum and the first
    // action, and here all three texts need stray whitespace around them.
    day.engine.start("  Draft the letter\n", "  a page ", "\nopen it", day.now, day.uptime,
                     BiofeedbackCondition::on);
    ASSERT_EQ(day.phase(), SessionPhase::working);
    const WorkSessionRecord& round = day.round();
    EXPECT_EQ(day.snap().intention, "Draft the letter");
    EXPECT_EQ(round.intention, "Draft the letter");
    EXPECT_EQ(round.minimum, "a page");
    EXPECT_EQ(round.firstAction, "open it");
    EXPECT_EQ(round.condition, BiofeedbackCondition::on);
    EXPECT_EQ(round.startedAt, day.now);
    EXPECT_EQ(round.dayKey, "2024-05-14");
    EXPECT_EQ(day.snap().sessionID, round.id);
    // The first direction check falls due after 45 minutes of work, 45 × 60 = 2700 seconds, even
    // though this round is only 40 minutes long.
    EXPECT_EQ(round.nextAlignmentAtWorkSeconds, 2700);
    EXPECT_FALSE(round.interruptions.has_value());
    day.expectReloadable();
}

TEST(SessionEngineStart, WorkMinutesAreClampedAndDefaulted)
{
    struct Case {
        std::optional<double> minutes;
        double seconds;
    };
    // Finite lengths are held between one second and 240 minutes, so 500 becomes 14400 s and both
    // 0 and -3 become 1 s. NaN and infinity fall back to 40 minutes, not to the 25 in the settings
    // and not to the upper limit. Only a missing length takes the 25 from the settings.
    const Case cases[] = {
        {500, 240 * 60},         {0, 1},      {-3, 1}, {notANumber, 40 * 60}, {infinite, 40 * 60},
        {std::nullopt, 25 * 60}, {12.5, 750},
    };
    for (const Case& c : cases) {
        Day day(berlin, morning, SessionSettings(25, 8, 4));
        day.start("Write", c.minutes);
        ASSERT_EQ(day.phase(), SessionPhase::working);
        // A missing length is printed as -1 in the failure message.
        EXPECT_EQ(day.snap().phaseDuration, c.seconds) << (c.minutes ? *c.minutes : -1);
        EXPECT_EQ(day.snap().timer->remainingAtAnchor, c.seconds);
        EXPECT_EQ(*day.snap().cycleWorkMinutes * 60, c.seconds);
    }
}

TEST(SessionEngineStart, TaskLinkPrefersTheGivenTaskOverTheImportantOne)
{
    const kit::UUID important = kit::UUID::random();
    const kit::UUID given = kit::UUID::random();
    struct Case {
        std::optional<kit::UUID> taskID;
        bool linkImportant;
        std::optional<kit::UUID> expected;
    };
    // The given task wins whatever the flag says. The important task is linked only when no task
    // is given and the flag is set, and with neither the round stays unlinked.
    const Case cases[] = {{std::nullopt, true, important},
                          {given, true, given},
                          {given, false, given},
                          {std::nullopt, false, std::nullopt}};
    for (const Case& c : cases) {
        SessionSnapshot snapshot(morning, cal);
        snapshot.importantTaskID = important;
        Day day(berlin, morning, snapshot);
        day.engine.start("Write", "", "", day.now, day.uptime, BiofeedbackCondition::off, std::nullopt,
                         c.taskID, c.linkImportant);
        EXPECT_EQ(day.round().importantTaskID, c.expected);
    }
}

// A start during work is ignored as a whole: no round is added, and the running round keeps its id
// and title.
TEST(SessionEngineStart, OnlyFromIdleReturningOrEnded)
{
    Day day(berlin, morning);
    day.start("First");
    const kit::UUID first = day.round().id;
    day.run(60);
    day.start("Second");
    EXPECT_EQ(day.snap().workSessions.size(), 1u);
    EXPECT_EQ(day.snap().intention, "First");
    EXPECT_EQ(day.round().id, first);
}

TEST(SessionEngineStart, FromReturningClosesThePreviousRoundAsReturned)
{
    Day day(berlin, morning);
    day.start("Write", 10);
    ASSERT_TRUE(day.runUntil([&] { return day.phase() == SessionPhase::returning; }));
    const kit::Date restEnd = day.now;
    // Ticking on in the returning phase leaves the end of the rest where it was, so these 75
    // seconds become the return delay.
    day.run(75);
    day.start("Read");
    // Starting appended a new round, so the one just closed is now second from the end.
    const WorkSessionRecord& closed = day.round(1);
    EXPECT_EQ(closed.endReason, "returned");
    EXPECT_EQ(closed.returnedAt, day.now);
    EXPECT_EQ(closed.closedAt, day.now);
    EXPECT_EQ(closed.restEndedAt, restEnd);
    EXPECT_EQ(closed.returnDelaySeconds, 75);
    EXPECT_EQ(day.round().intention, "Read");
    EXPECT_FALSE(day.round().closedAt);
}

// The record is idle yet still holds a round without an end. Starting closes that round at the
// current time with the reason "ended", and sets no return time because nobody came back from a
// rest.
TEST(SessionEngineStart, FromIdleClosesARoundLeftOpenAsEnded)
{
    SessionSnapshot snapshot(morning, cal);
    WorkSessionRecord open;
    open.id = kit::UUID::random();
    open.dayKey = snapshot.dayKey;
    open.intention = "Old";
    open.startedAt = morning.addingTimeInterval(-600);
    snapshot.workSessions.push_back(open);
    snapshot.sessionID = open.id;
    Day day(berlin, morning, snapshot);
    day.start("New");
    ASSERT_EQ(day.snap().workSessions.size(), 2u);
    EXPECT_EQ(day.round(1).endReason, "ended");
    EXPECT_EQ(day.round(1).endedAt, morning);
    EXPECT_FALSE(day.round(1).returnedAt);
}

// The start sheet -------------------------------------------------------------------------------------

TEST(SessionEngineIntention, FirstOpeningCountsUntilStartOrCancel)
{
    Day day(berlin, morning);
    day.engine.beginIntention(day.now, day.uptime);
    const kit::Date opened = day.now;
    day.advance(30);
    // A second opening must not restart the count: the delay runs from the first one, 30 + 15 = 45
    // seconds. Restarting would give 15.
    day.engine.beginIntention(day.now, day.uptime);
    day.advance(15);
    day.start("Write");
    EXPECT_EQ(day.round().intentionDelaySeconds, 45);
    EXPECT_EQ(day.round().intentionOpenedAt, opened);
    EXPECT_FALSE(day.engine.intentionOpenedAt());

    // Opening during work is not a start-sheet opening.
    day.engine.beginIntention(day.now, day.uptime);
    EXPECT_FALSE(day.engine.intentionOpenedAt());
    EXPECT_FALSE(day.engine.intentionUptime());
}

// After a cancel the round starts with no delay and no opening time at all, rather than with a
// delay of zero.
TEST(SessionEngineIntention, CancelForgetsTheOpening)
{
    Day day(berlin, morning);
    day.engine.beginIntention(day.now, day.uptime);
    day.advance(30);
    day.engine.cancelIntention();
    day.start("Write");
    EXPECT_FALSE(day.round().intentionDelaySeconds);
    EXPECT_FALSE(day.round().intentionOpenedAt);
}

// A step stored under an earlier day key is dropped once a round starts. One stored under today's
// key stays, since it has not yet been carried into a later day.
TEST(SessionEngineIntention, CarriedStepOfAnEarlierDayIsUsedUpByTheFirstStart)
{
    for (const bool fromYesterday : {true, false}) {
        SessionSnapshot snapshot(morning, cal);
        snapshot.carriedFirstStep =
            tessavin::CarriedFirstStep{"outline", fromYesterday ? "2024-05-13" : "2024-05-14"};
        Day day(berlin, morning, snapshot);
        day.start("Write", 5);
        EXPECT_EQ(day.snap().carriedFirstStep.has_value(), !fromYesterday);
    }
}

// Through a round ------------------------------------------------------------------------------------

TEST(SessionEngineCycle, WrapUpBeginsAtAQuarterOfTheRoundAtMostThreeMinutesBeforeTheEnd)
{
    struct Case {
        double minutes;
        double threshold;
    };
    // The threshold is the smaller of 180 seconds and a quarter of the round. For 40 minutes a
    // quarter is 600, so 180 applies; for 10 minutes it is 150. Each threshold is a whole second,
    // so ticks one second apart land on it exactly and the remainder can be compared for equality.
    for (const Case c : {Case{40, 180}, Case{10, 150}, Case{8, 120}, Case{1, 15}}) {
        Day day(berlin, morning);
        day.start("Write", c.minutes);
        ASSERT_TRUE(day.runUntil([&] { return day.phase() != SessionPhase::working; }));
        EXPECT_EQ(day.phase(), SessionPhase::wrapUp);
        EXPECT_EQ(day.remaining(), c.threshold) << c.minutes;
        ASSERT_TRUE(day.runUntil([&] { return day.phase() != SessionPhase::wrapUp; }));
        EXPECT_EQ(day.phase(), SessionPhase::resting);
        EXPECT_EQ(day.round().workSeconds, c.minutes * 60);
        EXPECT_EQ(day.round().endedAt, day.now);
        EXPECT_EQ(day.round().completedAt, day.now);
    }
}

TEST(SessionEngineCycle, DirectionChecksFollowCreditedWorkAndCloseInWrapUp)
{
    Day day(berlin, morning);
    // A 120-minute round is long enough for two due marks, at 2700 and 5400 seconds, before the
    // wrap-up begins at 7200 - 180 = 7020.
    day.start("Write", 120);
    ASSERT_TRUE(day.runUntil([&] { return day.snap().alignmentPrompt.has_value(); }));
    EXPECT_EQ(day.round().workSeconds, 2700);
    EXPECT_EQ(day.snap().alignmentPrompt->sessionID, day.round().id);
    EXPECT_EQ(day.snap().alignmentPrompt->date, day.now);
    EXPECT_EQ(day.round().nextAlignmentAtWorkSeconds, 5400);

    // An unanswered check stays the only one: the due mark does not move while it is open.
    const kit::UUID promptID = day.snap().alignmentPrompt->id;
    // Takes the work to 5700 seconds, past the second mark, while the first check is still
    // unanswered.
    day.run(3000);
    EXPECT_EQ(day.snap().alignmentPrompt->id, promptID);
    EXPECT_EQ(day.round().nextAlignmentAtWorkSeconds, 5400);

    ASSERT_TRUE(day.runUntil([&] { return day.phase() == SessionPhase::wrapUp; }));
    EXPECT_FALSE(day.snap().alignmentPrompt);
    // The mark at 5400 is long overdue by now, so ticking on shows that wrap-up raises no new
    // check as well as closing the open one.
    day.run(60);
    EXPECT_FALSE(day.snap().alignmentPrompt);
}

TEST(SessionEngineCycle, WorkThatRanOutUnseenEndsWhenItsTimeRanOut)
{
    Day day(berlin, morning);
    const kit::Date started = day.now;
    day.start("Write", 10);
    day.run(100);
    // Uptime is now 900 seconds past the start of a 600-second round. The end is dated back to
    // second 600 and the work credit stops there, so the 300 unseen seconds count neither as work
    // nor as rest.
    day.advance(800); // no tick for 800 s: the work ran out 300 s ago
    day.tick();
    ASSERT_EQ(day.phase(), SessionPhase::resting);
    EXPECT_EQ(day.round().endedAt, started.addingTimeInterval(600));
    EXPECT_EQ(day.round().completedAt, started.addingTimeInterval(600));
    EXPECT_EQ(day.round().workSeconds, 600);
    // The rest begins now, in full.
    EXPECT_EQ(day.snap().timer->wallAnchor, day.now);
    EXPECT_EQ(day.remaining(), 8 * 60);
}

TEST(SessionEngineCycle, RestThatRanOutUnseenIsDatedToItsRealEnd)
{
    Day day(berlin, morning);
    day.start("Write", 10);
    ASSERT_TRUE(day.runUntil([&] { return day.phase() == SessionPhase::resting; }));
    const kit::Date restStart = day.now;
    const double restStartUptime = day.uptime;
    // Kept from before the rest ends, because the id of the completion event is built from it.
    const std::string restID = day.snap().restID->uuidString();
    // The tick comes 200 seconds after the 480-second rest ran out. The round, the phase and the
    // event are all dated to the real end, and the rest credit stays at 480.
    day.advance(480 + 200);
    day.tick();
    ASSERT_EQ(day.phase(), SessionPhase::returning);
    EXPECT_EQ(day.round().restEndedAt, restStart.addingTimeInterval(480));
    EXPECT_EQ(day.snap().phaseEnteredAt, restStart.addingTimeInterval(480));
    EXPECT_EQ(day.round().restSeconds, 480);
    // The uptime of the return is dated back in the same way. The delay is therefore 200 seconds
    // unseen plus the 20 ticked below, 220 in all.
    EXPECT_EQ(day.engine.returningUptime(), restStartUptime + 480);
    EXPECT_FALSE(day.snap().timer);

    ASSERT_EQ(day.snap().worldEvents.size(), 1u);
    const WorldEvent& event = day.snap().worldEvents[0];
    EXPECT_EQ(event.id, "rest:" + restID);
    EXPECT_EQ(event.kind, WorldEvent::Kind::restCompleted);
    EXPECT_EQ(event.date, restStart.addingTimeInterval(480));
    EXPECT_EQ(event.sessionID, day.round().id);
    EXPECT_EQ(event.dayKey, "2024-05-14");

    // More ticks while returning must not record the same rest a second time.
    day.run(20);
    EXPECT_EQ(day.snap().worldEvents.size(), 1u);
    day.engine.returnToWork(day.now, day.uptime);
    EXPECT_EQ(day.round(1).returnDelaySeconds, 220);
}

TEST(SessionEngineCycle, UptimeBelowTheAnchorPausesWithTheRemainderAtTheAnchor)
{
    // The same rule holds in work and in rest. After 30 seconds the remainder is 600 - 30 = 570 in
    // work and 480 - 30 = 450 in rest.
    for (const bool inRest : {false, true}) {
        Day day(berlin, morning);
        day.start("Write", 10);
        if (inRest) {
            ASSERT_TRUE(day.runUntil([&] { return day.phase() == SessionPhase::resting; }));
        }
        day.run(30);
        // Moves the anchor to this moment, so the remainder at the anchor already accounts for the
        // 30 seconds and the pause loses none of them.
        day.engine.checkpoint(day.now, day.uptime);
        const SessionPhase before = day.phase();
        const double atAnchor = day.snap().timer->remainingAtAnchor;
        const double credited = day.round().workSeconds + day.round().restSeconds;
        // The wall clock still goes forward, which shows that the fall in uptime alone causes the
        // pause and that the pause is dated by the wall clock.
        day.now = day.now.addingTimeInterval(5);
        day.uptime -= 1000; // the uptime clock went backwards
        day.tick();
        ASSERT_EQ(day.phase(), SessionPhase::paused);
        EXPECT_EQ(day.snap().previousPhase, before);
        EXPECT_EQ(day.snap().pauseCause, PauseCause::clockChanged);
        EXPECT_EQ(day.snap().pauseReason, "计时环境已改变");
        EXPECT_EQ(day.snap().remainingWhenPaused, atAnchor);
        EXPECT_EQ(day.snap().phaseEnteredAt, day.now);
        EXPECT_FALSE(day.snap().timer);
        EXPECT_EQ(day.round().workSeconds + day.round().restSeconds, credited);
        EXPECT_EQ(day.remaining(), atAnchor);
        // Paused, nothing is credited and nothing moves.
        day.run(600);
        EXPECT_EQ(day.phase(), SessionPhase::paused);
        EXPECT_EQ(day.round().workSeconds + day.round().restSeconds, credited);
    }
}

// A timer is present in work but not when idle or returning, so the remainder is empty in those
// two phases. In between, an hour's jump of the wall clock leaves 500 seconds remaining.
TEST(SessionEngineCycle, RemainingTimeIsCountedOnTheUptimeOnly)
{
    Day day(berlin, morning);
    EXPECT_FALSE(day.remaining());
    day.start("Write", 10);
    day.run(100);
    EXPECT_EQ(day.remaining(), 500);
    // The wall clock jumps an hour forward: the timer does not care.
    day.now = day.now.addingTimeInterval(3600);
    day.tick();
    EXPECT_EQ(day.remaining(), 500);
    EXPECT_EQ(day.phase(), SessionPhase::working);
    ASSERT_TRUE(day.runUntil([&] { return day.phase() == SessionPhase::returning; }));
    EXPECT_FALSE(day.remaining());
}

TEST(SessionEngineCycle, CheckpointReanchorsTheRunningTimer)
{
    Day day(berlin, morning);
    day.start("Write", 10);
    day.run(120);
    // Folds the 120 seconds already run into the anchor: 600 - 120 = 480 remain from now. The
    // deadline is the wall anchor plus that remainder, so both anchors and the remainder have to
    // move together.
    day.engine.checkpoint(day.now, day.uptime);
    const auto& timer = *day.snap().timer;
    EXPECT_EQ(timer.remainingAtAnchor, 480);
    EXPECT_EQ(timer.wallAnchor, day.now);
    EXPECT_EQ(timer.uptimeAnchor, day.uptime);
    EXPECT_EQ(day.snap().lastUpdated, day.now);
    EXPECT_EQ(day.snap().countdownDeadline(), day.now.addingTimeInterval(480));
    day.expectReloadable();
}

TEST(SessionEngineCycle, ClocksThatAreNotNumbersChangeNothing)
{
    Day day(berlin, morning);
    day.start("Write", 10);
    day.run(30);
    // A full copy, so the comparison after each round of calls catches a change in whichever field
    // it happens.
    const SessionSnapshot before = day.snap();
    const kit::Date badNow{notANumber};
    // Spoils one clock at a time, so a check on only the wall time or only the uptime would not be
    // enough.
    for (const auto& [now, uptime] :
         {std::pair{badNow, day.uptime}, std::pair{day.now, notANumber},
          std::pair{kit::Date{infinite}, day.uptime}, std::pair{day.now, -infinite}}) {
        day.engine.tick(now, uptime);
        day.engine.checkpoint(now, uptime);
        day.engine.beginRest("x", now, uptime);
        day.engine.postponeRest(now, uptime);
        day.engine.extendRest(5, now, uptime);
        day.engine.emergencyEndRest(now, uptime);
        // These two calls take no uptime, so they get the bad wall time on every pass.
        day.engine.markMinimumAchieved(true, badNow);
        day.engine.skipRoundAssessment(badNow);
        EXPECT_FALSE(day.engine.canPostponeRest(now, uptime));
        EXPECT_TRUE(day.snap() == before);
    }
    day.expectReloadable();
}

// A whole working day at one tick per second, with the record read back at every step.
TEST(SessionEngineCycle, AWholeDayOfRoundsKeepsItsAccountsStraight)
{
    Day day(berlin, local(cal, 2024, 5, 14, 8), SessionSettings(25, 5, 4));
    day.engine.beginIntention(day.now, day.uptime);
    day.advance(40);
    day.start("Chapter three");
    for (int round = 0; round < 8; ++round) {
        // The next round begins at the moment of the return, so the clock at the top of the loop
        // is the start of the round under test.
        const kit::Date started = day.now;
        ASSERT_TRUE(day.runUntil([&] { return day.phase() == SessionPhase::returning; }));
        // Refers into the engine's own list of rounds, so it is read before returnToWork appends
        // the next one.
        const WorkSessionRecord& record = day.round();
        EXPECT_EQ(record.workSeconds, 25 * 60);
        EXPECT_EQ(record.restSeconds, 5 * 60);
        EXPECT_EQ(*record.endedAt, started.addingTimeInterval(25 * 60));
        EXPECT_EQ(*record.restEndedAt, started.addingTimeInterval(30 * 60));
        EXPECT_TRUE(record.isCompletedRound());
        day.run(12);
        // Even rounds record the minimum as achieved and odd ones skip the question, so both ways
        // of settling a round are followed by a return.
        if (round % 2 == 0) {
            day.engine.markMinimumAchieved(true, day.now);
        } else {
            day.engine.skipRoundAssessment(day.now);
        }
        day.engine.returnToWork(day.now, day.uptime);
        day.expectReloadable();
        EXPECT_EQ(day.round(1).returnDelaySeconds, 12);
    }
    const SessionSnapshot& s = day.snap();
    // The eighth return opens a ninth round, which is still running and so is not counted in the
    // day's eight.
    EXPECT_EQ(s.workSessions.size(), 9u);
    // Eight completed rests plus one event for each of the four rounds marked as achieved; a
    // skipped assessment adds none.
    EXPECT_EQ(s.worldEvents.size(), 8u + 4u);
    EXPECT_EQ(s.dayFacts("2024-05-14", day.engine.calendar()).rounds, 8);
    EXPECT_EQ(s.dayFacts("2024-05-14", day.engine.calendar()).fullRests, 8);
    EXPECT_EQ(s.workSessions.front().intentionDelaySeconds, 40);
    // Stops before the last round, which is still open and has no end reason.
    for (std::size_t i = 0; i + 1 < s.workSessions.size(); ++i) {
        EXPECT_EQ(s.workSessions[i].endReason, "returned");
        EXPECT_EQ(s.workSessions[i].intention, "Chapter three");
    }
}

// Records that were edited by hand or written by an older build ------------------------------------------

TEST(SessionEngineStoredRecord, AStoredWorkLengthOutOfRangeIsClampedAtTheNextRound)
{
    struct Case {
        double stored;
        double seconds;
    };
    for (const Case c : {Case{1e308, 240 * 60}, Case{-20, 1}, Case{30, 1800}}) {
        Day day(berlin, morning);
        day.start("Write", 10);
        ASSERT_TRUE(day.runUntil([&] { return day.phase() == SessionPhase::returning; }));
        SessionSnapshot edited = reloaded(day.snap());
        // The return takes the length of its new round from this stored value, so the limits of
        // one second and 240 minutes have to be applied again there. 1e308 minutes times 60 is
        // beyond what a double can hold.
        edited.cycleWorkMinutes = c.stored;
        Day back(berlin, day.now, edited);
        // A new Day starts its uptime at 5000. Copying the old value lets the uptime run on from
        // the edited record instead of falling behind it.
        back.uptime = day.uptime;
        back.engine.returnToWork(back.now, back.uptime);
        ASSERT_EQ(back.phase(), SessionPhase::working);
        EXPECT_EQ(back.snap().phaseDuration, c.seconds) << c.stored;
        EXPECT_EQ(back.remaining(), c.seconds) << c.stored;
        back.expectReloadable(); // an unclamped length would overflow to a timer that cannot be saved
    }
}

TEST(SessionEngineStoredRecord, WorkWithoutARecordOfItsOwnStillRunsItsCycle)
{
    SessionSnapshot s(morning, cal);
    s.phase = SessionPhase::working;
    s.sessionID = kit::UUID::random(); // no round carries it
    s.phaseDuration = 300;
    // The uptime anchor equals the 5000 at which a Day starts, so exactly 300 ticks use up the
    // timer.
    s.timer = tessavin::SessionTimer{300, morning, 5000};
    Day day(berlin, morning, s);
    ASSERT_TRUE(day.runUntil([&] { return day.phase() == SessionPhase::resting; }, 400));
    EXPECT_EQ(day.now, morning.addingTimeInterval(300));
    EXPECT_TRUE(day.snap().workSessions.empty());
    ASSERT_TRUE(day.runUntil([&] { return day.phase() == SessionPhase::returning; }, 600));
    // The rest is still recorded once, although there is no round to credit it to.
    EXPECT_EQ(day.snap().worldEvents.size(), 1u);
}

TEST(SessionEngineStoredRecord, AClockSetBackBelowARoundsStartNeverDatesItsCloseEarlier)
{
    SessionSnapshot s(morning, cal);
    WorkSessionRecord open;
    open.id = kit::UUID::random();
    open.dayKey = s.dayKey;
    open.intention = "Old";
    // Closing at the clock's reading would end the round an hour before it began, so the start
    // serves as the earliest possible end.
    open.startedAt = morning.addingTimeInterval(3600); // begun an hour "later" than the clock now reads
    s.workSessions.push_back(open);
    s.sessionID = open.id;
    Day day(berlin, morning, s);
    day.start("New");
    EXPECT_EQ(day.round(1).endedAt, open.startedAt);
    EXPECT_EQ(day.round(1).closedAt, open.startedAt);
    EXPECT_EQ(day.round(1).endReason, "ended");
}
