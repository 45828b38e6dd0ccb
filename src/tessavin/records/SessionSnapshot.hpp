#pragma once

#include "tessavin/ecosystem/WorldEcosystemState.hpp"
#include "tessavin/records/AlignmentPrompt.hpp"
#include "tessavin/records/CarriedFirstStep.hpp"
#include "tessavin/records/DailyArchive.hpp"
#include "tessavin/records/DailyTask.hpp"
#include "tessavin/records/DayFacts.hpp"
#include "tessavin/records/EveningReview.hpp"
#include "tessavin/records/LifeArchiveReference.hpp"
#include "tessavin/records/LifeEvent.hpp"
#include "tessavin/records/MomentumSummary.hpp"
#include "tessavin/records/PauseCause.hpp"
#include "tessavin/records/ResetCheckpoint.hpp"
#include "tessavin/records/SessionPhase.hpp"
#include "tessavin/records/SessionSettings.hpp"
#include "tessavin/records/SessionTimer.hpp"
#include "tessavin/records/WeekFacts.hpp"
#include "tessavin/records/WorkSessionRecord.hpp"
#include "tessavin/records/WorldEvent.hpp"

#include "kit/foundation/Calendar.hpp"
#include "kit/foundation/Date.hpp"
#include "kit/foundation/Json.hpp"
#include "kit/foundation/Uuid.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessavin {

/// The user's record: the day's rhythm with its timer and pause state, the current intention, the
/// day's tasks, the settings, the day's world events and the sea, and what is held of earlier days.
/// A plain value; every calendar question takes the caller's calendar.
struct SessionSnapshot {
    static constexpr std::int64_t currentSchemaVersion = 3;

    std::int64_t schemaVersion = currentSchemaVersion;
    SessionPhase phase = SessionPhase::idle;
    std::optional<SessionPhase> previousPhase;
    std::string intention;
    std::string minimum;
    std::string firstAction;
    std::string nextStep;
    std::vector<DailyTask> tasks;
    SessionSettings settings;
    std::vector<WorldEvent> worldEvents;
    std::optional<WorldEcosystemState> ecosystem;
    std::vector<DailyArchive> archivedDays;
    std::string dayKey;
    std::optional<kit::UUID> sessionID;
    std::optional<kit::UUID> restID;
    /// Only `idle` or `ended`: the phase a rest started on its own returns to.
    std::optional<SessionPhase> standaloneRestOrigin;
    std::optional<double> cycleWorkMinutes;
    std::optional<SessionTimer> timer;
    std::optional<double> remainingWhenPaused;
    double phaseDuration = 0;
    std::optional<std::string> pauseReason;
    /// Read tolerantly: an unreadable value is none.
    std::optional<PauseCause> pauseCause;
    std::optional<ResetCheckpoint> resetCheckpoint;
    std::optional<kit::Date> sleepStarted;
    std::optional<kit::Date> phaseEnteredAt;
    kit::Date lastUpdated;
    std::vector<WorkSessionRecord> workSessions;
    std::vector<EveningReview> eveningReviews;
    std::vector<LifeEvent> lifeEvents;
    std::optional<kit::UUID> importantTaskID;
    std::optional<AlignmentPrompt> alignmentPrompt;
    std::optional<CarriedFirstStep> carriedFirstStep;
    std::vector<LifeArchiveReference> archiveReferences;

    /// An empty value (no day key); documents come from the other constructor or from reading.
    SessionSnapshot() = default;
    /// A fresh document: day key of `now` under the settings' day-start hour, `lastUpdated` = now.
    SessionSnapshot(kit::Date now, const kit::Calendar& calendar, SessionSettings settings = {});

    /// A copy of everything but the history: no rounds, evening reviews, life events, world events,
    /// archived task lists or day-file references. Copying the whole document would copy years of
    /// records that the caller is about to drop.
    SessionSnapshot withoutHistory() const;

    // Day keys --------------------------------------------------------------------------------

    /// The calendar date of `date`, no day-start shift.
    static std::string key(kit::Date date, const kit::Calendar& calendar);
    /// The logical day of `date` under this document's day-start hour.
    std::string dayKeyFor(kit::Date date, const kit::Calendar& calendar) const;
    /// The instant the logical day `key` begins; none when the key does not parse.
    std::optional<kit::Date> boundary(std::string_view key, const kit::Calendar& calendar) const;
    /// The logical day before `key`; none when the key does not parse.
    std::optional<std::string> dayKeyBefore(std::string_view key, const kit::Calendar& calendar) const;

    // Questions about the document --------------------------------------------------------------

    int completedTasks() const;
    int taskCount() const;
    /// Important tasks weigh 4, others 1; completed weight over total weight; 0 without tasks.
    double dailyProgress() const;
    /// How many sea events the document holds.
    int totalWorldEvents() const;
    /// The timer's deadline; none without a timer.
    std::optional<kit::Date> countdownDeadline() const;
    bool isStandaloneRest() const;
    /// The step that continues `text` when it is the current intention; "" otherwise.
    std::string continuationStep(const std::string& text) const;
    /// On how many logical days `task` has been carried (0 when unknown).
    int carriedDays(const DailyTask& task, const kit::Calendar& calendar) const;
    /// The carried first step that still waits to be taken up.
    std::optional<CarriedFirstStep> pendingCarriedStep() const;

    /// The current round: the last open record whose id is `sessionID`.
    const WorkSessionRecord* activeWorkSession() const;
    /// Its position in `workSessions`, for changing it in place.
    std::optional<std::size_t> activeWorkSessionIndex() const;

    // Day facts and momentum --------------------------------------------------------------------

    /// The logical day a world event counts for: its own day key, else its round's, else its date's.
    std::string dayKeyOf(const WorldEvent& event, const kit::Calendar& calendar) const;
    /// Rests completed on day `key`, one per round.
    int fullRests(std::string_view key, const kit::Calendar& calendar) const;
    DayFacts dayFacts(std::string_view key, const kit::Calendar& calendar) const;
    /// The calendar week that holds the current logical day, up to that day.
    WeekFacts weekFacts(const kit::Calendar& calendar) const;
    /// The fourteen days ending on the later of today and the record's day.
    MomentumSummary momentum(kit::Date now, const kit::Calendar& calendar) const;

    friend bool operator==(const SessionSnapshot&, const SessionSnapshot&) = default;
};

} // namespace tessavin

/// The document's JSON object. Reading is strict (the failing key is named) except for the
/// lenient keys: `pauseCause`, the four history lists and `settings.dayStartHour`.
template <> struct kit::JsonCoding<tessavin::SessionSnapshot> {
    static Json encode(const tessavin::SessionSnapshot& value);
    static tessavin::SessionSnapshot decode(const Json& value, const std::string& path);
};
