#include "kit/foundation/Text.hpp"
#include "tessavin/suggestions/StartSuggestions.hpp"

#include <string_view>
#include <unordered_map>

namespace tessavin::StartSuggestions {
namespace {

constexpr double historySpan = 30 * 86400.0; // rounds older than this are not history
constexpr double recentSpan = 3 * 86400.0;   // continuations and unfinished rounds must be this recent

/// A date at most `span` seconds before now (a later date also qualifies).
bool within(kit::Date date, kit::Date now, double span)
{
    return now.timeIntervalSince(date) <= span;
}

void takeCarriedStep(StartSuggestionContext& x, const SessionSnapshot& d, const kit::Calendar& calendar,
                     const std::optional<std::string>& argument)
{
    const std::optional<CarriedFirstStep> pending = d.pendingCarriedStep();
    const auto fromLastNight = [&] {
        const std::optional<std::string> yesterday = d.dayKeyBefore(x.dayKey, calendar);
        return yesterday && *yesterday == pending->dayKey;
    };
    if (argument) {
        std::string given = kit::trimmed(*argument);
        if (!given.empty()) {
            x.carriedStep = std::move(given);
            x.carriedFromLastNight = !pending || fromLastNight();
            return;
        }
    }
    if (pending) {
        x.carriedStep = pending->text;
        x.carriedFromLastNight = fromLastNight();
    }
}

void takeContinuation(StartSuggestionContext& x, const SessionSnapshot& d)
{
    std::string intention = kit::trimmed(d.intention);
    if (intention.empty())
        return;
    // Exact, untrimmed match: the round that was started with the intention as it now stands.
    for (auto round = d.workSessions.rbegin(); round != d.workSessions.rend(); ++round) {
        if (round->intention != d.intention)
            continue;
        if (!within(round->startedAt, x.now, recentSpan))
            return;
        StartSuggestionContext::Continuation k;
        k.step = d.continuationStep(intention);
        k.intention = std::move(intention);
        k.finished = round->isCompletedRound() || !round->closedAt;
        k.taskID = round->importantTaskID;
        x.continuation = std::move(k);
        return;
    }
}

void takeUnfinished(StartSuggestionContext& x)
{
    const std::vector<WorkSessionRecord>& history = x.history;
    for (std::size_t i = history.size(); i-- > 0;) {
        const WorkSessionRecord& r = history[i];
        if (!r.closedAt || r.isCompletedRound())
            continue;
        // Only the latest round left unfinished is considered; an older one is never tried instead.
        if (!within(r.startedAt, x.now, recentSpan))
            return;
        const std::string key = groupKey(r.intention);
        for (std::size_t j = i + 1; j < history.size(); ++j) {
            if (history[j].isCompletedRound() && groupKey(history[j].intention) == key)
                return;
        }
        x.unfinished = r;
        return;
    }
}

void takeTasks(StartSuggestionContext& x, const SessionSnapshot& d)
{
    for (const DailyTask& task : d.tasks) {
        if (!task.isComplete && !kit::trimmed(task.title).empty())
            x.openTasks.push_back(task);
    }
    const DailyTask* starred = nullptr;
    if (d.importantTaskID) {
        for (const DailyTask& task : x.openTasks) {
            if (task.id == *d.importantTaskID) {
                starred = &task;
                break;
            }
        }
    }
    if (!starred) {
        for (const DailyTask& task : x.openTasks) {
            if (task.isImportant) {
                starred = &task;
                break;
            }
        }
    }
    if (starred)
        x.starredTask = *starred;
}

void takeLastBodyCare(StartSuggestionContext& x, const SessionSnapshot& d)
{
    std::optional<kit::Date> latest;
    // Newest rounds first, and a round's text is examined only when its moment would be a new
    // latest: over years of rounds, only a handful are matched against the catalogue. A record
    // without any care for the body is read to its first round, so each distinct intention is
    // matched once and its answer reused for the rounds that repeat it.
    std::unordered_map<std::string_view, bool> bodyTexts;
    for (auto round = d.workSessions.rbegin(); round != d.workSessions.rend(); ++round) {
        if (round->startedAt > x.now)
            continue;
        const kit::Date moment = round->completedAt.value_or(round->startedAt);
        if (latest && !(moment > *latest))
            continue;
        const auto [known, added] = bodyTexts.try_emplace(round->intention, false);
        if (added)
            known->second = isBody(round->intention);
        if (known->second)
            latest = moment;
    }
    for (const LifeEvent& event : d.lifeEvents) {
        if (event.kind == LifeEvent::Kind::exercise && event.date <= x.now &&
            (!latest || event.date > *latest))
            latest = event.date;
    }
    x.lastBodyAt = latest;
}

} // namespace

StartSuggestionContext context(const SessionSnapshot& snapshot, double minutes, kit::Date now,
                               const kit::Calendar& calendar, const std::optional<std::string>& carriedStep)
{
    const SessionSnapshot& d = snapshot;
    StartSuggestionContext x;
    x.minutes = minutes;
    x.now = now;
    // The logical day, on the record's own definition, so that "yesterday" below agrees with it.
    x.dayKey = d.dayKeyFor(now, calendar);
    const kit::DateComponents local = calendar.components(now);
    x.moment = startMomentOf(local.hour);
    x.isWeekend = local.weekday == 1 || local.weekday == 7;

    takeCarriedStep(x, d, calendar, carriedStep);
    for (const WorkSessionRecord& round : d.workSessions) {
        if (round.startedAt <= now && within(round.startedAt, now, historySpan))
            x.history.push_back(round);
    }
    takeContinuation(x, d);
    takeUnfinished(x);
    takeTasks(x, d);
    takeLastBodyCare(x, d);
    return x;
}

} // namespace tessavin::StartSuggestions
