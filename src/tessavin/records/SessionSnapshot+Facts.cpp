/*
 * Answers questions about the snapshot's history by logical day: rests, day and week facts, and
 * momentum. A temporary index groups the lists by day key, and the snapshot's methods build one
 * for each call and look their days up in it. Week and momentum walk calendar dates and turn them
 * into keys, while the index files events under logical days. Nothing is cached between calls, so
 * a changed snapshot needs no invalidation.
 */
#include "tessavin/records/SessionSnapshot.hpp"

#include "tessavin/records/DayKeys.hpp"

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace tessavin {
namespace {

/// The history grouped by logical day, built in one pass over each list so that questions about
/// many days (a week, the momentum window) stay linear in the size of the history.
class HistoryIndex {
  public:
    // The rounds must be indexed before the world events, because dayOf looks up a round's day in
    // roundDay_. The index keeps pointers into the snapshot, so the snapshot must outlive it and
    // its lists must not change meanwhile.
    HistoryIndex(const SessionSnapshot& snapshot, const kit::Calendar& calendar) : snapshot_(snapshot)
    {
        for (const WorkSessionRecord& round : snapshot.workSessions) {
            roundDay_.insert_or_assign(round.id, &round.dayKey); // the latest round with an id wins
            rounds_[round.dayKey].push_back(&round);
        }
        std::set<std::pair<std::string, kit::UUID>> countedRounds;
        for (const WorldEvent& event : snapshot.worldEvents) {
            if (event.kind != WorldEvent::Kind::restCompleted)
                continue;
            std::string day = dayOf(event, calendar);
            // A round's second completed rest on the same day is skipped, but the same round can
            // count again on another day. Rests without a session id are not deduplicated: two of
            // them count as two.
            if (event.sessionID && !countedRounds.emplace(day, *event.sessionID).second)
                continue;
            ++rests_[std::move(day)];
        }
        for (const EveningReview& review : snapshot.eveningReviews)
            reviewDays_.insert(review.dayKey);
        // The kind's numeric value is the array index, so it must stay within 0 to 2. A new day's
        // counters start at zero.
        for (const LifeEvent& event : snapshot.lifeEvents)
            ++lifeEvents_[event.dayKey][static_cast<std::size_t>(event.kind)];
        for (const DailyArchive& archive : snapshot.archivedDays)
            archivedTasks_.emplace(archive.dayKey, &archive.tasks); // the first entry of a day wins
    }

    // Must give the same answer as SessionSnapshot::dayKeyOf, which scans the rounds instead of
    // using the map. An id that matches no round falls through to the event's date.
    std::string dayOf(const WorldEvent& event, const kit::Calendar& calendar) const
    {
        if (event.dayKey)
            return *event.dayKey;
        if (event.sessionID) {
            const auto found = roundDay_.find(*event.sessionID);
            if (found != roundDay_.end())
                return *found->second;
        }
        return dayKeys::logicalKey(event.date, calendar, snapshot_.settings.dayStartHour());
    }

    int fullRests(const std::string& key) const
    {
        const auto found = rests_.find(key);
        return found == rests_.end() ? 0 : found->second;
    }

    // Returns a reference, so the empty case needs a static list that outlives the call.
    const std::vector<const WorkSessionRecord*>& rounds(const std::string& key) const
    {
        static const std::vector<const WorkSessionRecord*> none;
        const auto found = rounds_.find(key);
        return found == rounds_.end() ? none : found->second;
    }

    bool hasReview(const std::string& key) const { return reviewDays_.contains(key); }

    int lifeEvents(const std::string& key, LifeEvent::Kind kind) const
    {
        const auto found = lifeEvents_.find(key);
        return found == lifeEvents_.end() ? 0 : found->second[static_cast<std::size_t>(kind)];
    }

    /// The day's task list: the current list for the record's day, else the first archived list.
    const std::vector<DailyTask>* tasks(const std::string& key) const
    {
        // The current day is answered from the live list even if an archive holds the same key, so
        // its tasks are not counted from both.
        if (key == snapshot_.dayKey)
            return &snapshot_.tasks;
        const auto found = archivedTasks_.find(key);
        return found == archivedTasks_.end() ? nullptr : found->second;
    }

    DayFacts dayFacts(const std::string& key) const
    {
        DayFacts facts;
        // Seconds are added for unfinished rounds too, so a day can show focused time with zero
        // completed rounds.
        for (const WorkSessionRecord* round : rounds(key)) {
            if (round->isCompletedRound())
                ++facts.rounds;
            if (round->workSeconds > 0) // negative and not-a-number seconds add nothing
                facts.focusedSeconds += round->workSeconds;
        }
        facts.fullRests = fullRests(key);
        facts.hasReview = hasReview(key);
        return facts;
    }

  private:
    // This reference and the pointers below borrow from the snapshot; the index owns just its keys
    // and counts.
    const SessionSnapshot& snapshot_;
    std::unordered_map<kit::UUID, const std::string*> roundDay_;
    std::unordered_map<std::string, std::vector<const WorkSessionRecord*>> rounds_;
    std::unordered_map<std::string, int> rests_;
    std::unordered_set<std::string> reviewDays_;
    std::unordered_map<std::string, std::array<int, 3>> lifeEvents_;
    std::unordered_map<std::string, const std::vector<DailyTask>*> archivedTasks_;
};

// Scores one day between 0 and 1 and records the counts behind the score. Work linked to an
// important task is credited as an important outcome and kept out of the plain round score, so the
// same effort is not paid twice.
MomentumDay momentumDay(const HistoryIndex& index, const std::string& key)
{
    MomentumDay day;
    day.dayKey = key;

    std::set<kit::UUID> countedRounds; // completed or minimum achieved
    std::set<kit::UUID> linkedRounds;  // minimum achieved and linked to an important task
    std::set<kit::UUID> linkedTasks;
    int linkedCount = 0;
    for (const WorkSessionRecord* round : index.rounds(key)) {
        const bool completed = round->isCompletedRound();
        const bool minimum = round->minimumAchieved == true;
        if (completed) {
            ++day.rounds;
            if (minimum)
                ++day.selfReportedDone;
        }
        if (completed || minimum)
            countedRounds.insert(round->id);
        if (minimum && round->importantTaskID) {
            // Counts records, while the sets hold distinct ids: two linked records with one id
            // give two outcomes but one entry in linkedRounds.
            ++linkedCount;
            linkedRounds.insert(round->id);
            linkedTasks.insert(*round->importantTaskID);
        }
    }
    // Distinct rounds left after the linked ones are taken out. This feeds the score and differs
    // from day.rounds, which counts completed records, linked or not.
    const int roundCount =
        static_cast<int>(std::count_if(countedRounds.begin(), countedRounds.end(),
                                       [&](const kit::UUID& id) { return !linkedRounds.contains(id); }));

    int importantDone = 0;
    if (const std::vector<DailyTask>* tasks = index.tasks(key)) {
        for (const DailyTask& task : *tasks) {
            if (!task.isComplete)
                continue;
            // An important task already credited through a linked round is passed over; otherwise
            // it would count twice.
            if (!task.isImportant)
                ++day.smallTasks;
            else if (!linkedTasks.contains(task.id))
                ++importantDone;
        }
    }
    day.importantOutcomes = linkedCount + importantDone;
    day.rests = index.fullRests(key);
    day.exercise = index.lifeEvents(key, LifeEvent::Kind::exercise);
    day.meditation = index.lifeEvents(key, LifeEvent::Kind::meditation);
    day.milestones = index.lifeEvents(key, LifeEvent::Kind::milestone);

    // The caps make variety matter more than volume: one important outcome earns the full 6, one
    // plain round the full 3, eight small tasks the full 2 and four rests the full 1.
    double raw = std::min(6.0 * day.importantOutcomes, 6.0) + std::min(3.0 * roundCount, 3.0) +
                 std::min(day.smallTasks / 4.0, 2.0) + std::min(day.rests / 4.0, 1.0);
    if (day.exercise > 0)
        raw += 2;
    if (day.meditation > 0)
        raw += 1.5;
    if (day.milestones > 0)
        raw += 2;
    // A raw score of 8 reaches the ceiling. One linked round with four small tasks gives 6 + 0 + 1
    // = 7, so 0.875; adding one plain round gives 10, which is cut to 1.
    day.activity = std::min(raw * 0.125, 1.0);
    return day;
}

} // namespace

std::string SessionSnapshot::dayKeyOf(const WorldEvent& event, const kit::Calendar& calendar) const
{
    if (event.dayKey)
        return *event.dayKey;
    if (event.sessionID) {
        // Searched from the back so that the latest round with the id wins, as in the index.
        for (auto round = workSessions.rbegin(); round != workSessions.rend(); ++round)
            if (round->id == *event.sessionID)
                return round->dayKey;
    }
    return dayKeyFor(event.date, calendar);
}

int SessionSnapshot::fullRests(std::string_view key, const kit::Calendar& calendar) const
{
    // Builds the whole index for one key. Code that asks about several days should share one
    // index, as weekFacts does.
    return HistoryIndex(*this, calendar).fullRests(std::string(key));
}

DayFacts SessionSnapshot::dayFacts(std::string_view key, const kit::Calendar& calendar) const
{
    return HistoryIndex(*this, calendar).dayFacts(std::string(key));
}

WeekFacts SessionSnapshot::weekFacts(const kit::Calendar& calendar) const
{
    WeekFacts week;
    // An unparsable day key returns empty facts before the index is built.
    const std::optional<kit::Date> today = boundary(dayKey, calendar);
    if (!today)
        return week;
    const HistoryIndex index(*this, calendar);
    const kit::Date weekStart = calendar.startOfWeek(*today);
    const kit::Date weekEnd = calendar.addingDays(7, weekStart);
    for (kit::Date day = weekStart; day < weekEnd; day = calendar.addingDays(1, day)) {
        const std::string key = SessionSnapshot::key(day, calendar);
        // Keys are compared as text, which relies on their text order being date order. Days after
        // the record's day are left out.
        if (key > dayKey)
            break;
        const DayFacts facts = index.dayFacts(key);
        week.rounds += facts.rounds;
        if (facts.rounds > 0)
            ++week.daysWithRounds;
        week.focusedSeconds += facts.focusedSeconds;
        week.fullRests += facts.fullRests;
        if (facts.hasReview)
            ++week.eveningReviews;
    }
    return week;
}

MomentumSummary SessionSnapshot::momentum(kit::Date now, const kit::Calendar& calendar) const
{
    const HistoryIndex index(*this, calendar);
    // Today is the calendar day of the logical day that holds `now`.
    kit::Date anchor = calendar.startOfDay(settings.dayStart(now, calendar));
    // A record day ahead of today moves the window forward so that its work is included; a key
    // that does not parse leaves today as the anchor.
    if (const std::optional<kit::Date> recordDay = boundary(dayKey, calendar))
        anchor = std::max(anchor, calendar.startOfDay(*recordDay));

    MomentumSummary summary;
    double weighted = 0;
    double weights = 0;
    // Runs from the oldest day to the anchor, so summary.days ends with the most recent one.
    for (int offset = MomentumSummary::windowDays - 1; offset >= 0; --offset) {
        const kit::Date date = calendar.addingDays(-offset, anchor);
        MomentumDay day = momentumDay(index, SessionSnapshot::key(date, calendar));
        // The weight halves every five days: 1 for the anchor day, 0.5 five days back, 0.25 ten
        // days back.
        const double weight = std::pow(2.0, -offset / 5.0);
        weighted += weight * day.activity;
        weights += weight;
        if (day.activity > 0)
            ++summary.activeDays;
        summary.days.push_back(std::move(day));
    }
    // Dividing by the sum of weights makes this a weighted mean, so it stays within 0 to 1 like
    // the daily scores.
    summary.currentActivity = weights > 0 ? weighted / weights : 0;
    return summary;
}

} // namespace tessavin
