/*
 * Decides whether a stored ecosystem document may become a director, and makes the two repairs
 * allowed on the way in. The document constructor takes the state, runs validate over it and only
 * then fills in a missing introduction budget and founds a world that has no settlements. The
 * check helpers only read the state and report through require, which throws invalidState; a
 * version mismatch is the one refusal with its own error. The order inside validate matters,
 * because later checks compare against limits and clocks that earlier ones have bounded. The seed
 * constructor skips all of this.
 */
#include "tessavin/world/WorldDirector.hpp"

#include "kit/foundation/Text.hpp"
#include "tessavin/world/WorldDirector+Shared.hpp"
#include "tessavin/world/WorldDirectorException.hpp"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

namespace tessavin {

namespace {

constexpr double tolerance = WorldDirector::timeTolerance;

/// Finite and within [low, high]; NaN fails every comparison and so every check.
bool within(double value, double low, double high)
{
    return std::isfinite(value) && low <= value && value <= high;
}

bool validTime(double value)
{
    return within(value, 0, T);
}

/// A stored time that may not run ahead of `clock` by more than the tolerance.
bool validTimeUpTo(double value, double clock)
{
    // The tolerance absorbs floating-point drift between clocks that are summed separately. With a
    // clock of 100, a stored 100.00005 passes and 100.001 is refused.
    return validTime(value) && value <= clock + tolerance;
}

bool validOptionalTimeUpTo(const std::optional<double>& value, double clock)
{
    return !value || validTimeUpTo(*value, clock);
}

/// Non-empty and at most `maximum` characters. A text of no more bytes than that cannot have more
/// characters, so the character count is only taken for longer ones.
bool validText(const std::string& text, std::size_t maximum)
{
    // The byte test comes first because it is cheap. With a maximum of 100, a text of 50
    // three-byte characters has 150 bytes, fails the byte test and still passes on its character
    // count.
    return !text.empty() && (text.size() <= maximum || kit::graphemeCount(text) <= maximum);
}

[[noreturn]] void refuse()
{
    throw WorldDirectorException(WorldDirectorError::invalidState);
}

void require(bool condition)
{
    if (!condition)
        refuse();
}

void checkLimits(const WorldDirectorLimits& limits)
{
    // Zero is a valid limit: such a world simply may not hold any stored instances.
    require(0 <= limits.maximumInstances() && limits.maximumInstances() <= 36);
    require(0 <= limits.maximumEncounters() && limits.maximumEncounters() <= 3);
    require(within(limits.initialDelay(), 5, 3600));
    require(within(limits.minimumInterval(), 180, 3600));
    // The lower bound is the document's own minimum, already known to be finite and in range from
    // the check before. A minimum of 600 allows a maximum from 600 to 7200, so both may be equal.
    require(within(limits.maximumInterval(), limits.minimumInterval(), 7200));
}

void checkInstances(const WorldEcosystemState& state)
{
    // The limit is signed and the size is not, so the size is cast to keep the comparison signed.
    // checkLimits must have run first, since this trusts the limit.
    require(static_cast<std::int64_t>(state.instances.size()) <= state.limits.maximumInstances());
    std::set<std::string> ids;
    std::set<std::string> encounters;
    for (const WorldEcosystemInstance& instance : state.instances) {
        // Instance ids must be unique, and insert reports a duplicate through its second value.
        // Encounter ids may repeat, because several instances can belong to one encounter; the set
        // counts the distinct ones, so five instances over two encounters count as 2 against the
        // limit.
        require(ids.insert(instance.id).second);
        encounters.insert(instance.encounterID);
    }
    require(static_cast<std::int64_t>(encounters.size()) <= state.limits.maximumEncounters());
    for (const WorldEcosystemInstance& instance : state.instances) {
        require(WorldDirector::assetNumbers().count(instance.assetNumber) > 0);
        require(validText(instance.id, 100) && validText(instance.encounterID, 100));
        // The start is held only to the general time range, not to the presentation clock, so an
        // instance may be stored before it begins.
        require(validTime(instance.startsAt));
        require(within(instance.arrivalDuration, 1, 3600));
        require(within(instance.residentDuration, 1, 3600));
        require(within(instance.departureDuration, 1, 3600));
        require(within(instance.animationOffset, 0, 120));
        require(within(instance.scale, 0.5, 1.5));
        require(within(instance.strength, 0, 1));
    }
}

void checkDiscoveries(const WorldEcosystemState& state)
{
    require(state.discoveries.size() <= WorldDirector::assetNumbers().size());
    std::set<std::int64_t> assets;
    for (const WorldDiscoveryFact& fact : state.discoveries) {
        require(assets.insert(fact.assetNumber).second);
        require(WorldDirector::assetNumbers().count(fact.assetNumber) > 0);
        // The two times of a fact belong to different clocks: the first is measured on the
        // presentation clock, the second on the world's age. Swapping the bounds would accept
        // presentation times that have not been reached yet.
        require(validTimeUpTo(fact.firstPresentedAt, state.presentationTime));
        require(validTimeUpTo(fact.worldAgeAtPresentation, state.ageSeconds));
        require(fact.ruleVersion == 1);
    }
}

void checkIntroductionBudget(const WorldEcosystemState& state)
{
    // A document without a budget is acceptable here, because the constructor builds one after
    // validation.
    if (!state.introductionBudget)
        return;
    const WorldIntroductionBudget& budget = *state.introductionBudget;
    require(!budget.dayKey || WorldDirector::validDay(*budget.dayKey));
    require(0 <= budget.presentedToday && budget.presentedToday <= 2);
    require(validOptionalTimeUpTo(budget.lastPresentedAt, state.presentationTime));
    // The pending asset and encounter are stored together or not at all. The code below relies on
    // this when it reads the encounter id after testing only the asset.
    require(budget.pendingAssetNumber.has_value() == budget.pendingEncounterID.has_value());
    if (!budget.pendingAssetNumber)
        return;
    const std::int64_t asset = *budget.pendingAssetNumber;
    // A pending introduction needs a free place in the day's two, so a count of 2 together with a
    // pending asset is refused.
    require(budget.presentedToday < 2);
    require(WorldDirector::introductionAssets().count(asset) > 0);
    for (const WorldDiscoveryFact& fact : state.discoveries)
        require(fact.assetNumber != asset);
    // One and the same instance must carry both the asset and the encounter. An asset found in one
    // encounter and the id found on another instance do not add up to a match.
    require(std::any_of(state.instances.begin(), state.instances.end(), [&](const WorldEcosystemInstance& i) {
        return i.encounterID == *budget.pendingEncounterID && i.assetNumber == asset;
    }));
}

void checkSuccessionClock(const WorldEcosystemState& state)
{
    const WorldSuccessionClock& succession = state.succession;
    require(validTimeUpTo(succession.awakeTime, state.ageSeconds));
    // This settlement time runs on the awake clock, while the one in the settlement budget is
    // compared with the presentation clock. The two are not interchangeable.
    require(validOptionalTimeUpTo(succession.lastSettledAt, succession.awakeTime));
    require(succession.requests.size() <= 16);
    for (const WorldSettlementRequest& request : succession.requests) {
        require(WorldDirector::validDay(request.dayKey));
        // A request's due time may lie ahead of the awake clock, so only the general range
        // applies.
        require(validTime(request.dueAt));
    }
    const std::set<std::int64_t> settled = state.settledAssetNumbers();
    std::set<std::int64_t> pendingAssets;
    for (const WorldPendingSettlement& pending : succession.pending) {
        // An asset can wait for settlement only once, and not at all when it is already settled.
        // Both lists together therefore name a species at most once.
        require(pendingAssets.insert(pending.assetNumber).second);
        require(settled.count(pending.assetNumber) == 0);
    }
    for (const WorldPendingSettlement& pending : succession.pending) {
        require(WorldSuccession::settleable().count(pending.assetNumber) > 0);
        // Founding happens in place and never waits, so a pending entry with that cause is
        // refused.
        require(pending.cause != WorldSettlementCause::founding);
        require(validTimeUpTo(pending.decidedAt, succession.awakeTime));
        require(validTimeUpTo(pending.worldAgeAtSettlement, state.ageSeconds));
    }
}

void checkSettledWorld(const WorldEcosystemState& state)
{
    std::set<std::int64_t> assets;
    for (const WorldSettlement& settlement : state.settlements)
        require(assets.insert(settlement.assetNumber).second);
    // Each founder must be among the settlements. A world with settlements but lacking a founder
    // is refused rather than completed, since founding is only run on an empty list.
    for (std::int64_t founder : WorldSuccession::founders())
        require(assets.count(founder) > 0);
    for (const WorldSettlement& settlement : state.settlements) {
        require(WorldSuccession::settleable().count(settlement.assetNumber) > 0);
        require(validTimeUpTo(settlement.settledAt, state.presentationTime));
        require(validTimeUpTo(settlement.worldAgeAtSettlement, state.ageSeconds));
    }

    // The next settlement and eruption are appointments, so they may lie ahead of the clocks and
    // need only be in range.
    require(validTime(state.nextSettlementAt));
    require(validTime(state.nextVolcanoAt));

    const WorldSettlementBudget& budget = state.settlementBudget;
    require(!budget.dayKey || WorldDirector::validDay(*budget.dayKey));
    require(0 <= budget.settledToday && budget.settledToday <= 2);
    require(validOptionalTimeUpTo(budget.lastSettledAt, state.presentationTime));

    if (state.volcano) {
        require(validText(state.volcano->id, 100));
        require(validTimeUpTo(state.volcano->startsAt, state.presentationTime));
    }

    checkSuccessionClock(state);
}

/// The whole check of a stored document, in a fixed order; throws at the first failure.
void validate(const WorldEcosystemState& state)
{
    // Versions come first so that a document written under other rules is reported as unsupported,
    // not as invalid for breaking rules it was never meant to follow.
    if (!WorldEcosystemState::supportedSchemaVersions.contains(state.schemaVersion) ||
        !WorldEcosystemState::supportedRuleVersions.contains(state.ruleVersion)) {
        throw WorldDirectorException(WorldDirectorError::unsupportedVersion);
    }
    checkLimits(state.limits);
    require(validTime(state.ageSeconds));
    require(validTimeUpTo(state.presentationTime, state.ageSeconds));
    require(validTime(state.nextEncounterAt));
    // The last logic tick may not exceed the five-second steps the presentation clock has
    // completed. At 12 seconds the highest allowed tick is 2. The small addition keeps rounding
    // from losing a step: 14.9999995 still counts as 3.
    const double lastTick = std::floor((state.presentationTime + 0.000001) / 5);
    require(0 <= state.lastLogicTick && static_cast<double>(state.lastLogicTick) <= lastTick);
    checkInstances(state);
    checkDiscoveries(state);
    for (const auto& [kind, time] : state.cooldownUntil)
        require(validTime(time));
    for (const auto& [kind, time] : state.lastEncounterAt)
        require(validTime(time));

    require(state.consumedCueIDs.size() <= 128);
    std::set<std::string> cueIDs;
    for (const std::string& id : state.consumedCueIDs) {
        require(cueIDs.insert(id).second);
        require(validText(id, 128));
    }
    for (const auto& [theme, influence] : state.themeInfluences) {
        require(WorldDirector::validDay(influence.dayKey));
        require(validTime(influence.expiresAt));
    }
    checkIntroductionBudget(state);

    if (state.settlements.empty()) {
        // A world from before the succession: founding rewrites everything the settled checks look at
        // except the awake clock, which it keeps. That clock is checked here so that the founded world
        // passes this same check when it is next loaded.
        require(validTimeUpTo(state.succession.awakeTime, state.ageSeconds));
        return;
    }
    checkSettledWorld(state);
}

} // namespace

// Validation must precede both repairs, since they work on the instances, discoveries and clocks
// without checking them again. When it throws, construction fails and no director exists.
WorldDirector::WorldDirector(WorldEcosystemState state) : state_(std::move(state))
{
    validate(state_);
    if (!state_.introductionBudget)
        migrateIntroductionBudget();
    if (state_.settlements.empty())
        found(state_);
}

WorldDirector::WorldDirector(std::uint64_t seed, const WorldDirectorLimits& limits)
    : state_(founded(seed, limits))
{
}

bool WorldDirector::validDay(std::string_view key)
{
    // The length is tested first so that the fixed positions read next, here and in the loop, are
    // within the key.
    if (key.size() != 10 || key[4] != '-' || key[7] != '-')
        return false;
    int fields[3] = {0, 0, 0};
    // Half-open digit ranges of year, month and day, which skip the hyphens at positions 4 and 7.
    const std::pair<std::size_t, std::size_t> spans[3] = {{0, 4}, {5, 7}, {8, 10}};
    for (int f = 0; f < 3; ++f) {
        for (std::size_t i = spans[f].first; i < spans[f].second; ++i) {
            if (key[i] < '0' || key[i] > '9')
                return false;
            fields[f] = fields[f] * 10 + (key[i] - '0');
        }
    }
    const int year = fields[0];
    const int month = fields[1];
    const int day = fields[2];
    if (year == 0 || month < 1 || month > 12 || day < 1)
        return false;
    static constexpr int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Years divisible by 100 are leap years only when also divisible by 400: 2000 and 2024 are,
    // 1900 is not. So "2024-02-29" passes and "2023-02-29" fails.
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    const int length = month == 2 && leap ? 29 : lengths[month - 1];
    return day <= length;
}

// Derives a budget from the discoveries and leaves at most one introduction waiting. The result
// satisfies checkIntroductionBudget: a pending asset is introducible, undiscovered, carried by a
// kept instance and set only while fewer than two are counted.
void WorldDirector::migrateIntroductionBudget()
{
    WorldIntroductionBudget budget;
    const std::size_t discovered = state_.discoveries.size();
    // Discoveries carry no day, so all of them count towards the current one, capped at the daily
    // two: one gives 1, five give 2.
    budget.presentedToday = static_cast<std::int64_t>(std::min<std::size_t>(discovered, 2));
    for (const WorldDiscoveryFact& fact : state_.discoveries) {
        if (!budget.lastPresentedAt || fact.firstPresentedAt > *budget.lastPresentedAt) {
            budget.lastPresentedAt = fact.firstPresentedAt;
        }
    }

    // Unpresented visitors of the old world. Only creatures that can be introduced are candidates: an
    // instance showing anything else is never an introduction and stays, like a window accent.
    auto isCandidate = [&](const WorldEcosystemInstance& instance) {
        return instance.scenario != WorldEncounterKind::windowWind &&
               introductionAssets().count(instance.assetNumber) > 0 && !isDiscovered(instance.assetNumber);
    };
    // These pointers refer into the stored instances, so that vector must stay unchanged until the
    // choice has been copied into the budget.
    std::vector<const WorldEcosystemInstance*> candidates;
    for (const WorldEcosystemInstance& instance : state_.instances) {
        if (isCandidate(instance))
            candidates.push_back(&instance);
    }
    // The earliest visitor wins, and equal starts are settled by id. Ids are unique after
    // validation, so the choice does not depend on the stored order.
    std::stable_sort(candidates.begin(), candidates.end(), [](const auto* a, const auto* b) {
        if (a->startsAt != b->startsAt)
            return a->startsAt < b->startsAt;
        return a->id < b->id;
    });
    // With two or more discoveries nothing becomes pending, and the loop below then drops every
    // candidate.
    if (!candidates.empty() && discovered < 2) {
        budget.pendingAssetNumber = candidates.front()->assetNumber;
        budget.pendingEncounterID = candidates.front()->encounterID;
    }

    std::vector<WorldEcosystemInstance> kept;
    for (const WorldEcosystemInstance& instance : state_.instances) {
        // The match is on asset and encounter, not instance id, so further instances of the chosen
        // creature in the same encounter stay too.
        const bool carriesPending = budget.pendingAssetNumber &&
                                    instance.assetNumber == *budget.pendingAssetNumber &&
                                    instance.encounterID == *budget.pendingEncounterID;
        if (!isCandidate(instance) || carriesPending)
            kept.push_back(instance);
    }
    // Replacing the instances leaves the candidate pointers dangling, so this comes after their
    // last use.
    state_.instances = std::move(kept);
    state_.introductionBudget = std::move(budget);
}

bool WorldDirector::isDiscovered(std::int64_t asset) const
{
    return std::any_of(state_.discoveries.begin(), state_.discoveries.end(),
                       [&](const WorldDiscoveryFact& fact) { return fact.assetNumber == asset; });
}

} // namespace tessavin
