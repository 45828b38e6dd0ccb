/*
 * Builds the ranked answer in two stages that share one record of what has been used. The user's
 * history becomes candidates in a fixed order of priority, and those that pass the duplicate and
 * body-care checks are taken while more than one place is free. Catalogue seeds that fit the
 * minutes and the moment of the day are then scored, sorted and used to fill the remaining places.
 * A text or a care for the body taken from history therefore rules out matching seeds later. The
 * helpers receive a round length that rank has already made finite and at least 1.
 */
#include "kit/foundation/Text.hpp"
#include "kit/foundation/Numeric.hpp"
#include "tessavin/suggestions/StartSuggestions.hpp"

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>

namespace tessavin::StartSuggestions {
namespace {

using Source = StartSuggestion::Source;
using Reason = StartSuggestion::Reason;
using Kind = StartSuggestion::Reason::Kind;

constexpr const char* returnSymbol = "arrow.uturn.forward";

/// The catalogue seed that `text` names, if any.
const StartSeed* seedOf(std::string_view text)
{
    const std::optional<std::string> id = seedID(text);
    return id ? seed(*id) : nullptr;
}

/// One group of the often-finished search.
struct Group {
    int finished = 0;
    // Completed rounds plus those closed without completion; a round still in progress is not
    // counted.
    int attempts = 0;
    const WorkSessionRecord* latest = nullptr; ///< the latest-started round of the group
    std::vector<double> seconds;               ///< work seconds of each completed round
};

// Groups the history by groupKey, drops groups that are rarely finished or do not fit m minutes,
// and returns at most the two best. The result does not depend on the order of the hash map,
// because the sort below ends on the unique key.
std::vector<StartSuggestion> oftenFinished(const StartSuggestionContext& x, double m)
{
    std::unordered_map<std::string, Group> groups;
    for (const WorkSessionRecord& round : x.history) {
        const bool completed = round.isCompletedRound();
        if (!round.closedAt && !completed)
            continue; // still in progress
        // Blank intentions would otherwise all share one key and could come back as a suggestion
        // without text.
        if (kit::trimmed(round.intention).empty())
            continue;
        Group& group = groups[groupKey(round.intention)];
        if (!group.latest)
            group.latest = &round;
        ++group.attempts;
        if (completed) {
            ++group.finished;
            group.seconds.push_back(round.workSeconds);
        }
        // On equal start times the round later in the history wins, so its wording is the one
        // shown.
        if (round.startedAt >= group.latest->startedAt)
            group.latest = &round;
    }

    // These pointers refer to entries of groups, so the map must not change or go away while kept
    // is in use.
    std::vector<std::pair<const std::string*, const Group*>> kept;
    for (const auto& [key, group] : groups) {
        // At least two finished rounds, and at least half of the attempts finished: 2 of 4 stays,
        // 2 of 5 is dropped.
        if (group.finished < 2 || group.attempts > 2 * group.finished)
            continue;
        // The 5 is the length of "seed:". A group that names a seed is judged by the seed's own
        // range of minutes, not by how long its rounds took.
        const StartSeed* named = key.starts_with("seed:") ? seed(std::string_view(key).substr(5)) : nullptr;
        if (named) {
            if (!named->minutes.contains(m))
                continue;
        } else {
            // The median is never taken of an empty list, since two finished rounds are required
            // above. For m = 20 it must lie between 5 and 31 minutes; the added minute gives very
            // short rounds some slack.
            const double typical = kit::median(group.seconds) / 60;
            if (!(typical >= 0.25 * m && typical <= 1.5 * m + 1))
                continue;
        }
        kept.emplace_back(&key, &group);
    }
    std::sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) {
        if (a.second->finished != b.second->finished)
            return a.second->finished > b.second->finished;
        const kit::Date startedA = a.second->latest->startedAt;
        const kit::Date startedB = b.second->latest->startedAt;
        if (startedA != startedB)
            return startedA > startedB;
        return *a.first < *b.first;
    });

    std::vector<StartSuggestion> candidates;
    for (std::size_t i = 0; i < kept.size() && i < 2; ++i) {
        const std::string& key = *kept[i].first;
        StartSuggestion s;
        s.id = "often:" + key;
        s.text = kit::trimmed(kept[i].second->latest->intention);
        s.source = Source::oftenFinished;
        s.reason = Reason::of(Kind::oftenFinished);
        if (const StartSeed* named =
                key.starts_with("seed:") ? seed(std::string_view(key).substr(5)) : nullptr) {
            s.category = named->category;
            s.symbol = named->symbol;
            s.keepsakeHint = named->keepsakeHint;
        } else {
            s.symbol = "checkmark.seal";
        }
        candidates.push_back(std::move(s));
    }
    return candidates;
}

