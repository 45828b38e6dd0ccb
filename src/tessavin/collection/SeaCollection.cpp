/*
 * Maintains the collection ledger and derives the visible collection from it. Observing first
 * records when lives and visitors were seen, then evaluates the milestones against those days, and
 * building later joins the ledger's days with the current inputs. Announcements form a separate
 * step: pending milestones are those reached but not listed as announced, and they stay pending
 * until marked. The ledger is passed in and returned or changed in place, so storing it is left to
 * the caller.
 */
#include "tessavin/collection/SeaCollection.hpp"

#include "tessavin/collection/JourneyRules.hpp"
#include "tessavin/world/WorldEcho.hpp"

#include <algorithm>
#include <set>
#include <unordered_set>

namespace tessavin::SeaCollection {

namespace {

std::optional<CollectionDay> dayIn(const std::map<std::string, CollectionDay>& days, const std::string& id)
{
    const auto found = days.find(id);
    return found == days.end() ? std::nullopt : std::optional<CollectionDay>(found->second);
}

std::size_t declarationIndex(JourneyMilestone milestone)
{
    return static_cast<std::size_t>(milestone);
}

std::vector<CollectionEntry> journeyEntries(const CollectionLedger& ledger)
{
    std::vector<CollectionEntry> journey;
    for (const auto& [raw, day] : ledger.reached) {
        // A stored name that matches no known milestone is left out of the list but stays in the
        // ledger.
        if (const auto milestone = parseJourneyMilestone(raw))
            journey.push_back(CollectionEntry{
                "journey." + raw, CollectionEntry::Kind::journey, {}, {}, {}, milestone, day});
    }
    // Newest day first, and within one day the later declared milestone first: threeDays (index
    // 13) comes before firstFloat (index 0). Dereferencing the milestone holds because the loop
    // above sets it on every entry.
    std::sort(journey.begin(), journey.end(), [](const CollectionEntry& a, const CollectionEntry& b) {
        const std::string& keyA = a.day ? a.day->key : std::string();
        const std::string& keyB = b.day ? b.day->key : std::string();
        if (keyA != keyB)
            return keyA > keyB;
        return declarationIndex(*a.milestone) > declarationIndex(*b.milestone);
    });
    return journey;
}

std::vector<CollectionEntry> keepsakeEntries(const std::vector<CollectionKeepsake>& keepsakes)
{
    // Sorting pointers avoids moving whole keepsakes about; they point into the argument, which
    // stays unchanged until the entries have copied what they need.
    std::vector<const CollectionKeepsake*> shown;
    for (const CollectionKeepsake& keepsake : keepsakes) {
        if (keepsake.isShown())
            shown.push_back(&keepsake);
    }
    // Newest first; the stable sort keeps the given order for equal creation times.
    std::stable_sort(
        shown.begin(), shown.end(),
        [](const CollectionKeepsake* a, const CollectionKeepsake* b) { return a->createdAt > b->createdAt; });
    std::vector<CollectionEntry> entries;
    entries.reserve(shown.size());
    for (const CollectionKeepsake* keepsake : shown) {
        entries.push_back(CollectionEntry{keepsake->entryID(),
                                          CollectionEntry::Kind::keepsake,
                                          {},
                                          {},
                                          *keepsake,
                                          {},
                                          CollectionDay(keepsake->dayKey, false)});
    }
    return entries;
}

std::optional<CollectionFloats> floatsOf(const SessionSnapshot& snapshot)
{
    // The front and back of the trace list supply the first and latest day, so its order matters.
    // With a single trace both keys are the same.
    const auto traces = WorldEcho::traces(snapshot);
    if (traces.empty())
        return std::nullopt;
    return CollectionFloats{static_cast<std::int64_t>(traces.size()), traces.front().dayKey,
                            traces.back().dayKey};
}

} // namespace

// The prefix keeps the two kinds apart in the shared first-seen map: "life.12" and "visitor.12"
// hold separate days, so a visitor that settles gets a new first-seen day as a life.
std::string lifeID(std::int64_t assetNumber)
{
    return "life." + std::to_string(assetNumber);
}

std::string visitorID(std::int64_t assetNumber)
{
    return "visitor." + std::to_string(assetNumber);
}

LivesAndVisitors lifeIDs(const WorldEcosystemState& ecosystem)
{
    LivesAndVisitors result{ecosystem.settlements, {}};
    // Sorting a copy by presentation time makes the duplicate check below keep the earliest
    // discovery of each species. With species 4 at time 10, 9 at 20 and 4 again at 30, and 9
    // settled, the only visitor is 4 at 10.
    std::vector<WorldDiscoveryFact> sorted = ecosystem.discoveries;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const WorldDiscoveryFact& a, const WorldDiscoveryFact& b) {
                         return a.firstPresentedAt < b.firstPresentedAt;
                     });
    const std::set<std::int64_t> settled = ecosystem.settledAssetNumbers();
    std::unordered_set<std::int64_t> listed;
    for (const WorldDiscoveryFact& discovery : sorted) {
        if (settled.count(discovery.assetNumber) || !listed.insert(discovery.assetNumber).second)
            continue;
        result.visitors.push_back(discovery);
    }
    return result;
}

