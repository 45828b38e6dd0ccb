/*
 * Holds the snapshot's basic operations: starting a fresh document, copying it without its
 * history, working with day keys, and answering questions about tasks, steps, carried work and the
 * active round. Day-key methods pass the document's own day-start hour to the shared day-key
 * functions, so changing the settings changes how dates map to days. The questions are computed
 * from the fields on each call and change nothing.
 */
#include "tessavin/records/SessionSnapshot.hpp"

#include "tessavin/records/DayKeys.hpp"

#include "kit/foundation/Text.hpp"

#include <algorithm>

namespace tessavin {

namespace {

// The document's size when `withoutHistory` was last brought up to date with its fields.
constexpr std::size_t expectedSnapshotSize = 1536;

} // namespace

// Inside the initialisers, settings means the parameter, so the day key does not depend on the
// member having been set first.
SessionSnapshot::SessionSnapshot(kit::Date now, const kit::Calendar& calendar, SessionSettings settings)
    : settings(settings), dayKey(dayKeys::logicalKey(now, calendar, settings.dayStartHour())),
      lastUpdated(now)
{
}

SessionSnapshot SessionSnapshot::withoutHistory() const
{
    // Every field but the history lists, in declaration order. A field added to the document must be
    // added here too; the size check below fails the build until it is.
    static_assert(sizeof(SessionSnapshot) == expectedSnapshotSize,
                  "SessionSnapshot changed: copy the new field in withoutHistory()");
    // Starts with empty lists, so the history fields are dropped simply by not being assigned
    // below.
    SessionSnapshot copy;
    copy.schemaVersion = schemaVersion;
    copy.phase = phase;
    copy.previousPhase = previousPhase;
    copy.intention = intention;
    copy.minimum = minimum;
    copy.firstAction = firstAction;
    copy.nextStep = nextStep;
    copy.tasks = tasks;
    copy.settings = settings;
    copy.ecosystem = ecosystem;
    copy.dayKey = dayKey;
    copy.sessionID = sessionID;
    copy.restID = restID;
    copy.standaloneRestOrigin = standaloneRestOrigin;
    copy.cycleWorkMinutes = cycleWorkMinutes;
    copy.timer = timer;
    copy.remainingWhenPaused = remainingWhenPaused;
    copy.phaseDuration = phaseDuration;
    copy.pauseReason = pauseReason;
    copy.pauseCause = pauseCause;
    copy.resetCheckpoint = resetCheckpoint;
    copy.sleepStarted = sleepStarted;
    copy.phaseEnteredAt = phaseEnteredAt;
    copy.lastUpdated = lastUpdated;
    copy.importantTaskID = importantTaskID;
    copy.alignmentPrompt = alignmentPrompt;
    copy.carriedFirstStep = carriedFirstStep;
    return copy;
}

// Static because it needs no settings; dayKeyFor is the one that applies the day-start hour, and
// the two can differ for times before that hour.
std::string SessionSnapshot::key(kit::Date date, const kit::Calendar& calendar)
{
    return dayKeys::calendarKey(date, calendar);
}

std::string SessionSnapshot::dayKeyFor(kit::Date date, const kit::Calendar& calendar) const
{
    return dayKeys::logicalKey(date, calendar, settings.dayStartHour());
}

std::optional<kit::Date> SessionSnapshot::boundary(std::string_view key, const kit::Calendar& calendar) const
{
    return dayKeys::boundary(key, calendar, settings.dayStartHour());
}

std::optional<std::string> SessionSnapshot::dayKeyBefore(std::string_view key,
                                                         const kit::Calendar& calendar) const
{
    return dayKeys::keyBefore(key, calendar, settings.dayStartHour());
}

int SessionSnapshot::completedTasks() const
{
    return static_cast<int>(
        std::count_if(tasks.begin(), tasks.end(), [](const DailyTask& task) { return task.isComplete; }));
}

int SessionSnapshot::taskCount() const
{
    return static_cast<int>(tasks.size());
}

// One finished important task beside two open small ones gives 4 / 6, about 0.67, where a plain
// count would give a third.
double SessionSnapshot::dailyProgress() const
{
    double done = 0;
    double total = 0;
    for (const DailyTask& task : tasks) {
        const double weight = task.isImportant ? 4 : 1;
        total += weight;
        if (task.isComplete)
            done += weight;
    }
    return total > 0 ? done / total : 0;
}

int SessionSnapshot::totalWorldEvents() const
{
    return static_cast<int>(worldEvents.size());
}

std::optional<kit::Date> SessionSnapshot::countdownDeadline() const
{
    if (!timer)
        return std::nullopt;
    return timer->deadline();
}

bool SessionSnapshot::isStandaloneRest() const
{
    // An empty optional equals neither phase, so the answer is false when there is no origin.
    return standaloneRestOrigin == SessionPhase::idle || standaloneRestOrigin == SessionPhase::ended;
}

std::string SessionSnapshot::continuationStep(const std::string& text) const
{
    const std::string asked = kit::trimmed(text);
    // Blank text is turned away first; otherwise it would match a blank intention and return that
    // document's step.
    if (asked.empty() || asked != kit::trimmed(intention))
        return {};
    std::string step = kit::trimmed(nextStep);
    if (!step.empty())
        return step;
    // Used when the next step is blank, so the result can still be empty for a matching intention.
    return kit::trimmed(firstAction);
}

// Takes the earlier of the first archived day holding the task and its creation day, then counts
// days to the record's day. A task created three days before and never archived gives 3.
int SessionSnapshot::carriedDays(const DailyTask& task, const kit::Calendar& calendar) const
{
    std::optional<std::string> earliest;
    for (const DailyArchive& archive : archivedDays) {
        const bool holds = std::any_of(archive.tasks.begin(), archive.tasks.end(),
                                       [&](const DailyTask& archived) { return archived.id == task.id; });
        if (holds) {
            // Stops at the first match, so the archives are taken to run from oldest to newest.
            earliest = archive.dayKey;
            break;
        }
    }
    if (task.createdAt) {
        std::string created = dayKeyFor(*task.createdAt, calendar);
        if (!earliest || created < *earliest)
            earliest = std::move(created);
    }
    // Covers a task with no known origin and one from the current day or later. Like the
    // comparison above, it relies on day keys sorting by date as text.
    if (!earliest || *earliest >= dayKey)
        return 0;
    const std::optional<kit::Date> from = boundary(*earliest, calendar);
    const std::optional<kit::Date> to = boundary(dayKey, calendar);
    if (!from || !to)
        return 0;
    return std::max(0, calendar.daysBetween(*from, *to));
}

std::optional<CarriedFirstStep> SessionSnapshot::pendingCarriedStep() const
{
    // A step stored today is not pending yet; it has to come from an earlier day.
    if (!carriedFirstStep || carriedFirstStep->dayKey >= dayKey)
        return std::nullopt;
    // Editing the next step ends the wait, since the texts no longer match. The carried text is
    // compared untrimmed, so stray spaces around it would prevent a match.
    if (!carriedFirstStep->text.empty() && carriedFirstStep->text == kit::trimmed(nextStep))
        return carriedFirstStep;
    return std::nullopt;
}

std::optional<std::size_t> SessionSnapshot::activeWorkSessionIndex() const
{
    if (!sessionID)
        return std::nullopt;
    // Walks backwards, testing before the decrement because the index is unsigned; an empty list
    // ends at once. A closed record with the right id is skipped and the search goes on.
    for (std::size_t i = workSessions.size(); i-- > 0;) {
        const WorkSessionRecord& record = workSessions[i];
        if (record.id == *sessionID && !record.closedAt)
            return i;
    }
    return std::nullopt;
}

const WorkSessionRecord* SessionSnapshot::activeWorkSession() const
{
    const std::optional<std::size_t> index = activeWorkSessionIndex();
    // Points into workSessions, so it must not be kept across a change that can move or remove
    // records.
    return index ? &workSessions[*index] : nullptr;
}

} // namespace tessavin
