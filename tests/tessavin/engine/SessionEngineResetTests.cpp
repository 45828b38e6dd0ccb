/*
 * Checks what a reset does to the phase it interrupts, and that operations given a clock that is
 * no number leave the engine untouched. `beginReset` puts the interrupted phase and its time left
 * into a checkpoint; from there `finishReset(true)` gives them back, `finishReset(false)` ends the
 * day and `leaveReset` drops the task and goes idle. Expected values are mostly read from the
 * snapshot before the call under test, so the order of reading and calling matters. The clock test
 * runs each operation on a copy of the engine.
 */
#include "EngineScenes.hpp"

#include <cmath>
#include <functional>
#include <limits>

using namespace engine_test;
using namespace engine_test::scenes;
using tessavin::AlignmentResponse;
using tessavin::EveningReview;
using tessavin::LifeEvent;
using tessavin::PauseCause;

namespace {

/// A review of `dayKey` that leaves `step` for tomorrow.
EveningReview unscoredReview(const std::string& dayKey, const std::string& step, kit::Date at)
{
    return EveningReview::make(dayKey, 7, true, false, true, false, "", at, std::nullopt, std::nullopt,
                               std::nullopt, step);
}

} // namespace

TEST(SessionEngineReset, ResumingAResetGivesBackWhatItInterruptedWithTheTimeItHadLeft)
{
    // `remaining` is the time left when the reset begins: 2400 - 1680 = 720 s of work, 480 - 100 =
    // 380 s of rest, and for the paused round the 1800 s frozen by its pause. `returning` has no
    // countdown, hence no value.
    struct Case {
        const char* name;
        Day day;
        std::optional<double> remaining;
        bool pauseByHand = false;
    };
    Case cases[] = {
        {"working", dayWorking(2400 - 720), 720},
        {"resting", dayInRest(100), 380},
        {"paused", dayWorking(600), 1800, true},
        {"returning", dayReturning(), std::nullopt},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Day& day = c.day;
        if (c.pauseByHand) {
            day.pause();
            // This minute makes the start of the pause differ from the start of the reset, so the
            // later check on `phaseEnteredAt` can tell the two apart.
            day.run(60);
        }
        const SessionSnapshot before = day.snap();
        const double creditedBefore = credited(day.round());

        day.beginReset();
        ASSERT_EQ(day.phase(), SessionPhase::resetting);
        ASSERT_TRUE(day.snap().resetCheckpoint);
        EXPECT_EQ(day.snap().resetCheckpoint->phase, before.phase);
        EXPECT_EQ(day.snap().resetCheckpoint->remaining, c.remaining);
        EXPECT_EQ(day.snap().phaseEnteredAt, day.now);
        EXPECT_FALSE(day.snap().timer || day.snap().pauseReason || day.snap().pauseCause ||
                     day.snap().previousPhase);
        EXPECT_EQ(day.remaining(), std::nullopt);

        day.run(300); // five minutes of breathing: nothing counts, nothing runs out
        EXPECT_EQ(day.phase(), SessionPhase::resetting);
        EXPECT_EQ(credited(day.round()), creditedBefore);

        day.finishReset(true);
        ASSERT_EQ(day.phase(), before.phase);
        EXPECT_FALSE(day.snap().resetCheckpoint);
        EXPECT_EQ(day.snap().previousPhase, before.previousPhase);
        EXPECT_EQ(day.snap().pauseReason, before.pauseReason);
        EXPECT_EQ(day.snap().pauseCause, before.pauseCause);
        EXPECT_EQ(day.snap().phaseDuration, before.phaseDuration);
        EXPECT_EQ(day.snap().phaseEnteredAt, before.phaseEnteredAt);
        EXPECT_EQ(day.remaining(), c.remaining);
        // Here a countdown was running, and its new timer is anchored at the end of the reset.
        // With the old anchor the 300 s of the reset would be taken from the time left.
        if (before.timer) {
            ASSERT_TRUE(day.snap().timer);
            EXPECT_EQ(day.snap().timer->wallAnchor, day.now);
        }
    }
}