std::vector<std::string> activeDays(const SessionSnapshot& snapshot, const kit::Calendar& calendar)
{
    // The set removes repeats and sorts the keys as text. Keys that civilDay cannot read are
    // dropped, so callers can turn the remaining ones into day numbers.
    std::set<std::string> days;
    auto add = [&days](const std::string& key) {
        if (WorldEcho::civilDay(key))
            days.insert(key);
    };
    for (const auto& round : snapshot.workSessions)
        add(round.dayKey);
    for (const auto& review : snapshot.eveningReviews)
        add(review.dayKey);
    for (const auto& event : snapshot.lifeEvents)
        add(event.dayKey);
    // Among world events only completed rests count as activity; other kinds do not make a day
    // active.
    for (const auto& event : snapshot.worldEvents) {
        if (event.kind == WorldEvent::Kind::restCompleted)
            add(snapshot.dayKeyOf(event, calendar));
    }
    return {days.begin(), days.end()};
}

bool hasEarlierHistory(const SessionSnapshot& snapshot, std::string_view today, const kit::Calendar& calendar)
{
    const auto days = activeDays(snapshot, calendar);
    // The list is ascending, so its front alone decides. Activity today is not earlier history.
    return !days.empty() && days.front() < today;
}

CollectionLedger observe(const std::optional<CollectionLedger>& ledger, const CollectionInputs& inputs,
                         const std::string& today)
{
    const bool started = !ledger;
    CollectionLedger result = ledger ? *ledger : CollectionLedger(today);
    // Entries are marked quiet only when a new ledger meets a world or record that already had a
    // past, since today is then not truly the day they first appeared.
    const bool quiet = started && (inputs.ecosystem.predatesSuccession() ||
                                   hasEarlierHistory(inputs.snapshot, today, inputs.calendar));
    const LivesAndVisitors present = lifeIDs(inputs.ecosystem);
    // try_emplace leaves an existing entry alone, so the first day and its quiet mark survive
    // later calls.
    for (const WorldSettlement& settlement : present.lives)
        result.firstSeen.try_emplace(lifeID(settlement.assetNumber), today, quiet);
    for (const WorldDiscoveryFact& visitor : present.visitors)
        result.firstSeen.try_emplace(visitorID(visitor.assetNumber), today, quiet);
    // This has to follow the two loops above, because the milestones for lives and visitors look
    // up their days in result.firstSeen.
    for (const auto& [milestone, day] : JourneyRules::reached(inputs, result.firstSeen))
        result.reached.try_emplace(std::string(toString(milestone)), day);
    // A new ledger treats everything already reached as announced, so pendingAnnouncements returns
    // nothing for it. Only milestones reached in later calls are announced.
    if (started) {
        result.announced.clear();
        for (const auto& entry : result.reached)
            result.announced.push_back(entry.first);
    }
    return result;
}

CollectionModel build(const CollectionInputs& inputs, const CollectionLedger& ledger)
{
    CollectionModel model;
    const LivesAndVisitors present = lifeIDs(inputs.ecosystem);
    // Walking backwards puts the last settlement first in the shown list; the visitors below are
    // reversed in the same way.
    for (auto it = present.lives.rbegin(); it != present.lives.rend(); ++it) {
        std::string id = lifeID(it->assetNumber);
        // The day is looked up before the id is moved into the entry. It stays empty when the
        // ledger has no such id.
        auto day = dayIn(ledger.firstSeen, id);
        model.lives.push_back(CollectionEntry{
            std::move(id), CollectionEntry::Kind::life, it->assetNumber, it->cause, {}, {}, day});
    }
    for (auto it = present.visitors.rbegin(); it != present.visitors.rend(); ++it) {
        std::string id = visitorID(it->assetNumber);
        auto day = dayIn(ledger.firstSeen, id);
        model.visitors.push_back(
            CollectionEntry{std::move(id), CollectionEntry::Kind::visitor, it->assetNumber, {}, {}, {}, day});
    }
    model.keepsakes = keepsakeEntries(inputs.keepsakes);
    model.floats = floatsOf(inputs.snapshot);
    if (inputs.floraClusters && *inputs.floraClusters > 0)
        model.floraClusters = inputs.floraClusters;
    model.journey = journeyEntries(ledger);
    return model;
}

std::vector<JourneyMilestone> pendingAnnouncements(const CollectionLedger& ledger)
{
    std::vector<JourneyMilestone> pending;
    // Walking the full enum gives declaration order, which the ledger's text keys would not.
    for (JourneyMilestone milestone : allJourneyMilestones()) {
        const std::string raw(toString(milestone));
        if (ledger.reached.count(raw) &&
            std::find(ledger.announced.begin(), ledger.announced.end(), raw) == ledger.announced.end())
            pending.push_back(milestone);
    }
    return pending;
}

void markAnnounced(const std::vector<JourneyMilestone>& milestones, CollectionLedger& ledger)
{
    // Names are appended without checking whether they are already listed; normaliseAnnounced then
    // receives the whole list once.
    for (JourneyMilestone milestone : milestones)
        ledger.announced.emplace_back(toString(milestone));
    normaliseAnnounced(ledger.announced);
}

} // namespace tessavin::SeaCollection
