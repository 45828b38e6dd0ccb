/*
 * Scans the whole record afresh on every call and pairs satisfied milestones with a day. One
 * short-lived object runs its checks in turn, and each check appends to a shared result list when
 * its condition holds. Days come from the record itself, except for new lives and visitors, whose
 * days are looked up in the first-seen map that the caller has to fill beforehand. Nothing is
 * remembered between calls, so keeping a day found earlier is up to the caller.
 */
#include "tessavin/collection/JourneyRules.hpp"

#include "kit/foundation/Text.hpp"
#include "tessavin/collection/SeaCollection.hpp"
#include "tessavin/world/WorldEcho.hpp"

#include <algorithm>
#include <cmath>

namespace tessavin::JourneyRules {

namespace {

/// The first of `items` with the smallest time (equal times keep the first in list order).
template <class Item, class Time>
const Item* earliest(const std::vector<Item>& items, auto accepts, Time timeOf)
{
    // The result points into `items`, so it holds only while that vector is unchanged; it stays
    // null when nothing is accepted.
    const Item* best = nullptr;
    for (const Item& item : items) {
        if (!accepts(item))
            continue;
        // timeOf runs only on accepted items, which lets firstReturn dereference an optional that
        // its filter has already checked.
        if (best == nullptr || timeOf(item) < timeOf(*best))
            best = &item;
    }
    return best;
}

class Rules {
  public:
    // The inputs and the map are held by reference and must outlive the object. The active days
    // are computed once here because both dayCountRules and backAfterAWhile read them.
    Rules(const CollectionInputs& inputs, const std::map<std::string, CollectionDay>& firstSeen)
        : inputs_(inputs), snapshot_(inputs.snapshot), firstSeen_(firstSeen),
          activeDays_(SeaCollection::activeDays(inputs.snapshot, inputs.calendar))
    {
    }

    Reached run()
    {
        firstFloat();
        firstFullRest();
        firstReturn();
        reviewRules();
        firstDayClosed();
        lifeEventRules();
        firstKeepsake();
        worldRules();
        dayCountRules();
        backAfterAWhile();
        hundredMinutes();
        // Moving the list out leaves the object spent, so each instance is meant for a single run.
        return std::move(reached_);
    }

  private:
    void add(JourneyMilestone milestone, const std::string& key)
    {
        reached_.emplace_back(milestone, CollectionDay(key));
    }

    // Takes over the day stored in the ledger instead of building one from a key. An id missing
    // from the map adds no milestone, even though its condition was met.
    void addSeen(JourneyMilestone milestone, const std::string& id)
    {
        if (const auto found = firstSeen_.find(id); found != firstSeen_.end())
            reached_.emplace_back(milestone, found->second);
    }

    void firstFloat()
    {
        const auto traces = WorldEcho::traces(snapshot_);
        if (!traces.empty())
            add(JourneyMilestone::firstFloat, traces.front().dayKey);
    }

    void firstFullRest()
    {
        const auto* event = earliest(
            snapshot_.worldEvents,
            [](const WorldEvent& e) { return e.kind == WorldEvent::Kind::restCompleted; },
            [](const WorldEvent& e) { return e.date; });
        if (event)
            add(JourneyMilestone::firstFullRest, snapshot_.dayKeyOf(*event, inputs_.calendar));
    }

    void firstReturn()
    {
        const auto* round = earliest(
            snapshot_.workSessions, [](const WorkSessionRecord& r) { return r.returnedAt.has_value(); },
            [](const WorkSessionRecord& r) { return *r.returnedAt; });
        if (round)
            add(JourneyMilestone::firstReturn, round->dayKey);
    }

    void reviewRules()
    {
        // Both days are the smallest matching day key in text order, so the order of the reviews
        // does not matter. One review can set both.
        std::optional<std::string> stepDay;
        std::optional<std::string> nightDay;
        for (const EveningReview& review : snapshot_.eveningReviews) {
            if (!kit::trimmed(review.tomorrowFirstStep).empty() && (!stepDay || review.dayKey < *stepDay))
                stepDay = review.dayKey;
            // The hour comes from the update time in the given calendar, while the day comes from
            // the review's own key. Hours 20 to 23 and 0 to 4 count as night: 04:59 qualifies,
            // 05:00 and 19:59 do not.
            const int hour = inputs_.calendar.components(review.updatedAt).hour;
            if ((hour < 5 || hour > 19) && (!nightDay || review.dayKey < *nightDay))
                nightDay = review.dayKey;
        }
        if (stepDay)
            add(JourneyMilestone::firstTomorrowStep, *stepDay);
        if (nightDay)
            add(JourneyMilestone::nightReview, *nightDay);
    }

    void firstDayClosed()
    {
        // A round that ended the day is placed by its closing time, or by its start when it has
        // none. Without such a round, an ended current phase still counts, under the snapshot's
        // own day.
        const auto* round = earliest(
            snapshot_.workSessions,
            [](const WorkSessionRecord& r) { return r.endReason == WorkSessionRecord::endReasonEnded; },
            [](const WorkSessionRecord& r) { return r.closedAt.value_or(r.startedAt); });
        if (round)
            add(JourneyMilestone::firstDayClosed, round->dayKey);
        else if (snapshot_.phase == SessionPhase::ended)
            add(JourneyMilestone::firstDayClosed, snapshot_.dayKey);
    }

