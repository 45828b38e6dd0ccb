#pragma once

#include "tessavin/records/AlignmentResponse.hpp"
#include "tessavin/records/BiofeedbackCondition.hpp"
#include "tessavin/records/EveningReview.hpp"
#include "tessavin/records/LifeEvent.hpp"
#include "tessavin/records/RoundInterruption.hpp"
#include "tessavin/records/SessionPhase.hpp"
#include "tessavin/records/SessionSnapshot.hpp"
#include "tessavin/records/SessionTimer.hpp"
#include "tessavin/records/WorldEvent.hpp"

#include "kit/foundation/Calendar.hpp"
#include "kit/foundation/Date.hpp"
#include "kit/foundation/Uuid.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessavin {

/// The state machine of the user's day: intention, work, wrap-up, rest, return, and the logical
/// day that rolls over at the chosen hour.
///
/// A plain value that owns one record document and a calendar. It has no timer and no thread: the
/// owner passes the wall time (`now`) and the system uptime in seconds (`uptime`) to every timed
/// operation, ticks it once per second and saves `snapshot()` after changes, taking `checkpoint`
/// just before each save. Remaining time and credited seconds are measured on the uptime only; the
/// wall time dates what is written into the record.
///
/// No operation fails or throws. Called in a phase where it does not apply, it does nothing.
/// Minutes that are not finite take their defaults and ranges are clamped. A wall time or uptime
/// that is not a finite number is no reading at all: the operation does nothing, so a timer
/// anchor or a date in the record is always a number that can be saved.
///
/// One owner calls it on one thread. Copies are independent; even the read-only questions keep
/// small look-up memos, so one engine is not to be shared between threads.
class SessionEngine {
  public:
    /// Length of the wrap-up that postponing a rest gives.
    static constexpr double restPostponeSeconds = 120;
    /// Default delay before a screen lock pauses the round.
    static constexpr double screenLockGrace = 300;
    /// Grace after the day boundary before a round left waiting from the day before is closed.
    static constexpr double staleWaitingGrace = 3600;
    /// Credited work between two direction checks.
    static constexpr double alignmentInterval = 2700;
    /// The wrap-up begins at a quarter of the work length before its end, never earlier than this.
    static constexpr double wrapUpCeiling = 180;
    /// A rest may be postponed while at most this much of it has passed.
    static constexpr double restPostponeWindow = 90;
    /// The phases a reset may interrupt.
    static constexpr std::array<SessionPhase, 5> resettablePhases{SessionPhase::working, SessionPhase::wrapUp,
                                                                  SessionPhase::resting, SessionPhase::paused,
                                                                  SessionPhase::returning};

    /// A screen lock as the engine keeps it while it lasts (memory only).
    struct ScreenLock {
        kit::Date at;                        ///< wall time of the lock
        double uptime = 0;                   ///< uptime of the lock
        double pauseAfter = screenLockGrace; ///< seconds the lock may last before work pauses

        friend bool operator==(const ScreenLock&, const ScreenLock&) = default;
    };

    /// The phase and the phase it interrupted, looking through a reset to what the reset holds.
    struct EffectivePhase {
        std::optional<SessionPhase> phase;
        std::optional<SessionPhase> previous;
    };

    /// An engine over a loaded or fresh record; identifiers come from the system's entropy.
    SessionEngine(SessionSnapshot snapshot, kit::Calendar calendar);
    /// The same with identifiers drawn from a seeded sequence, so a run can be replayed exactly.
    SessionEngine(SessionSnapshot snapshot, kit::Calendar calendar, std::uint64_t identifierSeed);

    const SessionSnapshot& snapshot() const { return snapshot_; }
    const kit::Calendar& calendar() const { return calendar_; }

    // Memory-only marks: they live as long as the engine and are never saved.
    std::optional<double> accountingUptime() const { return accountingUptime_; }
    std::optional<double> intentionUptime() const { return intentionUptime_; }
    std::optional<double> returningUptime() const { return returningUptime_; }
    BiofeedbackCondition nextCondition() const { return nextCondition_; }
    std::optional<kit::Date> intentionOpenedAt() const { return intentionOpenedAt_; }
    const std::vector<RoundInterruption>& intentionInterruptions() const { return intentionInterruptions_; }
    const std::optional<ScreenLock>& screenLock() const { return screenLock_; }
    bool screenLockPausedRound() const { return screenLockPausedRound_; }

    // The start sheet and the cycle ------------------------------------------------------------

