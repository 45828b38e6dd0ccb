/*
 * Drives a session engine through the end of work, the rest, and the return or setting aside, then
 * checks the snapshot and round records it leaves. A Day pairs the engine with two clocks, the
 * wall time now and uptime: dates come from the first, measured durations from the second. Tests
 * shift one clock alone to imitate a clock change, then tick or give a command so the engine
 * notices it. round() is the newest record and round(1) the one before. Commands that do not fit
 * the current phase must leave the snapshot as it was.
 */
#include "EngineScenes.hpp"

#include <cmath>
#include <limits>

using namespace engine_test;
using namespace engine_test::scenes;
using tessavin::CarriedFirstStep;
using tessavin::WorldEvent;

namespace {

} // namespace

// Ending work early ------------------------------------------------------------------------------------

TEST(SessionEngineRest, BeginRestEndsWorkNowAndStartsAFullRest)
{
    // Only 200 of the 600 work seconds are used, yet the rest lasts the full 480 s and the round
    // counts as completed at the moment work was cut off.
    Day day(berlin, morning);
    day.start("Write", 10);
    day.run(200);
    day.engine.beginRest("  reread the intro \n", day.now, day.uptime);
    ASSERT_EQ(day.phase(), SessionPhase::resting);
    // The note is trimmed at both ends on its way into the next step, whereas setNextStep stores
    // its text as written.
    EXPECT_EQ(day.snap().nextStep, "reread the intro");
    EXPECT_EQ(day.round().endedAt, day.now);
    EXPECT_EQ(day.round().completedAt, day.now);
    EXPECT_EQ(day.round().workSeconds, 200);
    EXPECT_EQ(day.remaining(), 480);
    EXPECT_TRUE(day.snap().restID);
    day.expectReloadable();
}

TEST(SessionEngineRest, BeginRestFromAPausedRoundCreditsNothingForThePause)
{
    Day day(berlin, morning);
    day.start("Write", 10);
    day.run(200);
    // Uptime should only grow, so a step back makes the next tick pause the round.
    day.uptime -= 1000; // clock-change pause
    day.tick();
    ASSERT_EQ(day.phase(), SessionPhase::paused);
    day.run(300);
    day.engine.beginRest("", day.now, day.uptime);
    ASSERT_EQ(day.phase(), SessionPhase::resting);
    // The 300 s run during the pause are not credited, though the end of the round is dated now,
    // after them.
    EXPECT_EQ(day.round().workSeconds, 200);
    EXPECT_EQ(day.round().endedAt, day.now);
    // What the pause remembered has to go with it, or the rest would still carry a phase and a
    // time left that belong to the work.
    EXPECT_FALSE(day.snap().pauseCause);
    EXPECT_FALSE(day.snap().previousPhase);
    EXPECT_FALSE(day.snap().remainingWhenPaused);
    EXPECT_EQ(day.remaining(), 480);
}

TEST(SessionEngineRest, BeginRestOutsideWorkDoesNothing)
{
    Day day = dayReturning();
    const SessionSnapshot before = day.snap();
    day.engine.beginRest("x", day.now, day.uptime);
    // Comparing the whole snapshot, not just the phase, also shows that the note does not slip
    // into the next step.
    EXPECT_TRUE(day.snap() == before);
}

// Postponing a rest -----------------------------------------------------------------------------------

TEST(SessionEngineRest, ARestCanBePostponedOnlyInItsFirstNinetySeconds)
{
    struct Case {
        // Seconds of rest already past. The limit is inclusive: 90 still allows a postponement, 91
        // does not.
        double secondsIn;
        bool allowed;
    };
    for (const Case c : {Case{0, true}, Case{90, true}, Case{91, false}}) {
        Day day = dayInRest(c.secondsIn);
        EXPECT_EQ(day.engine.canPostponeRest(day.now, day.uptime), c.allowed) << c.secondsIn;
        // Called even where canPostponeRest said no, because postponeRest must hold the limit
        // itself.
        day.engine.postponeRest(day.now, day.uptime);
        EXPECT_EQ(day.phase(), c.allowed ? SessionPhase::wrapUp : SessionPhase::resting) << c.secondsIn;
    }
}