// A reset does not stop the return delay: 30 s before it, 300 s in it and 20 s after it make 350.
// The start of the phase therefore has to come through the reset unchanged.
TEST(SessionEngineReset, AReturnDelayStillCountsFromTheEndOfTheRestThroughAReset)
{
    Day day = dayReturning();
    const kit::Date restEnd = day.now;
    day.run(30);
    day.beginReset();
    day.run(300);
    day.finishReset(true);
    EXPECT_EQ(day.snap().phaseEnteredAt, restEnd);
    day.run(20);
    day.start("Next");
    EXPECT_EQ(day.round(1).returnDelaySeconds, 350);
}

// The round is closed at the present moment, 120 s after the reset began. If the reset interrupted
// work, the work ends at that time too; if it interrupted a rest, the work keeps its earlier end
// and only the rest ends now. The ids and the intention stay in the snapshot either way.
TEST(SessionEngineReset, EndingTheDayFromAResetClosesTheRoundAsEnded)
{
    struct Case {
        const char* name;
        Day day;
        bool work;
    };
    Day pausedWork = dayWorking(600);
    pausedWork.pause();
    Case cases[] = {{"working", dayWorking(600), true},
                    {"paused work", pausedWork, true},
                    {"resting", dayInRest(60), false}};
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Day& day = c.day;
        const auto sessionID = day.snap().sessionID;
        const auto restID = day.snap().restID;
        const auto workEnd = day.round().endedAt;
        day.beginReset();
        day.run(120);
        day.finishReset(false);
        ASSERT_EQ(day.phase(), SessionPhase::ended);
        const WorkSessionRecord& round = day.round();
        EXPECT_EQ(round.endReason, "ended");
        EXPECT_EQ(round.closedAt, day.now);
        EXPECT_FALSE(round.returnedAt);
        if (c.work) {
            EXPECT_EQ(round.completedAt, day.now);
            EXPECT_EQ(round.endedAt, day.now);
            EXPECT_FALSE(round.restEndedAt);
        } else {
            EXPECT_EQ(round.endedAt, workEnd);
            EXPECT_EQ(round.completedAt, workEnd);
            EXPECT_EQ(round.restEndedAt, day.now);
            EXPECT_TRUE(day.snap().worldEvents.empty()); // a rest cut short is no completed rest
        }
        EXPECT_FALSE(day.snap().resetCheckpoint || day.snap().timer || day.snap().phaseEnteredAt ||
                     day.snap().pauseReason || day.snap().previousPhase || day.snap().alignmentPrompt);
        EXPECT_EQ(day.snap().sessionID, sessionID);
        EXPECT_EQ(day.snap().restID, restID);
        EXPECT_EQ(day.snap().intention, "Write");
    }
}

// The step from the evening review is held back while a round is open and shows once `leaveReset`
// has made the engine idle. `restEndedAt` gets a value just where the reset had interrupted a
// rest.
TEST(SessionEngineReset, ChangingTaskClosesTheRoundAndShowsTheCarriedStep)
{
    for (const bool fromRest : {false, true}) {
        Day day = fromRest ? dayInRest(60) : dayWorking(600);
        day.engine.saveEveningReview(unscoredReview("2024-05-14", "Call Anna", day.now));
        EXPECT_EQ(day.snap().nextStep, ""); // not while a round runs
        day.beginReset();
        day.run(60);
        day.leaveReset();
        ASSERT_EQ(day.phase(), SessionPhase::idle);
        EXPECT_EQ(day.round().endReason, "changedTask");
        EXPECT_EQ(day.round().closedAt, day.now);
        EXPECT_EQ(day.round().restEndedAt.has_value(), fromRest);
        EXPECT_EQ(day.snap().nextStep, "Call Anna");
        EXPECT_FALSE(day.snap().resetCheckpoint);
        day.start("Another task");
        EXPECT_EQ(day.phase(), SessionPhase::working);
    }
}

