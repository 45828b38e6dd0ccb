/*
 * Drives the engine through pauses, screen locks, sleeps and launches, and checks which seconds
 * are credited, how much time is left and what the snapshot records. A `Day` is brought into a
 * phase, its clock is moved, an event is sent, and the snapshot and its rounds are read back.
 * `run` moves the clock with the engine ticking along, while `advance` moves it without a tick, so
 * the next event has to date things back by itself. The scenes' rounds have 2400 s of work and 480
 * s of rest, from which the expected numbers are derived.
 */
#include "EngineScenes.hpp"

#include <cmath>
#include <limits>

using namespace engine_test;
using namespace engine_test::scenes;
using tessavin::PauseCause;
using tessavin::RoundInterruption;

namespace {

// Keeps the order in which the interruptions were recorded. A round without a list gives an empty
// result, so callers can compare it without checking for the list first.
std::vector<RoundInterruption::Kind> kinds(const WorkSessionRecord& round)
{
    std::vector<RoundInterruption::Kind> result;
    for (const RoundInterruption& interruption :
         round.interruptions.value_or(std::vector<RoundInterruption>{})) {
        result.push_back(interruption.kind);
    }
    return result;
}

} // namespace

// By hand ----------------------------------------------------------------------------------------------

TEST(SessionEnginePause, APauseFreezesTheRemainderAndCreditsNothingUntilResumed)
{
    // `remaining` is worked out by hand: 1650 of 2400 s worked leaves 750, and 100 of 480 s rested
    // leaves 380.
    struct Case {
        Day day;
        SessionPhase phase;
        double remaining;
    };
    Case cases[] = {{dayWorking(2400 - 750), SessionPhase::working, 750},
                    {dayInRest(100), SessionPhase::resting, 380}};
    for (Case& c : cases) {
        Day& day = c.day;
        const double before = credited(day.round());
        day.pause();
        ASSERT_EQ(day.phase(), SessionPhase::paused);
        EXPECT_EQ(day.snap().previousPhase, c.phase);
        EXPECT_EQ(day.snap().remainingWhenPaused, c.remaining);
        EXPECT_EQ(day.snap().pauseCause, PauseCause::manual);
        EXPECT_EQ(day.snap().pauseReason, "手动暂停");
        EXPECT_EQ(day.snap().phaseEnteredAt, day.now);
        EXPECT_FALSE(day.snap().timer);

        day.run(600);
        EXPECT_EQ(day.phase(), SessionPhase::paused);
        EXPECT_EQ(credited(day.round()), before);

        day.resume();
        ASSERT_EQ(day.phase(), c.phase);
        // Resume builds a new timer from the frozen remainder, with its wall anchor at the present
        // moment. An anchor kept from before the pause would let the 600 paused seconds eat into
        // the 750 or 380 that were left.
        ASSERT_TRUE(day.snap().timer);
        EXPECT_EQ(day.snap().timer->remainingAtAnchor, c.remaining);
        EXPECT_EQ(day.snap().timer->wallAnchor, day.now);
        EXPECT_FALSE(day.snap().previousPhase || day.snap().remainingWhenPaused || day.snap().pauseReason ||
                     day.snap().pauseCause || day.snap().phaseEnteredAt);
        day.run(10);
        EXPECT_EQ(credited(day.round()), before + 10);
        EXPECT_EQ(day.remaining(), c.remaining - 10);
    }
}