TEST(SessionEngineRest, APostponedRestComesBackAfterTwoMinutesOnce)
{
    Day day = dayInRest(30);
    // Copied before postponing, since postponeRest clears endedAt and the later end of work gets a
    // new date.
    const kit::Date firstWorkEnd = *day.round().endedAt;
    day.engine.postponeRest(day.now, day.uptime);
    ASSERT_EQ(day.phase(), SessionPhase::wrapUp);
    EXPECT_EQ(day.round().restPostponedAt, day.now);
    EXPECT_FALSE(day.round().endedAt);
    EXPECT_FALSE(day.snap().restID);
    EXPECT_EQ(day.snap().phaseDuration, 120);
    EXPECT_EQ(day.remaining(), 120);
    // The round is open again, but the 30 s already rested stay credited.
    EXPECT_EQ(day.round().restSeconds, 30);
    day.expectReloadable();

    ASSERT_TRUE(day.runUntil([&] { return day.phase() == SessionPhase::resting; }));
    // The two added minutes count as work, 600 + 120 = 720 s, and move endedAt. completedAt keeps
    // the first end of work.
    EXPECT_EQ(day.round().workSeconds, 600 + 120);
    EXPECT_EQ(day.round().endedAt, day.now);
    EXPECT_EQ(day.round().completedAt, firstWorkEnd);
    // The rest starts over in full; the 30 s taken earlier are not deducted.
    EXPECT_EQ(day.remaining(), 480);
    EXPECT_TRUE(day.snap().restID);

    // This rest is still inside its first 90 s, so it is the earlier postponement that rules out
    // another.
    EXPECT_FALSE(day.engine.canPostponeRest(day.now, day.uptime));
    day.engine.postponeRest(day.now, day.uptime);
    EXPECT_EQ(day.phase(), SessionPhase::resting);
}

TEST(SessionEngineRest, NoPostponeForAStandaloneOrAnExtendedRest)
{
    Day standalone(berlin, morning);
    standalone.engine.beginRecovery(5, standalone.now, standalone.uptime);
    // Ten seconds is well inside the limit, so the refusals here and below come from the kind of
    // rest and not from its age.
    standalone.run(10);
    EXPECT_FALSE(standalone.engine.canPostponeRest(standalone.now, standalone.uptime));
    standalone.engine.postponeRest(standalone.now, standalone.uptime);
    EXPECT_EQ(standalone.phase(), SessionPhase::resting);

    Day extended = dayReturning();
    extended.engine.extendRest(5, extended.now, extended.uptime);
    extended.run(10);
    EXPECT_FALSE(extended.engine.canPostponeRest(extended.now, extended.uptime));
    extended.engine.postponeRest(extended.now, extended.uptime);
    EXPECT_EQ(extended.phase(), SessionPhase::resting);
}

// Coming back, setting aside, resting again --------------------------------------------------------------

TEST(SessionEngineRest, ReturnToWorkStartsTheNextRoundWithTheNoteAsFirstAction)
{
    for (const bool withNote : {true, false}) {
        const kit::UUID taskID = kit::UUID::random();
        Day day(berlin, morning);
        day.engine.start("Write", "a page", "open the file", day.now, day.uptime,
                         tessavin::BiofeedbackCondition::off, 10, taskID);
        day.run(300);
        day.engine.beginRest(withNote ? "fix the ending" : "", day.now, day.uptime);
        ASSERT_TRUE(day.runUntil([&] { return day.phase() == SessionPhase::returning; }));
        day.run(45);
        day.engine.returnToWork(day.now, day.uptime);
        ASSERT_EQ(day.phase(), SessionPhase::working);
        // round(1) names the finished round only once returnToWork has added the next one.
        const WorkSessionRecord& previous = day.round(1);
        EXPECT_EQ(previous.endReason, "returned");
        EXPECT_EQ(previous.returnDelaySeconds, 45);
        const WorkSessionRecord& next = day.round();
        EXPECT_EQ(next.intention, "Write");
        EXPECT_EQ(next.minimum, "a page");
        // An empty note falls back to the finished round's own first action. The fallback goes
        // into the record alone; the next step stays empty.
        EXPECT_EQ(next.firstAction, withNote ? "fix the ending" : "open the file");
        EXPECT_EQ(next.importantTaskID, taskID);
        // The new round takes over the 10 minutes of the finished one without being told a length.
        EXPECT_EQ(day.snap().phaseDuration, 600);
        EXPECT_EQ(day.snap().nextStep, withNote ? "fix the ending" : "");
        day.expectReloadable();
    }
}