    /// The start sheet opened: the first opening is noted until a start, a cancel or a day roll.
    void beginIntention(kit::Date now, double uptime);
    /// The start sheet closed without a start.
    void cancelIntention();
    /// Starts a work round from idle, returning or ended. A title that is empty once trimmed
    /// starts nothing. `workMinutes` defaults to the settings' work length.
    void start(std::string_view title, std::string_view minimum, std::string_view firstAction, kit::Date now,
               double uptime, BiofeedbackCondition condition,
               std::optional<double> workMinutes = std::nullopt,
               std::optional<kit::UUID> taskID = std::nullopt, bool linkImportantTask = false);
    /// Once per wall-clock second: rolls the day, credits time, moves work → wrap-up → rest →
    /// returning, opens direction checks and takes the clock-change and screen-lock pauses.
    void tick(kit::Date now, double uptime);
    /// Seconds left in a timed phase, the frozen remainder while paused, none otherwise.
    std::optional<double> remainingSeconds(kit::Date now, double uptime) const;
    /// Just before a save: a tick, then the running timer re-anchored at this moment.
    void checkpoint(kit::Date now, double uptime);

    // Rest, return and round commands -----------------------------------------------------------

    /// Ends the work part now (also from a pause of work) and starts the rest.
    void beginRest(std::string_view nextStep, kit::Date now, double uptime);
    /// A round's rest at most 90 s in, never postponed or extended before, not asleep.
    bool canPostponeRest(kit::Date now, double uptime) const;
    /// Turns a rest that has just begun into two more minutes of wrap-up (once per round).
    void postponeRest(kit::Date now, double uptime);
    /// From returning: closes the round as returned and starts the next one with the same intention.
    void returnToWork(kit::Date now, double uptime);
    /// From returning: closes the round as set aside and settles to idle.
    void setAside(kit::Date now, double uptime);
    /// From returning: another rest for the same round.
    void extendRest(double minutes, kit::Date now, double uptime);
    /// From idle or ended: a rest without a round, returning to where it began.
    void beginRecovery(double minutes, kit::Date now, double uptime);
    /// Ends a rest early; an early end is never counted as a completed rest.
    void emergencyEndRest(kit::Date now, double uptime);
    /// The user's own assessment of the current round's minimum.
    void markMinimumAchieved(bool achieved, kit::Date now);
    /// The user skipped the assessment of the current round.
    void skipRoundAssessment(kit::Date now);

    // Pauses, presence and clocks ---------------------------------------------------------------

    /// Pauses a running work, wrap-up or rest by hand (after a tick).
    void pause(kit::Date now, double uptime);
    /// Continues a paused round, whatever paused it, with the time it had left.
    void resume(kit::Date now, double uptime);
    /// The computer goes to sleep: work pauses; a rest keeps running on the wall clock.
    void handleSleep(kit::Date now, double uptime);
    /// The computer woke: the time asleep counts as rest, up to what the rest had left.
    void handleWake(kit::Date now, double uptime);
    /// The screen locked; work pauses once the lock has lasted `pauseAfter` seconds (negative: at
    /// once; not a number: `screenLockGrace`).
    void handleScreenLock(kit::Date now, double uptime, double pauseAfter);
    /// The screen unlocked; a round the lock paused stays paused and tells how long the user was away.
    void handleScreenUnlock(kit::Date now, double uptime);
    /// Once, right after the engine is built over a loaded record: a running phase becomes paused.
    void restoreAfterLaunch(kit::Date now, double uptime);

    // Reset and end of day --------------------------------------------------------------------

    /// Interrupts the round so the user can re-settle; nothing is credited while resetting.
    void beginReset(kit::Date now, double uptime);
    /// Leaves a reset: back to what it interrupted (`resume`), or the end of the day's rhythm.
    void finishReset(bool resume, kit::Date now, double uptime);
    /// Leaves a reset to change task: the round closes and the rhythm settles to idle.
    void leaveReset(kit::Date now, double uptime);
    /// Ends the day's rhythm from any phase.
    void end(kit::Date now, double uptime);

    // Tasks, reviews, life events and direction checks -----------------------------------------

    /// Appends a task; a title that is empty once trimmed adds nothing.
    void addTask(std::string_view title, std::optional<kit::Date> now);
    void removeTask(const kit::UUID& id);
    /// Completes or reopens the first task with `id`; completing it feeds the world once.
    void toggleTask(const kit::UUID& id, kit::Date now);
    /// The day's important task; an id of no task does nothing, none clears it.
    void setImportantTask(std::optional<kit::UUID> id);
    /// The step noted for after the rest, as written. In idle or ended, an edit to other words lets
    /// go of the step carried from the evening review; saving the step as it stood keeps it.
    void setNextStep(std::string_view text);
    /// Saves (or replaces) the review of its day and carries its first step for tomorrow.
    void saveEveningReview(EveningReview review);
    /// Records exercise, meditation or an important moment; an empty title takes the kind's label.
    void addLifeEvent(LifeEvent::Kind kind, std::string_view title, kit::Date now);
    /// Answers the open direction check; the next one comes 2700 s of credited work later.
    void respondToAlignment(AlignmentResponse response, kit::Date now, double uptime);
    /// The feedback condition the next round records; a change is noted on the running round.
    void setBiofeedbackCondition(BiofeedbackCondition condition);
    /// New work and rest lengths for the next round or rest; clamped, defaults when not numbers.
    void setDurations(double workMinutes, double restMinutes);
    void setSettings(SessionSettings settings);
    /// The world's state, stored whole.
    void setEcosystem(WorldEcosystemState ecosystem);