// A pause where none applies still amounts to a tick, whereas a resume where none applies leaves
// the snapshot exactly as it was. The first loop therefore compares with a ticked copy, the second
// with the state just before the call.
TEST(SessionEnginePause, PauseAndResumeDoNothingWhereTheyDoNotApply)
{
    Day idle(berlin, morning);
    Day returning = dayInRest(0);
    ASSERT_TRUE(returning.runUntil([&] { return returning.phase() == SessionPhase::returning; }));
    Day paused = dayWorking(60);
    paused.pause();
    Day ended = dayWorking(60);
    ended.end();
    Day resetting = dayWorking(60);
    resetting.beginReset();

    for (Day* day : {&idle, &returning, &paused, &ended, &resetting}) {
        day->advance(30);
        Day ticked = *day;
        ticked.tick();
        day->pause();
        EXPECT_TRUE(day->snap() == ticked.snap()) << tessavin::toString(day->phase());
    }
    Day working = dayWorking(60);
    // A pause with no phase to return to (a hand-edited record) is no pause to resume.
    SessionSnapshot orphan(morning, cal);
    orphan.phase = SessionPhase::paused;
    orphan.phaseEnteredAt = morning;
    orphan.remainingWhenPaused = 600;
    Day orphaned(berlin, morning, orphan);
    // `paused` is left out because a resume does apply there; `working` joins because it has
    // nothing to resume. The clock moves first, so that a time stamped by the resume could not go
    // unnoticed.
    for (Day* day : {&idle, &returning, &ended, &resetting, &working, &orphaned}) {
        day->advance(30);
        const SessionSnapshot before = day->snap();
        day->resume();
        EXPECT_TRUE(day->snap() == before) << tessavin::toString(day->phase());
    }
}

// Screen lock ------------------------------------------------------------------------------------------

TEST(SessionEngineScreenLock, WorkPausesOnceTheLockOutlastsItsDelayAndTheUnlockSaysHowLong)
{
    // `delay` is the wait before a lock pauses work, `lockedFor` the full length of the lock. A
    // delay of NaN or plus infinity behaves as 300 s, a negative one as 0. `reason` gives the
    // minutes from lock to unlock, rounded to the nearest with halves going up: 449 s gives 7, 450
    // s gives 8, and 1200 s gives 20 although the pause itself began 300 s in.
    struct Case {
        double delay;
        double lockedFor;
        bool ticking;              // the owner keeps ticking while locked
        std::optional<double> due; // seconds after the lock at which work pauses, none: it never does
        const char* reason;
    };
    const Case cases[] = {
        {300, 200, true, std::nullopt, nullptr},        {300, 1200, true, 300, "离开了约 20 分钟"},
        {300, 1200, false, 300, "离开了约 20 分钟"},    {0, 30, true, 0, "离开了约 1 分钟"},
        {0, 460, true, 0, "离开了约 8 分钟"},           {0, 449, true, 0, "离开了约 7 分钟"},
        {0, 450, false, 0, "离开了约 8 分钟"},          {-5, 40, true, 0, "离开了约 1 分钟"},
        {notANumber, 200, true, std::nullopt, nullptr}, {notANumber, 400, true, 300, "离开了约 7 分钟"},
        {infinite, 400, false, 300, "离开了约 7 分钟"}, {-infinite, 90, false, 0, "离开了约 2 分钟"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "delay " << c.delay << ", locked " << c.lockedFor);
        Day day = dayWorking(600);
        const kit::Date lockedAt = day.now;
        day.lock(c.delay);
        EXPECT_EQ(kinds(day.round()), std::vector{RoundInterruption::Kind::screenLock});
        EXPECT_EQ(day.round().interruptions->front().date, lockedAt);
        // With ticks the pause falls due during the lock and carries a provisional reason without
        // a length, since the absence is not over yet. Without ticks a delay of 300 s is first
        // noticed at the unlock, which has to place the pause in the past. The checks after the
        // unlock are the same for both.
        if (c.ticking) {
            day.run(c.lockedFor);
            if (c.due) {
                EXPECT_EQ(day.phase(), SessionPhase::paused);
                EXPECT_EQ(day.snap().pauseReason, "锁屏离开");
            }
        } else {
            day.advance(c.lockedFor);
        }
        day.unlock();
        EXPECT_FALSE(day.engine.screenLock());
        EXPECT_FALSE(day.engine.screenLockPausedRound());
        if (!c.due) {
            EXPECT_EQ(day.phase(), SessionPhase::working);
            EXPECT_FALSE(day.snap().pauseReason);
            EXPECT_EQ(day.round().workSeconds, 600 + c.lockedFor);
            continue;
        }
        ASSERT_EQ(day.phase(), SessionPhase::paused);
        EXPECT_EQ(day.snap().pauseCause, PauseCause::screenLock);
        EXPECT_EQ(day.snap().previousPhase, SessionPhase::working);
        // The pause is dated at the lock plus the delay, not at the unlock, and work is credited
        // up to that point. A delay of 300 s gives 600 + 300 = 900 s worked and 2400 - 900 = 1500
        // s left, however long the lock went on.
        EXPECT_EQ(day.snap().phaseEnteredAt, lockedAt.addingTimeInterval(*c.due));
        EXPECT_EQ(day.round().workSeconds, 600 + *c.due);
        EXPECT_EQ(day.snap().remainingWhenPaused, 2400 - 600 - *c.due);
        EXPECT_EQ(day.snap().pauseReason, c.reason);
        // The round stays paused after the unlock until the user resumes it.
        day.run(60);
        EXPECT_EQ(day.phase(), SessionPhase::paused);
        day.resume();
        EXPECT_EQ(day.phase(), SessionPhase::working);
        EXPECT_EQ(day.remaining(), 2400 - 600 - *c.due);
    }
}