TEST(SessionEngineRest, AStepCarriedFromAnEarlierDayOutlivesReturnToWorkButNotTheNextStart)
{
    // Last night's review is saved late, while today's round is already running.
    Day day(berlin, morning);
    // The round is started before the review is saved because a start drops a step from an earlier
    // day, as the end of this test shows. Nothing is carried yet, so the step from the 13th is
    // accepted on the 14th.
    day.start("Write", 10);
    day.engine.saveEveningReview(tessavin::EveningReview::make("2024-05-13", 7, true, false, true, false, "",
                                                               day.now, std::nullopt, std::nullopt,
                                                               std::nullopt, "outline chapter four"));
    ASSERT_EQ(day.snap().carriedFirstStep, (CarriedFirstStep{"outline chapter four", "2024-05-13"}));
    ASSERT_TRUE(day.runUntil([&] { return day.phase() == SessionPhase::returning; }));
    day.engine.returnToWork(day.now, day.uptime);
    day.expectReloadable();
    ASSERT_EQ(day.phase(), SessionPhase::working);
    EXPECT_EQ(day.snap().carriedFirstStep, (CarriedFirstStep{"outline chapter four", "2024-05-13"}));

    ASSERT_TRUE(day.runUntil([&] { return day.phase() == SessionPhase::returning; }));
    // Unlike returnToWork, a fresh start lets go of the step dated the 13th. One dated today
    // survives a start, which SetAsideShowsAStepCarriedFromToday relies on.
    day.start("Read");
    day.expectReloadable();
    EXPECT_FALSE(day.snap().carriedFirstStep);
}

TEST(SessionEngineRest, SetAsideClosesTheRoundAsSetAside)
{
    Day day = dayReturning();
    day.engine.setAside(day.now, day.uptime);
    EXPECT_EQ(day.phase(), SessionPhase::idle);
    EXPECT_EQ(day.round().endReason, "setAside");
    EXPECT_EQ(day.round().closedAt, day.now);
    // Setting aside closes the round but does not take back its completion, since work had already
    // reached its end.
    EXPECT_TRUE(day.round().isCompletedRound());
    EXPECT_FALSE(day.snap().restID);
    EXPECT_FALSE(day.snap().activeWorkSession());
    EXPECT_EQ(day.snap().nextStep, "");
}

TEST(SessionEngineRest, SetAsideShowsAStepCarriedFromToday)
{
    SessionSnapshot s(morning, cal);
    // The key is the day's own date, so the step outlasts the start. Setting aside then copies it
    // into the next step, which would otherwise end up empty.
    s.carriedFirstStep = CarriedFirstStep{"outline chapter four", "2024-05-14"};
    Day day(berlin, morning, s);
    day.start("Write", 10);
    ASSERT_TRUE(day.runUntil([&] { return day.phase() == SessionPhase::returning; }));
    day.engine.setAside(day.now, day.uptime);
    EXPECT_EQ(day.snap().nextStep, "outline chapter four");
}

TEST(SessionEngineRest, ExtraRestLengthsAreClamped)
{
    struct Case {
        double minutes;
        double seconds;
    };
    // Lengths are held between 1 s and 120 minutes: -4 becomes 1 s, and 200 minutes, 12000 s,
    // becomes 7200. Infinity and NaN are not moved to a bound but replaced by 8 minutes. Fractions
    // keep their seconds.
    for (const Case c : {Case{0, 1}, Case{-4, 1}, Case{200, 7200}, Case{infinite, 480}, Case{notANumber, 480},
                         Case{2.5, 150}}) {
        Day day = dayReturning();
        day.engine.extendRest(c.minutes, day.now, day.uptime);
        ASSERT_EQ(day.phase(), SessionPhase::resting);
        EXPECT_EQ(day.snap().phaseDuration, c.seconds) << c.minutes;
        EXPECT_EQ(day.remaining(), c.seconds) << c.minutes;

        Day standalone(berlin, morning);
        standalone.engine.beginRecovery(c.minutes, standalone.now, standalone.uptime);
        EXPECT_EQ(standalone.snap().phaseDuration, c.seconds) << c.minutes;
        standalone.expectReloadable();
    }
}