// The caller must pass a task whose title is not blank, because the trimmed title becomes the text
// unchecked.
StartSuggestion taskCandidate(const DailyTask& task, Source source, Kind reason, const char* symbol)
{
    StartSuggestion s;
    s.id = "task:" + task.id.uuidString();
    s.text = kit::trimmed(task.title);
    s.taskID = task.id;
    s.source = source;
    s.reason = Reason::of(reason);
    s.symbol = symbol;
    return s;
}

// The order of the blocks is the priority: rank takes candidates from the front and, when two
// share a text, keeps the earlier one with its reason and symbol.
std::vector<StartSuggestion> historyCandidates(const StartSuggestionContext& x, double m)
{
    std::vector<StartSuggestion> candidates;
    if (x.carriedStep) {
        StartSuggestion s;
        s.id = "carried";
        s.text = *x.carriedStep;
        s.firstStep = *x.carriedStep;
        s.source = Source::carriedStep;
        s.reason = Reason::of(x.carriedFromLastNight ? Kind::lastNight : Kind::leftLastTime);
        s.symbol = "moon.stars";
        candidates.push_back(std::move(s));
    }
    if (x.continuation) {
        const StartSuggestionContext::Continuation& k = *x.continuation;
        // A known next step is worth offering at any length. Without one, only an unfinished round
        // of at least 5 minutes qualifies, so at m = 3 a bare intention is left out.
        if (!k.step.empty() || (!k.finished && m >= 5)) {
            StartSuggestion s;
            s.id = "continue";
            s.text = k.intention;
            if (!k.step.empty())
                s.firstStep = k.step;
            s.taskID = k.taskID;
            s.source = Source::continuation;
            s.reason = Reason::of(k.finished ? Kind::leftLastTime : Kind::unfinished);
            s.symbol = returnSymbol;
            candidates.push_back(std::move(s));
        }
    }
    // Too short a round for picking up old work: only what the user often finishes follows.
    const bool roomForWork = m >= 5;
    if (roomForWork && x.unfinished) {
        const WorkSessionRecord& r = *x.unfinished;
        std::string intention = kit::trimmed(r.intention);
        if (!intention.empty()) {
            StartSuggestion s;
            s.id = "unfinished:" + r.id.uuidString();
            s.text = std::move(intention);
            std::string step = kit::trimmed(r.firstAction);
            if (!step.empty())
                s.firstStep = std::move(step);
            s.taskID = r.importantTaskID;
            s.source = Source::unfinished;
            s.reason = Reason::of(Kind::unfinished);
            s.symbol = returnSymbol;
            candidates.push_back(std::move(s));
        }
    }
    if (roomForWork && x.starredTask && !kit::trimmed(x.starredTask->title).empty())
        candidates.push_back(taskCandidate(*x.starredTask, Source::starredTask, Kind::starred, "star"));
    for (StartSuggestion& s : oftenFinished(x, m))
        candidates.push_back(std::move(s));
    if (roomForWork) {
        // Offers a single open task, the first that is not the starred one, which has its own
        // candidate above.
        for (const DailyTask& task : x.openTasks) {
            if (x.starredTask && task.id == x.starredTask->id)
                continue;
            candidates.push_back(taskCandidate(task, Source::openTask, Kind::fromList, "checklist"));
            break;
        }
    }
    return candidates;
}

/// What the answer has used so far.
struct Used {
    std::set<std::string> keys;
    std::set<std::string> seedIDs;
    std::set<StartSuggestionCategory> categories;
    bool body = false;

    // The category is taken from the seed as well as from the suggestion, because a carried step
    // or a task may name a seed without having a category set.
    void take(const std::string& key, const StartSeed* seed, const StartSuggestion& suggestion, bool isBody)
    {
        keys.insert(key);
        if (seed) {
            seedIDs.insert(seed->id);
            categories.insert(seed->category);
        }
        if (suggestion.category)
            categories.insert(*suggestion.category);
        body = body || isBody;
    }
};

struct ScoredSeed {
    const StartSeed* seed;
    double score;
};

} // namespace