TEST(SessionEngineScreenLock, ARestIsNeverPausedAndWorkThatRunsOutWhileLockedGoesToItsRest)
{
    Day resting = dayInRest(0);
    resting.lock(0);
    EXPECT_EQ(resting.phase(), SessionPhase::resting);
    ASSERT_TRUE(resting.runUntil([&] { return resting.phase() != SessionPhase::resting; }, 600));
    EXPECT_EQ(resting.phase(), SessionPhase::returning);
    resting.run(300);
    resting.unlock();
    EXPECT_EQ(resting.phase(), SessionPhase::returning);
    EXPECT_FALSE(resting.snap().pauseReason);
    EXPECT_EQ(resting.round().restSeconds, 480);

    // Ten minutes of work, 100 s left at the lock: the work ends before the lock's delay passes.
    Day day(berlin, morning);
    day.start("Write", 10);
    day.run(500);
    day.lock(300);
    // These 400 s carry the round from 500 s to 900 s, past the end of work at 600 s and the
    // lock's due time at 800 s. By then the round is resting, so the lock finds no work to pause.
    day.run(400);
    EXPECT_EQ(day.phase(), SessionPhase::resting);
    day.unlock();
    EXPECT_EQ(day.phase(), SessionPhase::resting);
    EXPECT_EQ(day.round().workSeconds, 600);
}

TEST(SessionEngineScreenLock, OneLockAtATimeAndAnUnlockWithoutALockChangesNothing)
{
    Day day = dayWorking(60);
    const kit::Date first = day.now;
    day.lock(300);
    day.run(100);
    // A delay of 0 would pause the round on the spot if this notice replaced the first one, which
    // is only 100 s into its 300.
    day.lock(0); // a second notice of the same lock
    EXPECT_EQ(day.phase(), SessionPhase::working);
    ASSERT_TRUE(day.engine.screenLock());
    EXPECT_EQ(day.engine.screenLock()->at, first);
    EXPECT_EQ(day.engine.screenLock()->pauseAfter, 300);
    EXPECT_EQ(day.round().interruptions->size(), 1u);

    day.unlock();
    day.advance(5);
    const SessionSnapshot before = day.snap();
    day.unlock();
    EXPECT_TRUE(day.snap() == before);

    day.lock(0);
    EXPECT_EQ(day.phase(), SessionPhase::paused);
    EXPECT_EQ(day.round().interruptions->size(), 2u);
}

// Sleep and wake -----------------------------------------------------------------------------------------