TEST(SessionEngineRest, AnExtendedRestMovesTheReturnDelayToItsEnd)
{
    Day day = dayReturning();
    // Copied as text because extendRest gives the further rest an ID of its own.
    const std::string firstRest = day.snap().restID->uuidString();
    day.run(30);
    day.engine.extendRest(2, day.now, day.uptime);
    // The round is resting again, so its end of rest stays empty until the extra 2 minutes run
    // out.
    EXPECT_FALSE(day.round().restEndedAt);
    EXPECT_EQ(day.round().restExtendedAt, day.now);
    EXPECT_NE(day.snap().restID->uuidString(), firstRest);
    ASSERT_TRUE(day.runUntil([&] { return day.phase() == SessionPhase::returning; }));
    EXPECT_EQ(day.round().restEndedAt, day.now);
    // Both parts of the rest add up, but the 30 s of waiting between them do not count. Each part
    // that ran out left its own world event.
    EXPECT_EQ(day.round().restSeconds, 480 + 120);
    EXPECT_EQ(day.snap().worldEvents.size(), 2u);
    day.run(10);
    day.engine.returnToWork(day.now, day.uptime);
    // Counted from the end of the extra rest, not the 30 + 120 + 10 = 160 s since the first rest
    // ended.
    EXPECT_EQ(day.round(1).returnDelaySeconds, 10);
}

TEST(SessionEngineRest, ReturnCommandsOutsideReturningDoNothing)
{
    Day day = dayInRest(20);
    const SessionSnapshot before = day.snap();
    day.engine.returnToWork(day.now, day.uptime);
    day.engine.setAside(day.now, day.uptime);
    day.engine.extendRest(5, day.now, day.uptime);
    // A standalone rest is refused as well, because the round's own rest is already running.
    day.engine.beginRecovery(5, day.now, day.uptime);
    EXPECT_TRUE(day.snap() == before);
}

// Standalone rests and early ends -------------------------------------------------------------------------

TEST(SessionEngineRest, AStandaloneRestHasNoRoundAndReturnsToItsOrigin)
{
    Day day(berlin, morning);
    day.engine.beginRecovery(3, day.now, day.uptime);
    ASSERT_EQ(day.phase(), SessionPhase::resting);
    EXPECT_TRUE(day.snap().isStandaloneRest());
    EXPECT_FALSE(day.snap().sessionID);
    // Waits for any phase but resting, so a stop in returning would fail the next check. With no
    // round to come back to, the rest leads straight to idle.
    ASSERT_TRUE(day.runUntil([&] { return day.phase() != SessionPhase::resting; }));
    EXPECT_EQ(day.phase(), SessionPhase::idle);
    EXPECT_TRUE(day.snap().workSessions.empty());
    ASSERT_EQ(day.snap().worldEvents.size(), 1u);
    EXPECT_EQ(day.snap().worldEvents[0].kind, WorldEvent::Kind::restCompleted);
    EXPECT_FALSE(day.snap().restID);
    EXPECT_FALSE(day.snap().standaloneRestOrigin);
}

TEST(SessionEngineRest, EndingARestEarlyIsNeverACompletedRest)
{
    Day round = dayInRest(180);
    round.engine.emergencyEndRest(round.now, round.uptime);
    EXPECT_EQ(round.phase(), SessionPhase::returning);
    EXPECT_EQ(round.round().restEndedAt, round.now);
    EXPECT_EQ(round.round().restSeconds, 180);
    EXPECT_EQ(round.snap().phaseEnteredAt, round.now);
    // The wait for the return begins at the early end, so the delay below is 25 s and the 300 s of
    // rest not taken play no part.
    EXPECT_EQ(round.engine.returningUptime(), round.uptime);
    // The rest keeps its ID while returning, but a world event is written only for a rest that
    // runs out.
    EXPECT_TRUE(round.snap().restID);
    EXPECT_TRUE(round.snap().worldEvents.empty());
    round.run(25);
    round.engine.returnToWork(round.now, round.uptime);
    EXPECT_EQ(round.round(1).returnDelaySeconds, 25);

    Day standalone(berlin, morning);
    standalone.engine.beginRecovery(5, standalone.now, standalone.uptime);
    standalone.run(60);
    standalone.engine.emergencyEndRest(standalone.now, standalone.uptime);
    EXPECT_EQ(standalone.phase(), SessionPhase::idle);
    EXPECT_TRUE(standalone.snap().worldEvents.empty());

    // A rest paused by a clock change can still be ended.
    Day paused = dayInRest(60);
    paused.uptime -= 1000;
    paused.tick();
    ASSERT_EQ(paused.phase(), SessionPhase::paused);
    paused.engine.emergencyEndRest(paused.now, paused.uptime);
    EXPECT_EQ(paused.phase(), SessionPhase::returning);
    EXPECT_FALSE(paused.snap().pauseCause);
}