std::vector<StartSuggestion> rank(const StartSuggestionContext& x, int limit)
{
    // Clamping to at least 3 also keeps length - 1 below from wrapping around in unsigned
    // arithmetic.
    const std::size_t length = static_cast<std::size_t>(std::clamp(limit, 3, 5));
    // A length of 0 or less counts as 1 minute, and NaN or infinity as 25.
    const double m = std::isfinite(x.minutes) ? std::max(x.minutes, 1.0) : 25.0;

    // With no care for the body on record both flags stay true, as if the last one were long ago.
    bool shortGap = true; // 45 minutes since the last care for the body
    bool longGap = true;  // 2 hours
    if (x.lastBodyAt) {
        const double gap = x.now.timeIntervalSince(*x.lastBodyAt);
        shortGap = gap >= 2700;
        longGap = gap >= 7200;
    }

    std::vector<StartSuggestion> answer;
    Used used;

    // The user's own history first, always leaving at least one place for a seed.
    for (StartSuggestion& h : historyCandidates(x, m)) {
        // With a limit of 4, at most three places go to history.
        if (answer.size() >= length - 1)
            break;
        const std::string key = groupKey(h.text);
        if (used.keys.contains(key))
            continue;
        const StartSeed* s = seedOf(h.text);
        const bool body = (s && s->isBody()) || isBody(h.text);
        if (body) {
            if (used.body)
                continue;
            // What the user was just doing is offered even right after caring for the body.
            const bool ownChoice = h.source == Source::carriedStep || h.source == Source::continuation;
            if (!shortGap && !ownChoice)
                continue;
        }
        // Must come before the move below, which leaves h without its contents.
        used.take(key, s, h, body);
        answer.push_back(std::move(h));
    }

    std::vector<ScoredSeed> scored;
    for (const StartSeed& seed : catalogue()) {
        if (!seed.minutes.contains(m) || used.seedIDs.contains(seed.id) || !seed.suits(x.moment))
            continue;
        if (seed.isBody() && !shortGap)
            continue;
        // Seeds tied to certain moments start ahead of those that suit any. The rotation adds less
        // than 0.6, enough to reorder them: 0.5 + 0.54 beats 1.0 + 0.03.
        double score = seed.moments.empty() ? 0.5 : 1.0;
        // A seed may lean either way, so one that leans to weekdays gets the bonus on a weekday.
        if (seed.leansWeekend && *seed.leansWeekend == x.isWeekend)
            score += 0.3;
        // Lifts a body seed to at least 1.7, while the others stay below 1.9, so it is usually
        // picked early.
        if (seed.isBody() && longGap)
            score += 1.2;
        score += 0.6 * rotation(x.dayKey, seed.id);
        scored.push_back({&seed, score});
    }
    // Equal scores fall back to the id, so equal input gives an equal order.
    std::sort(scored.begin(), scored.end(), [](const ScoredSeed& a, const ScoredSeed& b) {
        if (a.score != b.score)
            return a.score > b.score;
        return a.seed->id < b.seed->id;
    });

    // Two passes: the first prefers categories not yet in the answer, the second fills up.
    for (const bool newCategoriesOnly : {true, false}) {
        // The second pass walks the whole list again; the used keys keep it from repeating what
        // the first pass took.
        for (const ScoredSeed& entry : scored) {
            if (answer.size() >= length)
                break;
            const StartSeed& e = *entry.seed;
            if (newCategoriesOnly && used.categories.contains(e.category))
                continue;
            const std::string key = groupKey(e.text);
            if (used.keys.contains(key))
                continue;
            // Also catches a seed of another category whose text contains a body word, which the
            // filter before scoring lets through.
            const bool body = e.isBody() || isBody(e.text);
            if (body && (used.body || !shortGap))
                continue;
            StartSuggestion s;
            s.id = "seed:" + e.id;
            s.text = e.text;
            s.source = Source::seed;
            if (e.isBody() && longGap)
                s.reason = Reason::of(Kind::body);
            else if (!e.moments.empty() && e.moments.size() <= 3)
                s.reason = Reason::of(Kind::suitsHour);
            else
                // m is within a seed's range here (at most 240), so it always fits the integer.
                s.reason = Reason::fitsMinutes(std::llround(m));
            s.category = e.category;
            s.symbol = e.symbol;
            s.keepsakeHint = e.keepsakeHint;
            used.take(key, &e, s, body);
            answer.push_back(std::move(s));
        }
    }

    // History in the order taken, then seeds, with a body seed always last.
    std::stable_partition(answer.begin(), answer.end(),
                          [](const StartSuggestion& s) { return isHistory(s.source); });
    // A body seed is often picked first because of its score, yet is shown last. History keeps its
    // place even when its category is body.
    std::stable_partition(answer.begin(), answer.end(), [](const StartSuggestion& s) {
        return isHistory(s.source) || s.category != StartSuggestionCategory::body;
    });
    return answer;
}

} // namespace tessavin::StartSuggestions