TEST(SessionEngineSleep, SleepPausesWorkAndTheWakeLeavesItPaused)
{
    // Sleep turns work into a pause at once, and `sleepStarted` stays unset: it marks a rest that
    // goes on during the sleep. The hour asleep is not credited, and the 2400 - 600 = 1800 s wait
    // for a resume.
    Day day = dayWorking(600);
    day.sleep();
    ASSERT_EQ(day.phase(), SessionPhase::paused);
    EXPECT_EQ(day.snap().pauseCause, PauseCause::sleep);
    EXPECT_EQ(day.snap().pauseReason, "电脑休眠，等待继续");
    EXPECT_EQ(day.snap().phaseEnteredAt, day.now);
    EXPECT_EQ(day.snap().remainingWhenPaused, 1800);
    EXPECT_FALSE(day.snap().sleepStarted);
    EXPECT_EQ(kinds(day.round()), std::vector{RoundInterruption::Kind::sleep});

    day.sleepFor(3600);
    day.wake();
    EXPECT_EQ(day.phase(), SessionPhase::paused);
    EXPECT_EQ(day.round().workSeconds, 600);
    day.resume();
    EXPECT_EQ(day.phase(), SessionPhase::working);
    EXPECT_EQ(day.remaining(), 1800);
}

// Sleep does not pause a rest. `sleepStarted` marks the moment, and the wake credits the time
// asleep, but no more than was left: 180 + 120 = 300 s after the short sleep, 180 + 300 = 480 s
// after the one of 1200 s.
TEST(SessionEngineSleep, TimeAsleepCountsAsRestUpToWhatTheRestHadLeft)
{
    struct Case {
        double asleep;
        SessionPhase phase;
        double restSeconds;
        std::optional<double> remaining;
    };
    // 300 s of rest are left when the computer sleeps.
    const Case cases[] = {{1200, SessionPhase::returning, 480, std::nullopt},
                          {120, SessionPhase::resting, 300, 180}};
    for (const Case& c : cases) {
        Day day = dayInRest(180);
        const kit::Date asleepAt = day.now;
        day.sleep();
        EXPECT_EQ(day.phase(), SessionPhase::resting);
        EXPECT_EQ(day.snap().sleepStarted, asleepAt);
        EXPECT_EQ(day.remaining(), 300);
        EXPECT_EQ(kinds(day.round()), std::vector{RoundInterruption::Kind::sleep});
        day.sleep(); // a second notice changes nothing
        EXPECT_EQ(day.round().interruptions->size(), 1u);

        day.sleepFor(c.asleep);
        day.wake();
        ASSERT_EQ(day.phase(), c.phase);
        EXPECT_FALSE(day.snap().sleepStarted);
        EXPECT_EQ(day.round().restSeconds, c.restSeconds);
        EXPECT_EQ(day.remaining(), c.remaining);
        if (c.phase == SessionPhase::returning) {
            // Ended at its true end; the return delay counts from the wake.
            EXPECT_EQ(day.round().restEndedAt, asleepAt.addingTimeInterval(300));
            EXPECT_EQ(day.snap().phaseEnteredAt, asleepAt.addingTimeInterval(300));
            EXPECT_EQ(day.snap().worldEvents.size(), 1u);
            day.run(60);
            // The rest ended 900 s before the wake, so counting from `phaseEnteredAt` would give
            // 960 s here. The expected 60 s leave out the time the computer was still asleep.
            day.start("Next");
            EXPECT_EQ(day.round(1).returnDelaySeconds, 60);
        } else {
            ASSERT_TRUE(day.runUntil([&] { return day.phase() == SessionPhase::returning; }));
            EXPECT_EQ(day.round().restSeconds, 480);
        }
    }
}

// The lock's pause fell due at 300 s, but no tick saw it. The sleep has to settle that overdue
// pause first; otherwise work would be credited for all 400 s and the pause put down to the sleep.
// Work therefore stands at 60 + 300 = 360 s.
TEST(SessionEngineSleep, ALockThatOutlastedItsDelayPausesForTheLockNotTheSleep)
{
    Day day = dayWorking(60);
    const kit::Date lockedAt = day.now;
    day.lock(300);
    day.advance(400); // no tick in between
    day.sleep();
    ASSERT_EQ(day.phase(), SessionPhase::paused);
    EXPECT_EQ(day.snap().pauseCause, PauseCause::screenLock);
    EXPECT_EQ(day.snap().phaseEnteredAt, lockedAt.addingTimeInterval(300));
    EXPECT_EQ(day.round().workSeconds, 360);
    EXPECT_EQ(kinds(day.round()), std::vector{RoundInterruption::Kind::screenLock});
    day.sleepFor(600);
    day.wake();
    day.unlock();
    // The absence runs from the lock through the sleep to the unlock: 400 + 600 = 1000 s, or 16.7
    // minutes, shown as 17.
    EXPECT_EQ(day.snap().pauseReason, "离开了约 17 分钟");
}

