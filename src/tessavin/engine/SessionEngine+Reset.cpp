/*
 * Sets a running, paused or waiting phase aside in a checkpoint while the session re-settles, then
 * resumes it, ends the day or leaves the round for idle. beginReset() fills the checkpoint that
 * finishReset() needs; leaveReset() needs only the resetting phase. end() also works outside a
 * reset and is the path finishReset() takes when not resuming.
 */
#include "tessavin/engine/SessionEngine.hpp"
#include "tessavin/engine/SessionEngineHelpers.hpp"

#include <algorithm>
#include <cmath>

// Re-settling in the middle of a round (a reset) and its three ways out, and the end of the day.

namespace tessavin {

using namespace SessionEngineHelpers;

namespace {

bool isResettable(SessionPhase phase)
{
    const auto& phases = SessionEngine::resettablePhases;
    return std::find(phases.begin(), phases.end(), phase) != phases.end();
}

} // namespace

void SessionEngine::beginReset(kit::Date now, double uptime)
{
    if (!finite(now, uptime) || !isResettable(snapshot_.phase)) {
        return;
    }
    tick(now, uptime);
    SessionSnapshot& s = snapshot_;
    // The first check keeps a refused call from ticking the session; this one is needed because
    // the tick can itself move the phase on.
    if (!isResettable(s.phase)) {
        return;
    }
    // Filled before the timer and pause fields are cleared below, since the time left and the
    // pause details could not be recovered afterwards.
    ResetCheckpoint checkpoint;
    checkpoint.phase = s.phase;
    checkpoint.previousPhase = s.previousPhase;
    checkpoint.remaining = remainingSeconds(now, uptime);
    checkpoint.phaseDuration = s.phaseDuration;
    checkpoint.pauseReason = s.pauseReason;
    checkpoint.phaseEnteredAt = s.phaseEnteredAt;
    checkpoint.pauseCause = s.pauseCause;
    s.resetCheckpoint = std::move(checkpoint);

    s.phase = SessionPhase::resetting;
    s.alignmentPrompt.reset();
    s.timer.reset();
    clearPauseFields();
    s.phaseEnteredAt = now;
    s.lastUpdated = now;
    accountingUptime_ = uptime;
}

void SessionEngine::finishReset(bool resume, kit::Date now, double uptime)
{
    if (!finite(now, uptime) || snapshot_.phase != SessionPhase::resetting || !snapshot_.resetCheckpoint) {
        return;
    }
    // Ending comes before the day update and the restore because end() does its own day update and
    // drops the checkpoint.
    if (!resume) {
        end(now, uptime);
        return;
    }
    updateDay(now);
    SessionSnapshot& s = snapshot_;
    // A reset whose start could not be told is closed by the day roll; nothing is left to resume.
    if (s.phase != SessionPhase::resetting || !s.resetCheckpoint) {
        return;
    }
    const ResetCheckpoint c = *s.resetCheckpoint;
    s.phase = c.phase;
    s.previousPhase = c.previousPhase;
    s.phaseDuration = c.phaseDuration;
    s.pauseReason = c.pauseReason;
    s.pauseCause = c.pauseCause;
    // A paused phase gets its time back as a stored remainder, not a timer, so it stays paused
    // until resume() builds a timer from it.
    if (c.phase == SessionPhase::paused) {
        s.remainingWhenPaused = c.remaining;
        s.phaseEnteredAt = c.phaseEnteredAt.value_or(now);
    } else {
        // Anchored at now, so the reset costs no phase time: with 600 seconds left at the start,
        // 600 are left after a three-minute reset.
        if (c.remaining) {
            s.timer = newTimer(*c.remaining, now, uptime);
        }
        // Returning is measured from when it was entered, so its earlier entry time is restored
        // and the reset does not restart the wait.
        if (c.phase == SessionPhase::returning) {
            s.phaseEnteredAt = c.phaseEnteredAt.value_or(now);
        } else {
            s.phaseEnteredAt.reset();
        }
    }
    s.resetCheckpoint.reset();
    s.lastUpdated = now;
    accountingUptime_ = uptime;
}

void SessionEngine::leaveReset(kit::Date now, double uptime)
{
    if (!finite(now, uptime) || snapshot_.phase != SessionPhase::resetting) {
        return;
    }
    updateDay(now);
    if (snapshot_.phase != SessionPhase::resetting) {
        return;
    }
    // Taken before the round is closed, as it may no longer count as active afterwards. The reason
    // is written after the close so that this one stands.
    const auto index = activeRecordIndex();
    closePreviousRound(now, uptime, false);
    if (index) {
        snapshot_.workSessions[*index].endReason = WorkSessionRecord::endReasonChangedTask;
    }
    settleIdle(now);
}

void SessionEngine::end(kit::Date now, double uptime)
{
    if (!beginOperation(now, uptime)) {
        return;
    }
    // Elapsed time is accounted while the round is still active, before it is closed and the phase
    // changes.
    accountElapsed(uptime);
    SessionSnapshot& s = snapshot_;
    if (WorkSessionRecord* round = activeRecord()) {
        const EffectivePhase phase = effectivePhase();
        // Only work, or a pause of work, gets a completion time here, and one already set is kept.
        if (isWork(phase.phase) || (phase.phase == SessionPhase::paused && isWork(phase.previous))) {
            if (!round->completedAt) {
                // Like the round's close: never dated before the round began.
                round->completedAt = later(now, round->startedAt);
            }
        }
    }
    closePreviousRound(now, uptime, false);
    s.phase = SessionPhase::ended;
    s.standaloneRestOrigin.reset();
    s.timer.reset();
    // finishReset() arrives here with its checkpoint still set; left in place, it would outlive
    // the reset it belongs to.
    s.resetCheckpoint.reset();
    clearPauseFields();
    s.phaseEnteredAt.reset();
    s.lastUpdated = now;
    s.alignmentPrompt.reset();
    // A missing or empty carried step leaves the current nextStep as it is.
    if (s.carriedFirstStep && !s.carriedFirstStep->text.empty()) {
        s.nextStep = s.carriedFirstStep->text;
    }
}

} // namespace tessavin
