/*
 * Carries a round from work into rest and on to the choice that follows it. A rest ends in the
 * returning phase, where returnToWork opens a new round, setAside goes idle and extendRest runs
 * the rest again. A standalone rest borrows the resting phase with no round attached and goes back
 * to the phase it came from. Commands that cut a running timer short credit its elapsed time
 * first, because replacing the timer moves the crediting mark.
 */
#include "tessavin/engine/SessionEngine.hpp"
#include "tessavin/engine/SessionEngineHelpers.hpp"

#include "kit/foundation/Text.hpp"

#include <algorithm>
#include <cmath>

// The user's commands around the rest of a round, standalone rests and the round's self-assessment.

namespace tessavin {

using namespace SessionEngineHelpers;

namespace {

/// Length of an extra or standalone rest: at most 120 minutes, at least one second, 8 minutes when
/// the minutes are not a number.
double extraRestSeconds(double minutes)
{
    if (!std::isfinite(minutes)) {
        return 480;
    }
    if (minutes < SessionSettings::minimumMinutes) {
        return 1;
    }
    // 5 minutes gives 300 seconds; 500 minutes is cut to 120 and gives 7200.
    return std::min(minutes, SessionSettings::maximumRestMinutes) * 60;
}

} // namespace

void SessionEngine::beginRest(std::string_view nextStep, kit::Date now, double uptime)
{
    if (!beginOperation(now, uptime)) {
        return;
    }
    // commandPhase looks through a pause, so a rest can also begin from paused work.
    const auto phase = commandPhase();
    if (phase != SessionPhase::working && phase != SessionPhase::wrapUp) {
        return;
    }
    accountElapsed(uptime);
    snapshot_.nextStep = kit::trimmed(nextStep);
    enterRest(now, uptime);
}

// Postponing needs an open round that has neither postponed nor extended its rest, and a rest
// still near its beginning.
bool SessionEngine::canPostponeRest(kit::Date now, double uptime) const
{
    const SessionSnapshot& s = snapshot_;
    if (!finite(now, uptime) || s.phase != SessionPhase::resting || s.isStandaloneRest() || s.sleepStarted) {
        return false;
    }
    const auto index = activeRecordIndex();
    if (!index) {
        return false;
    }
    const WorkSessionRecord& round = s.workSessions[*index];
    if (round.restPostponedAt || round.restExtendedAt) {
        return false;
    }
    const auto remaining = remainingSeconds(now, uptime);
    // phaseDuration stays put when checkpoint re-anchors the timer, so the difference is rest
    // already taken: 480 planned with 450 left is 30 seconds.
    return remaining && s.phaseDuration - *remaining <= restPostponeWindow;
}

void SessionEngine::postponeRest(kit::Date now, double uptime)
{
    if (!finite(now, uptime)) {
        return;
    }
    // The tick may itself end or pause the rest, so eligibility is judged after it.
    tick(now, uptime);
    if (!canPostponeRest(now, uptime)) {
        return;
    }
    accountElapsed(uptime);
    WorkSessionRecord* round = activeRecord();
    if (!round) {
        return;
    }
    round->restPostponedAt = now;
    // With the end cleared, the round can take a new one when the added work stops; completedAt
    // keeps its first value.
    round->endedAt.reset();

    SessionSnapshot& s = snapshot_;
    s.phase = SessionPhase::wrapUp;
    s.restID.reset();
    runTimer(restPostponeSeconds, now, uptime);
}

void SessionEngine::returnToWork(kit::Date now, double uptime)
{
    if (!beginCommand(now, uptime)) {
        return;
    }
    SessionSnapshot& s = snapshot_;
    if (s.phase != SessionPhase::returning) {
        return;
    }
    // Found by id whether or not the round is closed, and before beginWork replaces sessionID.
    std::optional<kit::UUID> link;
    if (s.sessionID) {
        for (auto it = s.workSessions.rbegin(); it != s.workSessions.rend(); ++it) {
            if (it->id == *s.sessionID) {
                link = it->importantTaskID;
                break;
            }
        }
    }
    // Must precede beginWork, which clears returningUptime_, the start of the return delay.
    closePreviousRound(now, uptime, true);
    if (!s.nextStep.empty()) {
        s.firstAction = s.nextStep;
    }
    beginWork(now, uptime, link, false);
}

void SessionEngine::setAside(kit::Date now, double uptime)
{
    if (!beginCommand(now, uptime)) {
        return;
    }
    if (snapshot_.phase != SessionPhase::returning) {
        return;
    }
    // Taken before closing, since activeRecordIndex no longer finds a closed round. Closing
    // neither adds nor removes records, so the index stays valid.
    const auto index = activeRecordIndex();
    closePreviousRound(now, uptime, false);
    if (index) {
        snapshot_.workSessions[*index].endReason = WorkSessionRecord::endReasonSetAside;
    }
    settleIdle(now);
}

void SessionEngine::extendRest(double minutes, kit::Date now, double uptime)
{
    if (!beginCommand(now, uptime)) {
        return;
    }
    SessionSnapshot& s = snapshot_;
    if (s.phase != SessionPhase::returning) {
        return;
    }
    WorkSessionRecord* round = activeRecord();
    if (!round) {
        return;
    }
    round->restEndedAt.reset();
    round->restExtendedAt = now;

    s.phase = SessionPhase::resting;
    // The rest event's id is built from restID; reusing the old one would make appendEvent drop
    // the second completion as a duplicate.
    s.restID = newIdentifier();
    s.alignmentPrompt.reset();
    runTimer(extraRestSeconds(minutes), now, uptime);
    returningUptime_.reset();
}

void SessionEngine::beginRecovery(double minutes, kit::Date now, double uptime)
{
    if (!finite(now, uptime)) {
        return;
    }
    SessionSnapshot& s = snapshot_;
    if (s.phase != SessionPhase::idle && s.phase != SessionPhase::ended) {
        return;
    }
    // The roll comes first, so a rest begun after yesterday's end returns to today's idle.
    updateDay(now);
    s.standaloneRestOrigin = s.phase;
    s.phase = SessionPhase::resting;
    // Without a session no round is active, so this rest's seconds are credited to none.
    s.sessionID.reset();
    s.restID = newIdentifier();
    s.resetCheckpoint.reset();
    s.alignmentPrompt.reset();

    runTimer(extraRestSeconds(minutes), now, uptime);
    intentionUptime_.reset();
    returningUptime_.reset();
}

void SessionEngine::emergencyEndRest(kit::Date now, double uptime)
{
    if (!beginOperation(now, uptime)) {
        return;
    }
    if (commandPhase() != SessionPhase::resting) {
        return;
    }
    // Credits the rest so far while the phase and timer still describe it.
    accountElapsed(uptime);
    SessionSnapshot& s = snapshot_;
    if (s.isStandaloneRest()) {
        finishStandaloneRest(now);
        return;
    }
    if (WorkSessionRecord* round = activeRecord()) {
        // Unlike completeRest, this path appends no restCompleted event.
        round->restEndedAt = round->notBeforeRecorded(now);
    }
    s.phase = SessionPhase::returning;
    returningUptime_ = uptime;
    clearPauseFields();
    s.phaseEnteredAt = now;
    s.timer.reset();
    s.lastUpdated = now;
}

void SessionEngine::markMinimumAchieved(bool achieved, kit::Date now)
{
    if (!std::isfinite(now.seconds)) {
        return;
    }
    WorkSessionRecord* round = activeRecord();
    if (!round) {
        return;
    }
    round->minimumAchieved = achieved;
    if (achieved) {
        WorldEvent event;
        // The id comes from the round, so marking twice leaves one event. Marking false later
        // changes the flag and leaves the event in place.
        event.id = "minimum:" + round->id.uuidString();
        event.kind = WorldEvent::Kind::minimumAchieved;
        event.date = now;
        event.taskID = round->importantTaskID;
        event.sessionID = round->id;
        appendEvent(std::move(event));
    }
    snapshot_.lastUpdated = now;
}

void SessionEngine::skipRoundAssessment(kit::Date now)
{
    if (!std::isfinite(now.seconds)) {
        return;
    }
    WorkSessionRecord* round = activeRecord();
    if (!round || round->minimumAchieved) {
        return;
    }
    // The first skip keeps its time; a repeat merely moves lastUpdated.
    if (!round->assessmentSkippedAt) {
        round->assessmentSkippedAt = now;
    }
    snapshot_.lastUpdated = now;
}

} // namespace tessavin