// The new day begins at 04:00, but the old round is kept until 05:00. A wake at 04:30 falls inside
// that hour, so the rest is completed as usual, 420 s into the sleep. A wake at 09:00 is past it,
// so the rest is closed at the moment the sleep began, with the 60 s it had by then.
TEST(SessionEngineSleep, ARestThatWentStaleOverNightIsClosedWhereTheSleepBegan)
{
    struct Case {
        kit::Date wake;
        SessionPhase phase;
    };
    const Case cases[] = {{local(cal, 2024, 5, 15, 9), SessionPhase::idle},
                          {local(cal, 2024, 5, 15, 4, 30), SessionPhase::returning}};
    for (const Case& c : cases) {
        Day day(berlin, local(cal, 2024, 5, 14, 21, 40));
        day.start("Write", 10);
        ASSERT_TRUE(day.runUntil([&] { return day.phase() == SessionPhase::resting; }));
        day.run(60);
        const kit::Date asleepAt = day.now;
        day.sleep();
        day.now = c.wake;
        day.wake();
        EXPECT_EQ(day.snap().dayKey, "2024-05-15");
        ASSERT_EQ(day.phase(), c.phase);
        if (c.phase == SessionPhase::idle) {
            EXPECT_EQ(day.round().endReason, "dayRollover");
            EXPECT_EQ(day.round().restEndedAt, asleepAt);
            EXPECT_EQ(day.round().closedAt, asleepAt);
            EXPECT_EQ(day.round().restSeconds, 60);
            EXPECT_FALSE(day.snap().sleepStarted);
        } else {
            EXPECT_EQ(day.round().restEndedAt, asleepAt.addingTimeInterval(420));
            // The grace ends an hour after the new day began.
            day.uptime += 1800;
            day.now = local(cal, 2024, 5, 15, 5);
            day.tick();
            EXPECT_EQ(day.phase(), SessionPhase::idle);
            EXPECT_EQ(day.round().endReason, "dayRollover");
        }
    }
}

// Launch ---------------------------------------------------------------------------------------------------

TEST(SessionEngineLaunch, ARunningPhaseIsPausedWithTheTimeLeftAtTheLastSave)
{
    struct Case {
        Day day;
        SessionPhase phase;
        bool asleep;
    };
    Day wrapUp = dayWorking(2300);
    Case cases[] = {{dayWorking(600), SessionPhase::working, false},
                    {wrapUp, SessionPhase::wrapUp, false},
                    {dayInRest(100), SessionPhase::resting, false},
                    {dayInRest(100), SessionPhase::resting, true}};
    for (Case& c : cases) {
        Day& day = c.day;
        ASSERT_EQ(day.phase(), c.phase);
        // In the asleep case the save comes 60 s after the sleep began, yet the pause is to be
        // dated at the start of the sleep, so the time is noted before the clock moves.
        kit::Date interrupted = day.now;
        if (c.asleep) {
            day.sleep();
            day.sleepFor(60);
        }
        day.engine.checkpoint(day.now, day.uptime);
        const double left = day.snap().timer->remainingAtAnchor;
        const double before = credited(day.round());

        // Two hours later, after a restart of the computer: the uptime starts again low.
        Day next(berlin, day.now.addingTimeInterval(7200), reloaded(day.snap()));
        next.uptime = 40;
        // Neither the two hours away nor the lower uptime may touch the remainder, which comes
        // from the saved timer as it stands. The phase is paused and not run on, so nothing counts
        // until the resume.
        next.restore();
        ASSERT_EQ(next.phase(), SessionPhase::paused);
        EXPECT_EQ(next.snap().previousPhase, c.phase);
        EXPECT_EQ(next.snap().pauseCause, PauseCause::restart);
        EXPECT_EQ(next.snap().pauseReason, "已恢复上次记录，等待继续");
        EXPECT_EQ(next.snap().remainingWhenPaused, left);
        EXPECT_EQ(next.snap().phaseEnteredAt, interrupted);
        EXPECT_FALSE(next.snap().sleepStarted);
        EXPECT_FALSE(next.snap().timer);
        EXPECT_EQ(next.snap().lastUpdated, next.now);
        ASSERT_TRUE(next.round().interruptions);
        EXPECT_EQ(next.round().interruptions->back().kind, RoundInterruption::Kind::restart);
        EXPECT_EQ(next.round().interruptions->back().date, next.now);

        next.resume();
        EXPECT_EQ(next.phase(), c.phase);
        EXPECT_EQ(next.remaining(), left);
        next.run(10);
        EXPECT_EQ(credited(next.round()), before + 10);
    }
}

