#include "tessavin/engine/SessionEngine.hpp"
#include "tessavin/engine/SessionEngineHelpers.hpp"

#include "tessavin/records/PauseCause.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

// Pauses by hand and by the system: sleep and wake, screen lock and unlock, and a new launch.

namespace tessavin {

using namespace SessionEngineHelpers;

namespace {

/// Note left on a round record made for a round that was found running without one.
constexpr const char* recoveredRoundNote = "从旧版或未完整记录的轮次恢复；只累计此后时长";

/// The pause text after a screen lock that paused the round: the whole minutes away, rounded to
/// the nearest minute (halves up), never fewer than one.
std::string awayText(double secondsAway)
{
    double minutes = std::round(std::max(secondsAway, 0.0) / 60);
    if (minutes < 1) {
        minutes = 1;
    }
    char digits[400];
    std::snprintf(digits, sizeof digits, "%.0f", minutes);
    std::string text = "离开了约 {0} 分钟";
    text.replace(text.find("{0}"), 3, digits);
    return text;
}

} // namespace

void SessionEngine::noteInterruption(RoundInterruption::Kind kind, kit::Date at)
{
    if (intentionOpenedAt_) {
        intentionInterruptions_.emplace_back(at, kind);
    }
    if (WorkSessionRecord* round = activeRecord()) {
        if (!round->interruptions) {
            round->interruptions.emplace();
        }
        round->interruptions->emplace_back(at, kind);
    }
}

void SessionEngine::ensureActiveRecord(kit::Date now)
{
    SessionSnapshot& s = snapshot_;
    if (!isTimed(s.phase) || s.standaloneRestOrigin || activeRecordIndex()) {
        return;
    }
    if (!s.sessionID) {
        s.sessionID = newIdentifier();
    }
    WorkSessionRecord record = newRoundRecord(s.importantTaskID, now);
    record.condition = BiofeedbackCondition::unassigned;
    record.endReason = recoveredRoundNote;
    s.workSessions.push_back(std::move(record));
}

// By hand -------------------------------------------------------------------------------------------

void SessionEngine::pause(kit::Date now, double uptime)
{
    if (!finite(now, uptime)) {
        return;
    }
    tick(now, uptime);
    SessionSnapshot& s = snapshot_;
    if (!isTimed(s.phase)) {
        return;
    }
    pausePhase(PauseCause::manual, now, remainingSeconds(now, uptime));
    s.lastUpdated = now;
}

void SessionEngine::resume(kit::Date now, double uptime)
{
    if (!beginCommand(now, uptime)) {
        return;
    }
    SessionSnapshot& s = snapshot_;
    if (s.phase != SessionPhase::paused || !s.previousPhase) {
        return;
    }
    s.phase = *s.previousPhase;
    s.previousPhase.reset();
    s.pauseReason.reset();
    s.pauseCause.reset();
    s.sleepStarted.reset();
    if (s.remainingWhenPaused) {
        s.timer = newTimer(*s.remainingWhenPaused, now, uptime);
    }
    s.remainingWhenPaused.reset();
    s.phaseEnteredAt.reset();
    s.lastUpdated = now;
    accountingUptime_ = uptime;
    screenLockPausedRound_ = false;
    ensureActiveRecord(now);
    tick(now, uptime);
}

// Screen lock -----------------------------------------------------------------------------------------

void SessionEngine::handleScreenLock(kit::Date now, double uptime, double pauseAfter)
{
    if (!beginOperation(now, uptime)) {
        return;
    }
    if (screenLock_) {
        return;
    }
    double delay = pauseAfter;
    if (delay < 0) {
        delay = 0;
    }
    if (!std::isfinite(delay)) {
        delay = screenLockGrace;
    }
    screenLock_ = ScreenLock{now, uptime, delay};
    screenLockPausedRound_ = false;
    noteInterruption(RoundInterruption::Kind::screenLock, now);
    applyScreenLockPause(uptime);
    snapshot_.lastUpdated = now;
}

void SessionEngine::handleScreenUnlock(kit::Date now, double uptime)
{
    if (!beginOperation(now, uptime)) {
        return;
    }
    if (!screenLock_) {
        return;
    }
    SessionSnapshot& s = snapshot_;
    if (!s.sleepStarted) {
        // A pause that fell due while locked is taken now, dated back to when it fell due.
        applyScreenLockPause(uptime);
    }
    const ScreenLock lock = *screenLock_;
    screenLock_.reset();
    closeStaleWaitingPhase(now);
    if (screenLockPausedRound_ && s.phase == SessionPhase::paused) {
        s.pauseReason = awayText(now.timeIntervalSince(lock.at));
    }
    screenLockPausedRound_ = false;
    tick(now, uptime);
    s.lastUpdated = now;
}

// Sleep and wake --------------------------------------------------------------------------------------

void SessionEngine::handleSleep(kit::Date now, double uptime)
{
    if (!beginOperation(now, uptime)) {
        return;
    }
    SessionSnapshot& s = snapshot_;
    if (s.sleepStarted) {
        return;
    }
    // A lock that had already outlasted its delay pauses the round as a lock, not as a sleep.
    if (applyScreenLockPause(uptime)) {
        s.lastUpdated = now;
        return;
    }
    accountElapsed(uptime);
    noteInterruption(RoundInterruption::Kind::sleep, now);
    if (isWork(s.phase)) {
        pausePhase(PauseCause::sleep, now, remainingSeconds(now, uptime));
    } else if (s.phase == SessionPhase::resting) {
        // The rest keeps running asleep: the wake turns the wall time asleep into rest.
        const double remaining = remainingSeconds(now, uptime).value_or(0);
        s.timer = newTimer(remaining, now, uptime);
        s.sleepStarted = now;
    }
    s.lastUpdated = now;
}

void SessionEngine::handleWake(kit::Date now, double uptime)
{
    if (!beginOperation(now, uptime)) {
        return;
    }
    SessionSnapshot& s = snapshot_;
    if (!s.sleepStarted) {
        // Work paused by the sleep stays paused until the user resumes it.
        tick(now, uptime);
        return;
    }
    const kit::Date asleepSince = *s.sleepStarted;
    accountingUptime_ = uptime;
    if (s.phase == SessionPhase::resting && s.timer) {
        if (isStale(roundDay(asleepSince), asleepSince, now)) {
            abandonWaitingRound(asleepSince, now);
            tick(now, uptime);
            return;
        }
        s.sleepStarted.reset();
        const double left = s.timer->remainingAtAnchor;
        // The wall clock measures the sleep (the uptime stood still); a clock set back credits nothing.
        const double credit = std::min(std::max(now.timeIntervalSince(asleepSince), 0.0), left);
        if (WorkSessionRecord* round = activeRecord()) {
            round->restSeconds += credit;
        }
        const double stillLeft = std::max(left - credit, 0.0);
        if (stillLeft <= 0) {
            // The rest ended while asleep; the return delay counts from the wake.
            completeRest(now, asleepSince.addingTimeInterval(left), std::nullopt);
        } else {
            s.timer = newTimer(stillLeft, now, uptime);
        }
    }
    s.sleepStarted.reset();
    s.lastUpdated = now;
    accountingUptime_ = uptime;
    tick(now, uptime);
}

// Launch ------------------------------------------------------------------------------------------------

void SessionEngine::restoreAfterLaunch(kit::Date now, double uptime)
{
    if (!finite(now, uptime)) {
        return;
    }
    SessionSnapshot& s = snapshot_;
    const kit::Date lastSeen = earlier(now, s.lastUpdated);
    const kit::Date interruptedAt = s.sleepStarted ? earlier(lastSeen, *s.sleepStarted) : lastSeen;

    accountingUptime_ = uptime;
    intentionUptime_.reset();
    returningUptime_.reset();
    intentionOpenedAt_.reset();
    intentionInterruptions_.clear();
    screenLock_.reset();
    screenLockPausedRound_ = false;
    s.alignmentPrompt.reset();

    noteInterruption(RoundInterruption::Kind::restart, now);

    if (isTimed(s.phase)) {
        // The timer was re-anchored at the last save: what it holds is the time left then, and the
        // time the application was not running is not deducted.
        s.previousPhase = s.phase;
        s.phase = SessionPhase::paused;
        s.phaseEnteredAt = interruptedAt;
        if (s.timer) {
            s.remainingWhenPaused = s.timer->remainingAtAnchor;
        } else {
            s.remainingWhenPaused.reset();
        }
        s.timer.reset();
        s.pauseReason = std::string(pauseText(PauseCause::restart));
        s.pauseCause = PauseCause::restart;
    } else if (isWaiting(s.phase) && !s.phaseEnteredAt) {
        s.phaseEnteredAt = earlier(lastSeen, waitingPhaseStart().value_or(lastSeen));
    }
    s.sleepStarted.reset();
    updateDay(now);
    closeStaleWaitingPhase(now);
    s.lastUpdated = now;
}

} // namespace tessavin