// A wall clock set back two hours mid-round used to date the end of the rest and the return before the
// round began, and a close clamped to the start alone could lie before the end of work. Each end a round
// records now comes no earlier than the dates it already has; the durations stay what the uptime measured.
TEST(SessionEngineRest, AClockSetBackNeverRunsARoundsDatesBackwards)
{
    // A failed ASSERT leaves only this lambda, which is enough to keep the empty optional dates
    // below from being read. The test itself goes on.
    const auto expectInOrder = [](const WorkSessionRecord& round) {
        ASSERT_TRUE(round.endedAt && round.restEndedAt && round.closedAt);
        EXPECT_LE(round.startedAt.seconds, round.endedAt->seconds);
        EXPECT_LE(round.endedAt->seconds, round.restEndedAt->seconds);
        double latest = round.restEndedAt->seconds;
        // A round set aside has no return date, so its close is compared with the end of the rest.
        if (round.returnedAt) {
            EXPECT_LE(round.restEndedAt->seconds, round.returnedAt->seconds);
            latest = round.returnedAt->seconds;
        }
        EXPECT_LE(latest, round.closedAt->seconds);
    };
    // Only the wall clock moves back. Uptime runs on, so no pause follows.
    const auto setBack = [](Day& day) { day.now = day.now.addingTimeInterval(-7200); };

    // Set back during work; the rest runs out and the user returns 30 s later.
    Day work(berlin, morning);
    work.start("Write", 10);
    work.run(300);
    // The clock drops from 300 s after the start to 6900 s before it. Work would then end 6600 s
    // and the rest 6120 s before startedAt if the wall time were taken as it is.
    setBack(work);
    ASSERT_TRUE(work.runUntil([&] { return work.phase() == SessionPhase::returning; }));
    work.run(30);
    work.engine.returnToWork(work.now, work.uptime);
    ASSERT_EQ(work.phase(), SessionPhase::working);
    expectInOrder(work.round(1));
    EXPECT_EQ(work.round(1).endReason, "returned");
    EXPECT_EQ(work.round(1).returnDelaySeconds, 30);

    // Set back during the rest; the rest is ended early and the round set aside.
    Day rest = dayInRest(120);
    // The end of work is already on record here, and the early end of the rest falls 130 - 7200 =
    // -7070 s from it by the wall clock.
    setBack(rest);
    rest.run(10);
    rest.engine.emergencyEndRest(rest.now, rest.uptime);
    ASSERT_EQ(rest.phase(), SessionPhase::returning);
    rest.run(20);
    rest.engine.setAside(rest.now, rest.uptime);
    ASSERT_EQ(rest.phase(), SessionPhase::idle);
    expectInOrder(rest.round());
    EXPECT_EQ(rest.round().endReason, "setAside");
    EXPECT_EQ(rest.round().restSeconds, 130);
}

// Self-assessment -------------------------------------------------------------------------------------------

TEST(SessionEngineRest, TheMinimumIsCountedOnceAndASkipNeverOverridesAnAnswer)
{
    Day day = dayReturning();
    day.engine.markMinimumAchieved(true, day.now);
    day.advance(5);
    day.engine.markMinimumAchieved(true, day.now);
    EXPECT_EQ(day.round().minimumAchieved, true);
    std::size_t minimumEvents = 0;
    for (const WorldEvent& event : day.snap().worldEvents) {
        // The world events also hold the completed rest, so the count has to pick by kind.
        if (event.kind == WorldEvent::Kind::minimumAchieved) {
            ++minimumEvents;
            EXPECT_EQ(event.id, "minimum:" + day.round().id.uuidString());
            EXPECT_EQ(event.sessionID, day.round().id);
            EXPECT_EQ(event.dayKey, "2024-05-14");
        }
    }
    EXPECT_EQ(minimumEvents, 1u);
    // An answer is already there, so the skip leaves no date.
    day.engine.skipRoundAssessment(day.now);
    EXPECT_FALSE(day.round().assessmentSkippedAt);

    Day no = dayReturning();
    // A no is recorded as an answer but adds nothing to the world.
    no.engine.markMinimumAchieved(false, no.now);
    EXPECT_EQ(no.round().minimumAchieved, false);
    EXPECT_EQ(no.snap().worldEvents.size(), 1u); // the rest only

    Day skipped = dayReturning();
    const kit::Date first = skipped.now;
    skipped.engine.skipRoundAssessment(skipped.now);
    skipped.advance(10);
    skipped.engine.skipRoundAssessment(skipped.now);
    // The first skip keeps its date, while the second still moves the last update.
    EXPECT_EQ(skipped.round().assessmentSkippedAt, first);
    EXPECT_EQ(skipped.snap().lastUpdated, skipped.now);
    skipped.expectReloadable();
}