// A missing `phaseEnteredAt` is filled in from the round: the end of the rest if there is one,
// else the end of work, else the time of the last save. A date after the save is cut back to it,
// as with the rest end 600 s later. The launch comes 1800 s after the save, so taking the launch
// time by mistake would fail each case.
TEST(SessionEngineLaunch, AWaitingPhaseWithoutItsStartIsDatedNoLaterThanTheLastSave)
{
    const kit::Date saved = local(cal, 2024, 5, 14, 15);
    struct Case {
        SessionPhase phase;
        std::optional<kit::Date> endedAt;
        std::optional<kit::Date> restEndedAt;
        kit::Date expected;
    };
    const Case cases[] = {
        {SessionPhase::returning, saved.addingTimeInterval(-900), saved.addingTimeInterval(-600),
         saved.addingTimeInterval(-600)},
        {SessionPhase::returning, saved.addingTimeInterval(-900), std::nullopt,
         saved.addingTimeInterval(-900)},
        {SessionPhase::returning, saved.addingTimeInterval(-900), saved.addingTimeInterval(600), saved},
        {SessionPhase::paused, std::nullopt, std::nullopt, saved},
    };
    for (const Case& c : cases) {
        SessionSnapshot s(saved, cal);
        WorkSessionRecord round;
        round.id = kit::UUID::random();
        round.dayKey = s.dayKey;
        round.intention = "Write";
        round.startedAt = saved.addingTimeInterval(-3600);
        round.endedAt = c.endedAt;
        round.restEndedAt = c.restEndedAt;
        s.workSessions.push_back(round);
        s.sessionID = round.id;
        s.phase = c.phase;
        if (c.phase == SessionPhase::paused) {
            s.previousPhase = SessionPhase::working;
            s.remainingWhenPaused = 300;
        }
        Day day(berlin, saved.addingTimeInterval(1800), s);
        day.restore();
        EXPECT_EQ(day.phase(), c.phase);
        EXPECT_EQ(day.snap().phaseEnteredAt, c.expected);
    }
}