TEST(SessionEngineReset, EndActsInEveryPhaseAndTwiceIsHarmless)
{
    Day idle(berlin, morning);
    idle.advance(60);
    idle.end();
    EXPECT_EQ(idle.phase(), SessionPhase::ended);
    EXPECT_TRUE(idle.snap().workSessions.empty());
    EXPECT_EQ(idle.snap().lastUpdated, idle.now);
    idle.advance(60);
    const SessionSnapshot once = idle.snap();
    idle.end();
    // A second end may stamp a new `lastUpdated`, so that field is evened out before the rest is
    // compared.
    SessionSnapshot twice = idle.snap();
    twice.lastUpdated = once.lastUpdated;
    EXPECT_TRUE(twice == once);

    Day returning = dayReturning();
    returning.engine.saveEveningReview(unscoredReview("2024-05-14", "Call Anna", returning.now));
    EXPECT_EQ(returning.snap().nextStep, "");
    returning.run(30);
    returning.end();
    EXPECT_EQ(returning.phase(), SessionPhase::ended);
    EXPECT_EQ(returning.round().endReason, "ended");
    // No next round began, so there is no return delay to record, although 30 s have passed in
    // `returning`.
    EXPECT_FALSE(returning.round().returnDelaySeconds);
    EXPECT_EQ(returning.snap().nextStep, "Call Anna");

    // From ended a new round or a standalone rest may begin.
    returning.start("Evening round");
    EXPECT_EQ(returning.phase(), SessionPhase::working);
}

TEST(SessionEngineReset, ResetCommandsOutsideTheirPhasesDoNothing)
{
    Day idle(berlin, morning);
    Day ended = dayWorking(30);
    ended.end();
    Day resetting = dayWorking(30);
    resetting.beginReset();
    // `resetting` matters here because a second `beginReset` that wrote a new checkpoint would
    // overwrite the work phase it has to give back.
    for (Day* day : {&idle, &ended, &resetting}) {
        day->advance(10);
        const SessionSnapshot before = day->snap();
        day->beginReset();
        EXPECT_TRUE(day->snap() == before) << tessavin::toString(day->phase());
    }
    Day working = dayWorking(30);
    Day returning = dayReturning();
    for (Day* day : {&idle, &ended, &working, &returning}) {
        day->advance(10);
        const SessionSnapshot before = day->snap();
        day->finishReset(true);
        day->finishReset(false);
        day->leaveReset();
        EXPECT_TRUE(day->snap() == before) << tessavin::toString(day->phase());
    }
    // A reset whose checkpoint is gone (a hand-edited record) cannot be resumed or ended through it.
    SessionSnapshot orphan(morning, cal);
    orphan.phase = SessionPhase::resetting;
    orphan.phaseEnteredAt = morning;
    Day orphaned(berlin, morning.addingTimeInterval(60), orphan);
    const SessionSnapshot before = orphaned.snap();
    orphaned.finishReset(true);
    orphaned.finishReset(false);
    EXPECT_TRUE(orphaned.snap() == before);
    // Leaving still works, since going idle needs nothing from the checkpoint, and so offers a way
    // out of such a record.
    orphaned.leaveReset();
    EXPECT_EQ(orphaned.phase(), SessionPhase::idle);
}

// One second before 05:00 the snapshot already has the new day's key, yet the reset is still open.
// When it is closed, the round is dated at the start of the reset, 60 s after 22:00, and not at
// 05:00, so the night adds no work.
TEST(SessionEngineReset, AResetLeftOpenOverNightIsClosedAnHourAfterTheNewDayBegins)
{
    Day day(berlin, local(cal, 2024, 5, 14, 22));
    day.start("Write");
    day.run(60);
    const kit::Date resetAt = day.now;
    day.beginReset();
    day.uptime += 3600 * 7;
    day.now = local(cal, 2024, 5, 15, 4, 59, 59);
    day.tick();
    EXPECT_EQ(day.phase(), SessionPhase::resetting);
    EXPECT_EQ(day.snap().dayKey, "2024-05-15");
    day.run(1);
    ASSERT_EQ(day.phase(), SessionPhase::idle);
    EXPECT_EQ(day.round().endReason, "dayRollover");
    EXPECT_EQ(day.round().closedAt, resetAt);
    EXPECT_EQ(day.round().endedAt, resetAt);
    EXPECT_EQ(day.round().workSeconds, 60);
}

