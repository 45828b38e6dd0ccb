/*
 * Drives a session through work, wrap-up, rest and the wait for a return, holding its state in one
 * snapshot. The tick is the motor: it credits elapsed time to the open round, then moves the phase
 * on when the timer calls for it. Durations are measured in uptime, while wall-clock dates go into
 * the records, so a changed wall clock does not alter credited time. accountElapsed must run
 * before a phase or timer is replaced, because runTimer restarts the crediting mark. A previous
 * round is closed before beginWork gives the session a new id, as the open round is found by that
 * id.
 */
#include "tessavin/engine/SessionEngine.hpp"
#include "tessavin/engine/SessionEngineHelpers.hpp"

#include "tessavin/records/AlignmentPrompt.hpp"
#include "tessavin/records/PauseCause.hpp"

#include "kit/foundation/Text.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tessavin {

using namespace SessionEngineHelpers;

namespace {

/// Seconds left on `timer` at `uptime`: an uptime below the anchor subtracts nothing (so does one
/// that is not a number), and the answer is never below 0.
double timerRemaining(const SessionTimer& timer, double uptime)
{
    const double elapsed = uptime - timer.uptimeAnchor;
    // With 60 seconds left at anchor 100, uptime 130 gives 30, uptime 90 gives 60 and uptime 200
    // gives 0.
    const double remaining = elapsed >= 0 ? timer.remainingAtAnchor - elapsed : timer.remainingAtAnchor;
    return std::max(remaining, 0.0);
}

/// Work length of a round in minutes: 1/60 … 240, 40 when not a number.
double roundMinutes(double minutes)
{
    if (!std::isfinite(minutes)) {
        return 40;
    }
    return std::clamp(minutes, SessionSettings::minimumMinutes, SessionSettings::maximumWorkMinutes);
}

// SplitMix64: each call advances the caller's state by a fixed step and returns a mixed copy of
// it, so the sequence depends on the seed alone. Unsigned overflow wraps by definition.
std::uint64_t splitMix64(std::uint64_t& state)
{
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

} // namespace

SessionEngine::SessionEngine(SessionSnapshot snapshot, kit::Calendar calendar)
    : snapshot_(std::move(snapshot)), calendar_(std::move(calendar))
{
}

// A seed makes identifiers repeatable: the same seed and the same order of calls give the same
// ids.
SessionEngine::SessionEngine(SessionSnapshot snapshot, kit::Calendar calendar, std::uint64_t identifierSeed)
    : snapshot_(std::move(snapshot)), calendar_(std::move(calendar)), identifierState_(identifierSeed)
{
}

kit::UUID SessionEngine::newIdentifier()
{
    if (!identifierState_) {
        return kit::UUID::random();
    }
    // Two statements fix the order of the draws; as arguments of one call their order would be
    // unspecified, and seeded ids could differ between compilers.
    const std::uint64_t high = splitMix64(*identifierState_);
    const std::uint64_t low = splitMix64(*identifierState_);
    return kit::UUID::fromRandomWords(high, low);
}

// Derived values ------------------------------------------------------------------------------

std::optional<std::size_t> SessionEngine::activeRecordIndex() const
{
    // The active round is the newest record that carries sessionID and has no closedAt. The memo
    // spares the scan while the session and the number of rounds stay the same.
    const auto& rounds = snapshot_.workSessions;
    if (!snapshot_.sessionID) {
        return std::nullopt;
    }
    const kit::UUID& id = *snapshot_.sessionID;
    ActiveRoundMemo& memo = activeMemo_;
    if (memo.valid && memo.sessionID == id && memo.count == rounds.size()) {
        // A remembered miss is reused without a scan, which relies on rounds not being reopened in
        // place.
        if (!memo.index) {
            return std::nullopt;
        }
        const std::size_t i = *memo.index;
        // A round can close without changing the count, so a remembered hit is checked again and
        // falls through to the scan when stale.
        if (i < rounds.size() && rounds[i].id == id && !rounds[i].closedAt) {
            return i;
        }
    }
    std::optional<std::size_t> found;
    for (std::size_t i = rounds.size(); i-- > 0;) {
        if (rounds[i].id == id && !rounds[i].closedAt) {
            found = i;
            break;
        }
    }
    memo = ActiveRoundMemo{id, rounds.size(), found, true};
    return found;
}

// The pointer goes into the workSessions vector; adding or removing rounds can invalidate it, so
// fetch it anew after such a change.
WorkSessionRecord* SessionEngine::activeRecord()
{
    const auto index = activeRecordIndex();
    return index ? &snapshot_.workSessions[*index] : nullptr;
}

SessionEngine::EffectivePhase SessionEngine::effectivePhase() const
{
    // During a reset the real phase sits in the checkpoint. A rest that was paused and then reset
    // gives paused with resting as its previous phase.
    if (snapshot_.phase == SessionPhase::resetting) {
        if (!snapshot_.resetCheckpoint) {
            return {};
        }
        return {snapshot_.resetCheckpoint->phase, snapshot_.resetCheckpoint->previousPhase};
    }
    return {snapshot_.phase, snapshot_.previousPhase};
}

std::optional<SessionPhase> SessionEngine::commandPhase() const
{
    // A pause with no previous phase gives an empty optional, which equals no phase, so callers
    // comparing it with a phase refuse the command.
    if (snapshot_.phase == SessionPhase::paused) {
        return snapshot_.previousPhase;
    }
    return snapshot_.phase;
}

SessionTimer SessionEngine::newTimer(double duration, kit::Date now, double uptime) const
{
    // Both anchors must describe the same instant: tick derives the rest's end date from the wall
    // anchor and the start of the wait from the uptime anchor.
    return SessionTimer{std::max(duration, 0.0), now, uptime};
}

WorkSessionRecord SessionEngine::newRoundRecord(std::optional<kit::UUID> taskID, kit::Date now) const
{
    const SessionSnapshot& s = snapshot_;
    WorkSessionRecord record;
    // sessionID must already be set; beginWork assigns it first. The texts are copied, so later
    // edits to the snapshot do not change the record.
    record.id = *s.sessionID;
    record.dayKey = s.dayKey;
    record.intention = s.intention;
    record.minimum = s.minimum;
    record.firstAction = s.firstAction;
    record.importantTaskID = taskID;
    record.startedAt = now;
    record.nextAlignmentAtWorkSeconds = alignmentInterval;
    return record;
}

// Starts a countdown for a phase the caller has already set, and leaves any pause behind.
void SessionEngine::runTimer(double seconds, kit::Date now, double uptime)
{
    SessionSnapshot& s = snapshot_;
    s.phaseDuration = seconds;
    clearPauseFields();
    s.phaseEnteredAt.reset();
    s.timer = newTimer(seconds, now, uptime);
    s.lastUpdated = now;
    // Crediting restarts here. Time of the former phase not yet passed to accountElapsed would be
    // lost.
    accountingUptime_ = uptime;
}

void SessionEngine::clearPauseFields()
{
    snapshot_.previousPhase.reset();
    snapshot_.remainingWhenPaused.reset();
    snapshot_.pauseReason.reset();
    snapshot_.pauseCause.reset();
    snapshot_.sleepStarted.reset();
}

// The start sheet -------------------------------------------------------------------------------

void SessionEngine::beginIntention(kit::Date now, double uptime)
{
    if (!beginCommand(now, uptime)) {
        return;
    }
    const SessionPhase phase = snapshot_.phase;
    if (phase != SessionPhase::idle && phase != SessionPhase::returning && phase != SessionPhase::ended) {
        return;
    }
    // The first opening counts: opening the sheet again without cancelling keeps the earlier mark,
    // so the delay runs from there.
    if (!intentionUptime_) {
        intentionUptime_ = uptime;
    }
    if (!intentionOpenedAt_) {
        intentionOpenedAt_ = now;
        intentionInterruptions_.clear();
    }
}

void SessionEngine::cancelIntention()
{
    intentionUptime_.reset();
    intentionOpenedAt_.reset();
    intentionInterruptions_.clear();
}

// Starting a round --------------------------------------------------------------------------------

void SessionEngine::start(std::string_view title, std::string_view minimum, std::string_view firstAction,
                          kit::Date now, double uptime, BiofeedbackCondition condition,
                          std::optional<double> workMinutes, std::optional<kit::UUID> taskID,
                          bool linkImportantTask)
{
    std::string intention = kit::trimmed(title);
    // The title is tested first, so an empty one returns before beginCommand runs.
    if (intention.empty() || !beginCommand(now, uptime)) {
        return;
    }
    const SessionPhase phase = snapshot_.phase;
    if (phase != SessionPhase::idle && phase != SessionPhase::returning && phase != SessionPhase::ended) {
        return;
    }
    // Coming from returning counts as a return and records its delay; from idle or ended, a round
    // still open is closed as ended.
    closePreviousRound(now, uptime, phase == SessionPhase::returning);

    snapshot_.intention = std::move(intention);
    snapshot_.minimum = kit::trimmed(minimum);
    snapshot_.firstAction = kit::trimmed(firstAction);
    snapshot_.nextStep.clear();
    // A chosen length wins over the settings, and both are held in range: 600 minutes becomes 240,
    // and 0 becomes one second.
    snapshot_.cycleWorkMinutes = roundMinutes(workMinutes.value_or(snapshot_.settings.workMinutes()));
    // Set before beginWork, which copies it into the new record.
    nextCondition_ = condition;

    // An explicit task wins over the important one, which is used just when the caller asks for
    // the link.
    std::optional<kit::UUID> link;
    if (taskID) {
        link = taskID;
    } else if (linkImportantTask) {
        link = snapshot_.importantTaskID;
    }
    beginWork(now, uptime, link, true);
}

void SessionEngine::beginWork(kit::Date now, double uptime, std::optional<kit::UUID> taskID,
                              bool usesCarriedStep)
{
    SessionSnapshot& s = snapshot_;
    // A carried step from an earlier day lapses once a round starts with this flag. One saved
    // today stays, so it can still be offered tomorrow.
    if (usesCarriedStep && s.carriedFirstStep && s.carriedFirstStep->dayKey != s.dayKey &&
        s.carriedFirstStep->dayKey < s.dayKey) {
        s.carriedFirstStep.reset();
    }

    s.phase = SessionPhase::working;
    s.standaloneRestOrigin.reset();
    // From here the former round can no longer be found as active, so callers close it beforehand.
    s.sessionID = newIdentifier();
    s.restID.reset();
    s.resetCheckpoint.reset();

    // A work length read from a document is held to the same range as one chosen at the start:
    // an out-of-range stored value would otherwise give an unbounded timer, or one that cannot be
    // saved at all once it overflows to infinity.
    if (s.cycleWorkMinutes) {
        s.cycleWorkMinutes = roundMinutes(*s.cycleWorkMinutes);
    }
    runTimer(s.cycleWorkMinutes.value_or(s.settings.workMinutes()) * 60, now, uptime);
    s.alignmentPrompt.reset();

    std::optional<double> intentionDelay;
    // A mark above the present uptime cannot be measured against and gives no delay. Opened at 100
    // and started at 130 gives 30 seconds.
    if (intentionUptime_ && *intentionUptime_ <= uptime) {
        intentionDelay = uptime - *intentionUptime_;
    }
    std::optional<kit::Date> openedAt;
    // If the wall clock was set back behind the opening, the date is dropped, and the
    // interruptions collected since then go with it.
    if (intentionOpenedAt_ && *intentionOpenedAt_ <= now) {
        openedAt = intentionOpenedAt_;
    }
    std::vector<RoundInterruption> interruptions;
    if (openedAt) {
        interruptions = std::move(intentionInterruptions_);
    }
    // Cleared after being read, so the next round does not inherit this one's opening or wait.
    intentionUptime_.reset();
    returningUptime_.reset();
    intentionOpenedAt_.reset();
    intentionInterruptions_.clear();

    WorkSessionRecord record = newRoundRecord(taskID, now);
    record.intentionDelaySeconds = intentionDelay;
    record.condition = nextCondition_;
    record.intentionOpenedAt = openedAt;
    if (!interruptions.empty()) {
        record.interruptions = std::move(interruptions);
    }
    s.workSessions.push_back(std::move(record));
}

// The tick ----------------------------------------------------------------------------------------

void SessionEngine::tick(kit::Date now, double uptime)
{
    if (!beginCommand(now, uptime)) {
        return;
    }
    SessionSnapshot& s = snapshot_;
    s.lastUpdated = now;
    // While sleepStarted is set, the timer stands still: nothing is credited and no phase runs
    // out.
    if (s.sleepStarted) {
        return;
    }
    if (!isTimed(s.phase) || !s.timer) {
        return;
    }
    const SessionTimer timer = *s.timer;
    // Uptime below the anchor means the counter started over, so the time since the anchor is
    // unknown and the phase is paused instead.
    if (uptime < timer.uptimeAnchor) {
        clockChangePause(now);
        return;
    }
    // Comes before crediting; otherwise the time after the lock pause fell due would count as
    // work.
    if (applyScreenLockPause(uptime)) {
        return;
    }
    accountElapsed(uptime);
    const double remaining = timerRemaining(timer, uptime);

    if (isWork(s.phase)) {
        if (remaining <= 0) {
            enterRest(now, uptime);
            return;
        }
        // Wrap-up covers the last quarter of the work, capped by wrapUpCeiling. For 2400 seconds
        // it starts with 600 left, or at the ceiling if that is lower. Using phaseDuration keeps
        // the threshold steady when checkpoint re-anchors the timer.
        if (remaining <= std::min(0.25 * s.phaseDuration, wrapUpCeiling)) {
            s.phase = SessionPhase::wrapUp;
            s.alignmentPrompt.reset();
            return;
        }
        // An unanswered prompt holds back the next one. Checks fall due by credited work seconds,
        // so pauses do not bring them closer.
        if (s.phase == SessionPhase::working && !s.alignmentPrompt) {
            if (WorkSessionRecord* round = activeRecord();
                round && round->nextAlignmentAtWorkSeconds <= round->workSeconds) {
                s.alignmentPrompt = AlignmentPrompt{newIdentifier(), now, round->id};
                round->nextAlignmentAtWorkSeconds += alignmentInterval;
            }
        }
        return;
    }

    if (s.phase == SessionPhase::resting && remaining <= 0) {
        // The rest ended when its time ran out, not when a tick noticed. Anchored at uptime 1000
        // with 480 seconds, a tick at 2000 dates the wait from 1480.
        const kit::Date restEnd = timer.wallAnchor.addingTimeInterval(timer.remainingAtAnchor);
        const double returningSince = std::min(uptime, timer.uptimeAnchor + timer.remainingAtAnchor);
        completeRest(now, restEnd, returningSince);
        closeStaleWaitingPhase(now);
    }
}

// Counts down in timed phases, holds still during sleep and reports the stored amount during a
// pause; empty means there is no countdown.
std::optional<double> SessionEngine::remainingSeconds(kit::Date, double uptime) const
{
    const SessionSnapshot& s = snapshot_;
    if (isTimed(s.phase)) {
        if (!s.timer) {
            return std::nullopt;
        }
        if (s.sleepStarted) {
            return s.timer->remainingAtAnchor;
        }
        return timerRemaining(*s.timer, uptime);
    }
    if (s.phase == SessionPhase::paused) {
        return s.remainingWhenPaused;
    }
    return std::nullopt;
}

void SessionEngine::checkpoint(kit::Date now, double uptime)
{
    if (!finite(now, uptime)) {
        return;
    }
    // Ticking first credits the time up to now and lets a finished phase move on before the timer
    // is re-anchored.
    tick(now, uptime);
    SessionSnapshot& s = snapshot_;
    if (!s.sleepStarted && isTimed(s.phase)) {
        if (const auto remaining = remainingSeconds(now, uptime)) {
            // With 600 seconds left at anchor 100, a checkpoint at 250 stores 450 at anchor 250.
            // phaseDuration keeps the planned length.
            s.timer = newTimer(*remaining, now, uptime);
        }
    }
    s.lastUpdated = now;
}

// Crediting and events ----------------------------------------------------------------------------

void SessionEngine::accountElapsed(double uptime)
{
    // Credits the stretch since the last mark, but no more than the timer had left at that mark.
    // With 60 seconds at anchor 100, a mark of 130 and uptime 200, 70 seconds passed but 30 are
    // credited.
    const SessionSnapshot& s = snapshot_;
    if (accountingUptime_ && std::isfinite(uptime) && uptime >= *accountingUptime_ && !s.sleepStarted &&
        s.timer) {
        if (WorkSessionRecord* round = activeRecord()) {
            const double mark = *accountingUptime_;
            const double elapsed = std::max(uptime - mark, 0.0);
            const double sinceAnchor = mark - s.timer->uptimeAnchor;
            const double left =
                sinceAnchor >= 0 ? s.timer->remainingAtAnchor - sinceAnchor : s.timer->remainingAtAnchor;
            const double credit = std::min(elapsed, std::max(left, 0.0));
            if (isWork(s.phase)) {
                round->workSeconds += credit;
            } else if (s.phase == SessionPhase::resting) {
                round->restSeconds += credit;
            }
        }
    }
    // The mark moves even when nothing was credited, backwards too, so slept or paused time is not
    // counted by a later call.
    if (std::isfinite(uptime)) {
        accountingUptime_ = uptime;
    }
}

void SessionEngine::appendEvent(WorldEvent event)
{
    SessionSnapshot& s = snapshot_;
    // Event ids are unique and the first one wins, which lets callers report the same thing again
    // without a duplicate.
    for (const WorldEvent& existing : s.worldEvents) {
        if (existing.id == event.id) {
            return;
        }
    }
    if (!event.dayKey) {
        // These two kinds belong to the day of their round: a rest that ends after the day has
        // rolled is still filed under the round's day. Other events, or a round not found, take
        // the current day.
        if ((event.kind == WorldEvent::Kind::restCompleted ||
             event.kind == WorldEvent::Kind::minimumAchieved) &&
            event.sessionID) {
            for (auto it = s.workSessions.rbegin(); it != s.workSessions.rend(); ++it) {
                if (it->id == *event.sessionID) {
                    event.dayKey = it->dayKey;
                    break;
                }
            }
        }
        if (!event.dayKey) {
            event.dayKey = s.dayKey;
        }
    }
    s.worldEvents.push_back(std::move(event));
}

// Work, rest and their ends -----------------------------------------------------------------------

void SessionEngine::enterRest(kit::Date now, double uptime)
{
    SessionSnapshot& s = snapshot_;
    double overrun = 0;
    if (s.timer) {
        // Work anchored at 0 with 2400 seconds and noticed at 2700 overran by 300, so the round's
        // end is dated 300 seconds before now. Ending early gives 0.
        overrun = std::max(uptime - (s.timer->uptimeAnchor + s.timer->remainingAtAnchor), 0.0);
    }
    // Must run while the phase and timer are still those of the work, or its last seconds would go
    // to the rest or be lost.
    accountElapsed(uptime);
    if (WorkSessionRecord* round = activeRecord()) {
        // Work that ran out unnoticed ended when its time ran out, never before the round began.
        round->endedAt = round->notBeforeRecorded(now.addingTimeInterval(-overrun));
        // Kept from the first time, so postponing the rest and ending again moves endedAt but not
        // completedAt.
        if (!round->completedAt) {
            round->completedAt = round->endedAt;
        }
    }
    s.phase = SessionPhase::resting;
    s.alignmentPrompt.reset();
    s.restID = newIdentifier();
    // The rest gets its full length from now, even when the work overran unnoticed.
    runTimer(s.settings.restMinutes() * 60, now, uptime);
}

void SessionEngine::completeRest(kit::Date now, std::optional<kit::Date> endedAt,
                                 std::optional<double> returningSince)
{
    SessionSnapshot& s = snapshot_;
    if (s.phase != SessionPhase::resting) {
        return;
    }
    const kit::Date restEnd = earlier(now, endedAt.value_or(now));
    // Recorded before the standalone branch, which clears restID. A standalone rest has no
    // session, so its event takes the current day.
    if (s.restID) {
        WorldEvent event;
        event.id = "rest:" + s.restID->uuidString();
        event.kind = WorldEvent::Kind::restCompleted;
        event.date = restEnd;
        event.sessionID = s.sessionID;
        appendEvent(std::move(event));
    }
    if (s.isStandaloneRest()) {
        finishStandaloneRest(now);
        return;
    }
    s.phase = SessionPhase::returning;
    if (WorkSessionRecord* round = activeRecord()) {
        round->restEndedAt = round->notBeforeRecorded(restEnd);
    }
    // The start of the wait, from which closePreviousRound measures the return delay. Without a
    // given value, the last crediting mark stands in.
    returningUptime_ = returningSince ? returningSince : accountingUptime_;
    s.timer.reset();
    clearPauseFields();
    s.phaseEnteredAt = restEnd;
    s.lastUpdated = now;
}

// Closes the open round, if there is one. Call it before changing the phase or returningUptime_,
// as it reads both.
void SessionEngine::closePreviousRound(kit::Date now, double uptime, bool returned)
{
    WorkSessionRecord* round = activeRecord();
    if (!round) {
        return;
    }
    // A clock set back since the round began must not date any of its ends before the ones it has;
    // the durations come from the uptime, which the wall clock does not move.
    if (!round->endedAt) {
        round->endedAt = round->notBeforeRecorded(now);
    }
    // Looks through a pause or a reset, so a rest interrupted by either still gets its end
    // recorded.
    const EffectivePhase phase = effectivePhase();
    if (phase.phase == SessionPhase::resting ||
        (phase.phase == SessionPhase::paused && phase.previous == SessionPhase::resting)) {
        if (!round->restEndedAt) {
            round->restEndedAt = round->notBeforeRecorded(now);
        }
    }
    if (returned) {
        round->returnedAt = round->notBeforeRecorded(now);
        // Waiting since 1480 and returning at 1600 gives 120 seconds. A mark above the present
        // uptime leaves the delay unknown rather than negative.
        if (returningUptime_ && *returningUptime_ <= uptime) {
            round->returnDelaySeconds = uptime - *returningUptime_;
        } else {
            round->returnDelaySeconds.reset();
        }
    }
    // This takes the round out of activeRecordIndex, so later calls to activeRecord no longer
    // reach it.
    round->closedAt = round->notBeforeRecorded(now);
    round->endReason = returned ? WorkSessionRecord::endReasonReturned : WorkSessionRecord::endReasonEnded;
}

// Leaves sessionID in place, still naming the last round; toggleTask looks that round up when a
// task is completed.
void SessionEngine::settleIdle(kit::Date now)
{
    SessionSnapshot& s = snapshot_;
    s.phase = SessionPhase::idle;
    s.standaloneRestOrigin.reset();
    s.restID.reset();
    s.timer.reset();
    s.resetCheckpoint.reset();
    s.alignmentPrompt.reset();
    clearPauseFields();
    s.phaseEnteredAt.reset();
    returningUptime_.reset();
    s.lastUpdated = now;
    // Offers the step carried from an evening review as the next step, replacing what stood there.
    if (s.carriedFirstStep && !s.carriedFirstStep->text.empty()) {
        s.nextStep = s.carriedFirstStep->text;
    }
}

void SessionEngine::finishStandaloneRest(kit::Date now)
{
    SessionSnapshot& s = snapshot_;
    if (!s.isStandaloneRest()) {
        return;
    }
    // Read before the origin is cleared: a rest begun from ended goes back to ended, one begun
    // from idle to idle.
    s.phase = *s.standaloneRestOrigin;
    s.standaloneRestOrigin.reset();
    s.restID.reset();
    s.timer.reset();
    s.resetCheckpoint.reset();
    clearPauseFields();
    s.phaseEnteredAt.reset();
    s.lastUpdated = now;
    returningUptime_.reset();
    if (s.carriedFirstStep && !s.carriedFirstStep->text.empty()) {
        s.nextStep = s.carriedFirstStep->text;
    }
}

// The tick's own pauses ---------------------------------------------------------------------------

void SessionEngine::clockChangePause(kit::Date now)
{
    SessionSnapshot& s = snapshot_;
    if (!isTimed(s.phase) || !s.timer) {
        return;
    }
    // The amount at the last anchor is used, because the new uptime cannot tell how much ran
    // since.
    pausePhase(PauseCause::clockChanged, now, s.timer->remainingAtAnchor);
}

// Freezes the current phase so it can be resumed. The date may lie in the past. Dropping the timer
// stops crediting, so time due to the round must be credited beforehand.
void SessionEngine::pausePhase(PauseCause cause, kit::Date since, std::optional<double> remaining)
{
    SessionSnapshot& s = snapshot_;
    s.previousPhase = s.phase;
    s.phase = SessionPhase::paused;
    s.phaseEnteredAt = since;
    s.remainingWhenPaused = remaining;
    s.timer.reset();
    s.sleepStarted.reset();
    s.pauseReason = std::string(pauseText(cause));
    s.pauseCause = cause;
    s.alignmentPrompt.reset();
}

bool SessionEngine::applyScreenLockPause(double uptime)
{
    SessionSnapshot& s = snapshot_;
    if (!screenLock_ || screenLockPausedRound_ || s.sleepStarted) {
        return false;
    }
    if (!isWork(s.phase) || !s.timer) {
        return false;
    }
    const ScreenLock lock = *screenLock_;
    const double due = lock.uptime + lock.pauseAfter;
    // The pause must have fallen due by now and within the current timer's run. The negated tests
    // also refuse values that are not numbers.
    if (!(due <= uptime) || !(s.timer->uptimeAnchor <= due)) {
        return false;
    }
    // Anchored at 1000 with 900 seconds, locked at 1200 with a pause after 300: due at 1500, with
    // 400 left.
    const double remaining = s.timer->remainingAtAnchor - (due - s.timer->uptimeAnchor);
    // If the work ran out before the pause fell due, there is nothing to pause and tick goes on to
    // the rest.
    if (!(remaining > 0)) {
        return false;
    }
    // Credits up to the due moment, not up to now, and before pausePhase drops the timer.
    accountElapsed(due);
    pausePhase(PauseCause::screenLock, lock.at.addingTimeInterval(lock.pauseAfter), remaining);
    // Keeps this pause from being applied again while the flag stands, even if the same lock is
    // still recorded.
    screenLockPausedRound_ = true;
    return true;
}

} // namespace tessavin