  private:
    // Shared steps of the cycle (SessionEngine.cpp).
    void accountElapsed(double uptime);
    void appendEvent(WorldEvent event);
    void beginWork(kit::Date now, double uptime, std::optional<kit::UUID> taskID, bool usesCarriedStep);
    void enterRest(kit::Date now, double uptime);
    void completeRest(kit::Date now, std::optional<kit::Date> endedAt, std::optional<double> returningSince);
    void closePreviousRound(kit::Date now, double uptime, bool returned);
    void settleIdle(kit::Date now);
    void finishStandaloneRest(kit::Date now);
    void clockChangePause(kit::Date now);
    bool applyScreenLockPause(double uptime);
    void clearPauseFields();
    SessionTimer newTimer(double duration, kit::Date now, double uptime) const;
    /// The record of the round `sessionID` names, begun `now` from the start sheet's fields.
    WorkSessionRecord newRoundRecord(std::optional<kit::UUID> taskID, kit::Date now) const;
    /// The current phase runs afresh for `seconds`: no pause is left over, the timer counts down from
    /// `now`, and elapsed time is accounted from `uptime`.
    void runTimer(double seconds, kit::Date now, double uptime);
    /// The timed phase stops for `cause`: it is kept to resume, with `remaining` seconds left, and the
    /// pause is dated `since`.
    void pausePhase(PauseCause cause, kit::Date since, std::optional<double> remaining);
    std::optional<std::size_t> activeRecordIndex() const;
    WorkSessionRecord* activeRecord();
    EffectivePhase effectivePhase() const;
    /// The phase a command acts on: the phase, or what a pause interrupted.
    std::optional<SessionPhase> commandPhase() const;
    kit::UUID newIdentifier();

    // Pauses and presence (SessionEngine+Pauses.cpp).
    void noteInterruption(RoundInterruption::Kind kind, kit::Date at);
    void ensureActiveRecord(kit::Date now);

    // The logical day and waiting rounds (SessionEngine+Day.cpp).
    void updateDay(kit::Date now);
    /// How an operation given a reading starts: false (nothing changes) when the reading is not finite,
    /// else the day is brought up to `now` first.
    bool beginOperation(kit::Date now, double uptime);
    /// How a command acting on the current phase starts: as beginOperation, and a waiting round left open
    /// past its day is closed first, so the command sees the phase that holds now.
    bool beginCommand(kit::Date now, double uptime);
    void closeStaleWaitingPhase(kit::Date now);
    std::optional<kit::Date> waitingPhaseStart() const;
    std::string roundDay(kit::Date waitingSince) const;
    bool isStale(const std::string& roundDay, kit::Date waitingSince, kit::Date now) const;
    void abandonWaitingRound(kit::Date at, kit::Date now);
    /// True when `now` may lie on a later logical day than the record's; false only when it
    /// certainly does not (a cheap test that spares the calendar on almost every tick).
    bool dayMayHaveRolled(kit::Date now) const;

    SessionSnapshot snapshot_;
    kit::Calendar calendar_;

    std::optional<double> accountingUptime_;
    std::optional<double> intentionUptime_;
    std::optional<double> returningUptime_;
    BiofeedbackCondition nextCondition_ = BiofeedbackCondition::unassigned;
    std::optional<kit::Date> intentionOpenedAt_;
    std::vector<RoundInterruption> intentionInterruptions_;
    std::optional<ScreenLock> screenLock_;
    bool screenLockPausedRound_ = false;

    // Identifier source: the system's entropy, or a SplitMix64 sequence when seeded.
    std::optional<std::uint64_t> identifierState_;

    // Where the current round sits in `workSessions`, remembered for the id and list length it was
    // found for, so the per-second path does not walk the history. Records are only ever
    // appended, and a closed record is never opened again, so the answer stays right until the
    // id or the length changes; a remembered position is still checked before it is used.
    struct ActiveRoundMemo {
        std::optional<kit::UUID> sessionID;
        std::size_t count = 0;
        std::optional<std::size_t> index;
        bool valid = false;
    };
    mutable ActiveRoundMemo activeMemo_;

    // The instant the day after the record's day begins, for the day key and day-start hour it was
    // computed from; none when the key is not in its canonical form.
    struct DayRollMemo {
        std::string dayKey;
        int dayStartHour = -1;
        std::optional<kit::Date> nextBoundary;
    };
    mutable DayRollMemo dayRollMemo_;
};

} // namespace tessavin
