#include "tessavin/engine/SessionEngine.hpp"
#include "tessavin/engine/SessionEngineHelpers.hpp"

#include "tessavin/records/DayKeys.hpp"

#include <algorithm>

// The logical day, its roll-over, and rounds left waiting across a day boundary.

namespace tessavin {

using namespace SessionEngineHelpers;

bool SessionEngine::dayMayHaveRolled(kit::Date now) const
{
    const SessionSnapshot& s = snapshot_;
    const int hour = s.settings.dayStartHour();
    DayRollMemo& memo = dayRollMemo_;
    if (memo.dayKey != s.dayKey || memo.dayStartHour != hour) {
        memo = DayRollMemo{s.dayKey, hour, std::nullopt};
        // Only a key in its canonical form orders like its date; for any other text the plain
        // text comparison decides, so there is no shortcut.
        const auto date = dayKeys::parse(s.dayKey);
        if (date && dayKeys::format(*date) == s.dayKey) {
            // Noon of the next calendar date: always a moment that exists, whatever the zone.
            const kit::DateComponents noon{date->year, date->month, date->day + 1, 12, 0, 0, 0};
            const std::string nextKey = dayKeys::calendarKey(calendar_.date(noon), calendar_);
            if (nextKey > s.dayKey) {
                memo.nextBoundary = dayKeys::boundary(nextKey, calendar_, hour);
            }
        }
    }
    return !memo.nextBoundary || !(now < *memo.nextBoundary);
}

bool SessionEngine::beginOperation(kit::Date now, double uptime)
{
    if (!finite(now, uptime)) {
        return false;
    }
    updateDay(now);
    return true;
}

bool SessionEngine::beginCommand(kit::Date now, double uptime)
{
    if (!beginOperation(now, uptime)) {
        return false;
    }
    closeStaleWaitingPhase(now);
    return true;
}

void SessionEngine::updateDay(kit::Date now)
{
    if (!dayMayHaveRolled(now)) {
        return;
    }
    SessionSnapshot& s = snapshot_;
    std::string key = dayKeys::logicalKey(now, calendar_, s.settings.dayStartHour());
    // The day only moves forward: a clock set back keeps the current day.
    if (!(key > s.dayKey)) {
        return;
    }
    s.archivedDays.push_back(DailyArchive{s.dayKey, s.tasks});
    std::erase_if(s.tasks, [](const DailyTask& task) { return task.isComplete; });

    // An open start sheet starts afresh on the new day.
    intentionUptime_.reset();
    intentionOpenedAt_.reset();
    intentionInterruptions_.clear();

    if (s.importantTaskID && std::none_of(s.tasks.begin(), s.tasks.end(), [&](const DailyTask& task) {
            return task.id == *s.importantTaskID;
        })) {
        s.importantTaskID.reset();
    }
    s.dayKey = std::move(key);
    if (s.phase == SessionPhase::ended) {
        s.phase = SessionPhase::idle;
    }
    if (s.standaloneRestOrigin == SessionPhase::ended) {
        s.standaloneRestOrigin = SessionPhase::idle;
    }
    // A waiting round whose start cannot be told is not carried into the new day.
    if (isWaiting(s.phase) && !waitingPhaseStart()) {
        abandonWaitingRound(s.lastUpdated, now);
    }
}

std::optional<kit::Date> SessionEngine::waitingPhaseStart() const
{
    const SessionSnapshot& s = snapshot_;
    if (s.phaseEnteredAt) {
        return s.phaseEnteredAt;
    }
    if (s.phase == SessionPhase::returning) {
        if (const auto index = activeRecordIndex()) {
            const WorkSessionRecord& round = s.workSessions[*index];
            return round.restEndedAt ? round.restEndedAt : round.endedAt;
        }
    }
    return std::nullopt;
}

std::string SessionEngine::roundDay(kit::Date waitingSince) const
{
    const SessionSnapshot& s = snapshot_;
    std::string key = dayKeys::logicalKey(waitingSince, calendar_, s.settings.dayStartHour());
    if (const auto index = activeRecordIndex()) {
        const std::string& roundKey = s.workSessions[*index].dayKey;
        if (roundKey < key) {
            return roundKey;
        }
    }
    return key;
}

bool SessionEngine::isStale(const std::string& roundDay, kit::Date waitingSince, kit::Date now) const
{
    const SessionSnapshot& s = snapshot_;
    if (!(roundDay < s.dayKey)) {
        return false;
    }
    const int hour = s.settings.dayStartHour();
    const auto boundary = dayKeys::boundary(s.dayKey, calendar_, hour);
    if (!boundary) {
        return false;
    }
    if (const auto dayBefore = dayKeys::keyBefore(s.dayKey, calendar_, hour);
        dayBefore && roundDay < *dayBefore) {
        return true;
    }
    return !(now < later(waitingSince, *boundary).addingTimeInterval(staleWaitingGrace));
}

void SessionEngine::closeStaleWaitingPhase(kit::Date now)
{
    if (!isWaiting(snapshot_.phase)) {
        return;
    }
    const auto since = waitingPhaseStart();
    if (!since) {
        return;
    }
    if (isStale(roundDay(*since), *since, now)) {
        abandonWaitingRound(earlier(now, *since), now);
    }
}

void SessionEngine::abandonWaitingRound(kit::Date at, kit::Date now)
{
    if (WorkSessionRecord* round = activeRecord()) {
        // Never dated before the round's own dates, even when the clock was set back since.
        if (!round->endedAt) {
            round->endedAt = round->notBeforeRecorded(at);
        }
        const EffectivePhase phase = effectivePhase();
        if (phase.phase == SessionPhase::resting ||
            (phase.phase == SessionPhase::paused && phase.previous == SessionPhase::resting)) {
            if (!round->restEndedAt) {
                round->restEndedAt = round->notBeforeRecorded(at);
            }
        }
        round->closedAt = round->notBeforeRecorded(at);
        round->endReason = WorkSessionRecord::endReasonDayRollover;
    }
    settleIdle(now);
}

} // namespace tessavin