    void lifeEventRules()
    {
        const std::pair<LifeEvent::Kind, JourneyMilestone> rules[] = {
            {LifeEvent::Kind::exercise, JourneyMilestone::firstMovement},
            {LifeEvent::Kind::meditation, JourneyMilestone::firstMeditation},
            {LifeEvent::Kind::milestone, JourneyMilestone::firstMoment},
        };
        for (const auto& rule : rules) {
            // A plain copy, not a structured binding: older compilers cannot capture those.
            const LifeEvent::Kind kind = rule.first;
            const JourneyMilestone milestone = rule.second;
            const auto* event = earliest(
                snapshot_.lifeEvents, [kind](const LifeEvent& e) { return e.kind == kind; },
                [](const LifeEvent& e) { return e.date; });
            if (event)
                add(milestone, event->dayKey);
        }
    }

    void firstKeepsake()
    {
        const auto* keepsake = earliest(
            inputs_.keepsakes, [](const CollectionKeepsake& k) { return k.isReady(); },
            [](const CollectionKeepsake& k) { return k.createdAt; });
        if (keepsake)
            add(JourneyMilestone::firstKeepsake, keepsake->dayKey);
    }

    void worldRules()
    {
        // Founding settlements are left out, and the rest keep their list order; no time is
        // compared here, so that order decides which life is first and which is seventh.
        std::vector<std::int64_t> newLives;
        for (const WorldSettlement& settlement : inputs_.ecosystem.settlements) {
            if (settlement.cause != WorldSettlementCause::founding)
                newLives.push_back(settlement.assetNumber);
        }
        if (!newLives.empty())
            addSeen(JourneyMilestone::firstNewLife, SeaCollection::lifeID(newLives.front()));
        // The seventh new life sits at index 6, and the size check keeps that index in range.
        if (newLives.size() >= newLivesForSeven)
            addSeen(JourneyMilestone::sevenNewLives, SeaCollection::lifeID(newLives[newLivesForSeven - 1]));
        // This list leaves out species that have settled, so its front can change between calls.
        // The ledger keeps the day it stored first, because observe inserts only missing
        // milestones.
        const auto visitors = SeaCollection::lifeIDs(inputs_.ecosystem).visitors;
        if (!visitors.empty())
            addSeen(JourneyMilestone::firstVisitor, SeaCollection::visitorID(visitors.front().assetNumber));
    }

    void dayCountRules()
    {
        // The days are distinct and ascending but need not be consecutive, so index 2 is the third
        // active day however far apart they lie.
        if (activeDays_.size() >= 3)
            add(JourneyMilestone::threeDays, activeDays_[2]);
        if (activeDays_.size() >= 10)
            add(JourneyMilestone::tenDays, activeDays_[9]);
    }

    void backAfterAWhile()
    {
        for (std::size_t i = 1; i < activeDays_.size(); ++i) {
            const auto previous = WorldEcho::civilDay(activeDays_[i - 1]);
            const auto current = WorldEcho::civilDay(activeDays_[i]);
            // The difference is between day numbers, so activity on day 10 and next on day 17
            // gives 7 and qualifies, with six empty days between. The first such gap wins, and the
            // day of the return is recorded.
            if (previous && current && *current - *previous >= whileDays) {
                add(JourneyMilestone::backAfterAWhile, activeDays_[i]);
                return;
            }
        }
    }

    void hundredMinutes()
    {
        struct Finished {
            kit::Date at;
            std::string id;
            const WorkSessionRecord* round;
        };
        std::vector<Finished> finished;
        for (const WorkSessionRecord& round : snapshot_.workSessions) {
            if (!round.isCompletedRound())
                continue;
            // The first time present in this order places the round on the timeline. A completed
            // round with none of the four is dropped, and its seconds do not count.
            const auto at = round.completedAt   ? round.completedAt
                            : round.endedAt     ? round.endedAt
                            : round.restEndedAt ? round.restEndedAt
                                                : round.closedAt;
            if (at)
                finished.push_back({*at, round.id.uuidString(), &round});
        }
        // The running total depends on order, and so does the day it yields. Ties are broken by id
        // so that equal times give the same answer whatever the list order.
        std::sort(finished.begin(), finished.end(), [](const Finished& a, const Finished& b) {
            return a.at != b.at ? a.at < b.at : a.id < b.id;
        });
        double sum = 0;
        for (const Finished& entry : finished) {
            const double seconds = entry.round->workSeconds;
            // A negative or non-finite length adds nothing; a single NaN would otherwise make the
            // sum fail every later comparison.
            if (std::isfinite(seconds) && seconds >= 0)
                sum += seconds;
            // Four rounds of 1500 seconds reach exactly 6000, so the fourth one's day is recorded.
            if (sum >= hundredMinutesSeconds) {
                add(JourneyMilestone::hundredMinutes, entry.round->dayKey);
                return;
            }
        }
    }

    const CollectionInputs& inputs_;
    const SessionSnapshot& snapshot_;
    const std::map<std::string, CollectionDay>& firstSeen_;
    std::vector<std::string> activeDays_;
    Reached reached_;
};

} // namespace

Reached reached(const CollectionInputs& inputs, const std::map<std::string, CollectionDay>& firstSeen)
{
    return Rules(inputs, firstSeen).run();
}

} // namespace tessavin::JourneyRules