// A snapshot can say that work is running and yet hold no round for it. The launch only pauses it;
// the record is made at the resume, starts at that moment and has no work credited, although 1200
// of the 2400 s are gone. The countdown does go on from the saved 1200 s, so 30 s later it shows
// 1170.
TEST(SessionEngineLaunch, ARoundFoundRunningWithoutARecordGetsOneAtResume)
{
    for (const bool knownID : {false, true}) {
        const kit::Date saved = local(cal, 2024, 5, 14, 15);
        SessionSnapshot s(saved, cal);
        s.phase = SessionPhase::working;
        s.intention = "Old round";
        s.minimum = "a page";
        s.timer = tessavin::SessionTimer{1200, saved, 99999};
        s.phaseDuration = 2400;
        if (knownID) {
            s.sessionID = kit::UUID::random();
        }
        Day day(berlin, saved.addingTimeInterval(60), s);
        day.restore();
        EXPECT_TRUE(day.snap().workSessions.empty());
        day.advance(60);
        day.resume();
        ASSERT_EQ(day.snap().workSessions.size(), 1u);
        const WorkSessionRecord& round = day.round();
        ASSERT_TRUE(day.snap().sessionID);
        EXPECT_EQ(round.id, *day.snap().sessionID);
        EXPECT_EQ(round.startedAt, day.now);
        EXPECT_EQ(round.intention, "Old round");
        EXPECT_EQ(round.minimum, "a page");
        EXPECT_EQ(round.dayKey, "2024-05-14");
        EXPECT_EQ(round.endReason, "从旧版或未完整记录的轮次恢复；只累计此后时长");
        EXPECT_EQ(round.workSeconds, 0);
        day.run(30);
        EXPECT_EQ(day.round().workSeconds, 30);
        EXPECT_EQ(day.remaining(), 1170);
    }
    // A remainder of nothing moves on at the resume itself.
    {
        const kit::Date saved = local(cal, 2024, 5, 14, 15);
        Day day(berlin, saved);
        day.start("Write");
        day.run(30);
        SessionSnapshot s = reloaded(day.snap());
        // Zero is a valid remainder and must not be taken for a missing one. The resume moves on
        // to the rest without waiting for a tick and dates the end of work at that moment.
        s.timer->remainingAtAnchor = 0;
        Day next(berlin, day.now.addingTimeInterval(60), s);
        next.restore();
        ASSERT_EQ(next.snap().remainingWhenPaused, 0);
        next.resume();
        EXPECT_EQ(next.phase(), SessionPhase::resting);
        EXPECT_EQ(next.round().endedAt, next.now);
    }
    // A standalone rest has no round of its own and gets none.
    Day rest(berlin, morning);
    rest.engine.beginRecovery(5, rest.now, rest.uptime);
    rest.run(30);
    rest.engine.checkpoint(rest.now, rest.uptime);
    Day next(berlin, rest.now.addingTimeInterval(600), reloaded(rest.snap()));
    next.restore();
    next.resume();
    EXPECT_EQ(next.phase(), SessionPhase::resting);
    EXPECT_TRUE(next.snap().workSessions.empty());
}

// With the start sheet open, an interruption goes to two places: the sheet's own list and the
// round still waiting in `returning`. The next round receives the sheet's list when it starts, and
// the older one keeps its entries, so both hold the same two.
TEST(SessionEngineLaunch, InterruptionsWhileTheStartSheetIsOpenGoToTheSheetAndTheOpenRound)
{
    Day day = dayInRest(0);
    ASSERT_TRUE(day.runUntil([&] { return day.phase() == SessionPhase::returning; }));
    day.engine.beginIntention(day.now, day.uptime);
    day.run(10);
    const kit::Date lockedAt = day.now;
    day.lock(0);
    day.run(20);
    day.unlock();
    const kit::Date asleepAt = day.now;
    day.sleep();
    day.sleepFor(100);
    day.wake();
    const std::vector<RoundInterruption> expected{{lockedAt, RoundInterruption::Kind::screenLock},
                                                  {asleepAt, RoundInterruption::Kind::sleep}};
    EXPECT_EQ(day.engine.intentionInterruptions(), expected);
    EXPECT_EQ(day.round().interruptions, expected);
    EXPECT_EQ(day.phase(), SessionPhase::returning);

    day.start("Next");
    EXPECT_EQ(day.round().interruptions, expected);
    EXPECT_EQ(day.round(1).interruptions, expected);

    // A launch forgets the lock and notes the restart on the running round.
    day.lock(300);
    day.advance(30);
    day.restore();
    EXPECT_FALSE(day.engine.screenLock());
    EXPECT_EQ(day.phase(), SessionPhase::paused);
    const std::vector<RoundInterruption::Kind> last{RoundInterruption::Kind::screenLock,
                                                    RoundInterruption::Kind::restart};
    const auto noted = kinds(day.round());
    ASSERT_GE(noted.size(), 2u);
    // The round already holds the two entries from the sheet, so only its last two are compared;
    // the size check keeps `end() - 2` inside the list. The parentheses matter: braces would make
    // a vector of the two iterators, not of the range between them.
    EXPECT_EQ(std::vector(noted.end() - 2, noted.end()), last);
}