// Clocks that are not numbers ---------------------------------------------------------------------------

TEST(SessionEngineClocks, OperationsGivenAClockThatIsNoNumberChangeNothing)
{
    Day working = dayWorking(60);
    // `toggleTask` needs a task that exists, or it would have nothing to change even with a good
    // clock.
    working.engine.addTask("Post", working.now);
    Day resetting = dayWorking(60);
    resetting.beginReset();
    Day asleep = dayInRest(30);
    asleep.sleep();
    Day locked = dayWorking(60);
    locked.lock(0);
    const kit::UUID someTask = working.snap().tasks[0].id;

    using Operation = std::function<void(SessionEngine&, kit::Date, double)>;
    const std::pair<const char*, Operation> operations[] = {
        {"pause", [](SessionEngine& e, kit::Date n, double u) { e.pause(n, u); }},
        {"resume", [](SessionEngine& e, kit::Date n, double u) { e.resume(n, u); }},
        {"sleep", [](SessionEngine& e, kit::Date n, double u) { e.handleSleep(n, u); }},
        {"wake", [](SessionEngine& e, kit::Date n, double u) { e.handleWake(n, u); }},
        {"lock", [](SessionEngine& e, kit::Date n, double u) { e.handleScreenLock(n, u, 0); }},
        {"unlock", [](SessionEngine& e, kit::Date n, double u) { e.handleScreenUnlock(n, u); }},
        {"launch", [](SessionEngine& e, kit::Date n, double u) { e.restoreAfterLaunch(n, u); }},
        {"beginReset", [](SessionEngine& e, kit::Date n, double u) { e.beginReset(n, u); }},
        {"finishReset", [](SessionEngine& e, kit::Date n, double u) { e.finishReset(true, n, u); }},
        {"endReset", [](SessionEngine& e, kit::Date n, double u) { e.finishReset(false, n, u); }},
        {"leaveReset", [](SessionEngine& e, kit::Date n, double u) { e.leaveReset(n, u); }},
        {"end", [](SessionEngine& e, kit::Date n, double u) { e.end(n, u); }},
        {"respond", [](SessionEngine& e, kit::Date n,
                       double u) { e.respondToAlignment(AlignmentResponse::aligned, n, u); }},
        {"toggleTask", [&](SessionEngine& e, kit::Date n, double) { e.toggleTask(someTask, n); }},
        {"lifeEvent",
         [](SessionEngine& e, kit::Date n, double) { e.addLifeEvent(LifeEvent::Kind::exercise, "", n); }},
    };
    for (Day* day : {&working, &resetting, &asleep, &locked}) {
        for (const auto& [name, operation] : operations) {
            // A bad date, a bad uptime and both at once are tried, because an operation that
            // checked just one of the two would let the other into its arithmetic.
            for (const auto& [now, uptime] :
                 {std::pair{kit::Date{notANumber}, day->uptime}, std::pair{day->now, notANumber},
                  std::pair{kit::Date{infinite}, -infinite}}) {
                // Working on a fresh copy keeps a call that did change something from spoiling the
                // cases after it.
                SessionEngine copy = day->engine;
                operation(copy, now, uptime);
                // `name` is a plain C string, so it is compared through `std::string` to look at
                // the text and not the pointer. With a finite date these two operations may
                // rightly change the snapshot, so the comparison below does not apply.
                if (name == std::string("toggleTask") || name == std::string("lifeEvent")) {
                    if (std::isfinite(now.seconds)) {
                        continue; // these take no uptime
                    }
                }
                EXPECT_TRUE(copy.snapshot() == day->snap())
                    << name << " in " << tessavin::toString(day->phase());
                // The lock and the accounting uptime are read from the engine itself, so they are
                // compared in addition to the snapshot.
                EXPECT_EQ(copy.screenLock(), day->engine.screenLock()) << name;
                EXPECT_EQ(copy.accountingUptime(), day->engine.accountingUptime()) << name;
            }
        }
    }
}
