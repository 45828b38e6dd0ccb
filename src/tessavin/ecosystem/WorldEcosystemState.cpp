/*
 * Holds the founding constructor, the queries over settlements and the JSON form of the whole sea
 * state. The queries scan the stored lists on each call and cache nothing, so they follow every
 * change to settlements or succession. Decoding has three stages: the keys up to the limits go
 * into locals, the state is made from those limits and filled, and then the later keys are read
 * straight into it with fallbacks. The last fallback uses fields filled earlier, so the stages
 * can't be swapped.
 */
#include "tessavin/ecosystem/WorldEcosystemState.hpp"

#include "kit/foundation/JsonReader.hpp"
#include "kit/foundation/JsonWriter.hpp"

namespace tessavin {

// Delegates to the limits-only constructor, which leaves the other fields at their defaults, and
// then sets just what founding needs.
WorldEcosystemState::WorldEcosystemState(std::uint64_t seed, const WorldDirectorLimits& limits)
    : WorldEcosystemState(limits)
{
    this->seed = seed;
    // Presentation time starts at 0, so the delay is itself the time of the first encounter.
    nextEncounterAt = limits.initialDelay();
    // Makes the optional hold an empty budget. Left unset, it would look like a state from before
    // introductions existed.
    introductionBudget = WorldIntroductionBudget{};
}

// A species listed twice in settlements appears once, and the result is ordered by number rather
// than by when each settled.
std::set<std::int64_t> WorldEcosystemState::settledAssetNumbers() const
{
    std::set<std::int64_t> numbers;
    for (const WorldSettlement& settlement : settlements)
        numbers.insert(settlement.assetNumber);
    return numbers;
}

// Starts from the settled numbers and adds the pending ones. With 3 and 7 settled and 7 and 9
// pending, the result is 3, 7, 9.
std::set<std::int64_t> WorldEcosystemState::decidedAssetNumbers() const
{
    std::set<std::int64_t> numbers = settledAssetNumbers();
    for (const WorldPendingSettlement& pending : succession.pending)
        numbers.insert(pending.assetNumber);
    return numbers;
}

// Founders of a fresh world carry age 0, so a single founding entry above 0 is enough. An entry of
// 3600 gives true, while an empty list or later settlements of other causes give false.
bool WorldEcosystemState::predatesSuccession() const
{
    for (const WorldSettlement& settlement : settlements) {
        if (settlement.cause == WorldSettlementCause::founding && settlement.worldAgeAtSettlement > 0)
            return true;
    }
    return false;
}

// Scans from the oldest entry and returns a copy, so changing the result leaves the state as it
// was.
std::optional<WorldSettlement> WorldEcosystemState::settlement(std::int64_t assetNumber) const
{
    for (const WorldSettlement& settlement : settlements) {
        if (settlement.assetNumber == assetNumber)
            return settlement;
    }
    return std::nullopt;
}

// Settlements are compared as whole lists, so a change of order or of one entry's details counts
// as well as an added species.
bool WorldEcosystemState::presentationDiffers(const WorldEcosystemState& other) const
{
    if (seed != other.seed || settlements != other.settlements) {
        return true;
    }
    // One side having an eruption and the other none is settled first, so below this point either
    // both have one or neither does.
    if (volcano.has_value() != other.volcano.has_value()) {
        return true;
    }
    // Testing this side is enough to make both dereferences valid. Two states with the same
    // eruption id count as alike even if its other fields differ.
    return volcano && volcano->id != other.volcano->id;
}

} // namespace tessavin

namespace kit {

using tessavin::WorldEcosystemState;
using tessavin::WorldEncounterKind;
using tessavin::WorldLifeTheme;

// Every key except the introduction budget and the volcano is written even at its zero value, so a
// state saved here never needs the fallbacks for missing settlement or succession keys.
Json JsonCoding<WorldEcosystemState>::encode(const WorldEcosystemState& value)
{
    JsonWriter w;
    w.set("schemaVersion", value.schemaVersion)
        .set("ruleVersion", value.ruleVersion)
        .set("seed", value.seed)
        .set("ageSeconds", value.ageSeconds)
        .set("presentationTime", value.presentationTime)
        .set("lastLogicTick", value.lastLogicTick)
        .set("nextEncounterAt", value.nextEncounterAt)
        .set("encounterSerial", value.encounterSerial)
        .set("instances", value.instances)
        .set("discoveries", value.discoveries)
        .set("cooldownUntil", value.cooldownUntil)
        .set("lastEncounterAt", value.lastEncounterAt)
        .set("consumedCueIDs", value.consumedCueIDs)
        .set("themeInfluences", value.themeInfluences)
        .setOptional("introductionBudget", value.introductionBudget)
        .set("limits", value.limits)
        .set("settlements", value.settlements)
        .set("nextSettlementAt", value.nextSettlementAt)
        .set("settlementSerial", value.settlementSerial)
        .set("settlementBudget", value.settlementBudget)
        .set("nextVolcanoAt", value.nextVolcanoAt)
        .set("volcanoSerial", value.volcanoSerial)
        .setOptional("volcano", value.volcano)
        .set("succession", value.succession);
    return std::move(w).json();
}

WorldEcosystemState JsonCoding<WorldEcosystemState>::decode(const Json& value, const std::string& path)
{
    JsonReader r(value, path);
    // Keys are taken in field order so that the first bad one is the one named. The limits come sixteenth
    // in that order but are needed to make the value; read the earlier keys first, then the limits.
    const auto schemaVersion = r.required<std::int64_t>("schemaVersion");
    const auto ruleVersion = r.required<std::int64_t>("ruleVersion");
    const auto seed = r.required<std::uint64_t>("seed");
    const auto ageSeconds = r.required<double>("ageSeconds");
    const auto presentationTime = r.required<double>("presentationTime");
    const auto lastLogicTick = r.required<std::int64_t>("lastLogicTick");
    const auto nextEncounterAt = r.required<double>("nextEncounterAt");
    const auto encounterSerial = r.required<std::uint64_t>("encounterSerial");
    // The containers are not const, unlike the numbers above, so that they can be moved into the
    // state below instead of copied.
    auto instances = r.required<std::vector<tessavin::WorldEcosystemInstance>>("instances");
    auto discoveries = r.required<std::vector<tessavin::WorldDiscoveryFact>>("discoveries");
    auto cooldownUntil = r.required<std::map<WorldEncounterKind, double>>("cooldownUntil");
    auto lastEncounterAt = r.required<std::map<WorldEncounterKind, double>>("lastEncounterAt");
    auto consumedCueIDs = r.required<std::vector<std::string>>("consumedCueIDs");
    auto themeInfluences =
        r.required<std::map<WorldLifeTheme, tessavin::WorldThemeInfluence>>("themeInfluences");
    // Stays empty when the key is missing; no budget is made up here.
    auto introductionBudget = r.optional<tessavin::WorldIntroductionBudget>("introductionBudget");
    auto limits = r.required<tessavin::WorldDirectorLimits>("limits");

    // Uses the private constructor, open to this coder through friendship. The fields without a
    // key yet read hold their defaults.
    WorldEcosystemState state(limits);
    state.schemaVersion = schemaVersion;
    state.ruleVersion = ruleVersion;
    state.seed = seed;
    state.ageSeconds = ageSeconds;
    state.presentationTime = presentationTime;
    state.lastLogicTick = lastLogicTick;
    state.nextEncounterAt = nextEncounterAt;
    state.encounterSerial = encounterSerial;
    state.instances = std::move(instances);
    state.discoveries = std::move(discoveries);
    state.cooldownUntil = std::move(cooldownUntil);
    state.lastEncounterAt = std::move(lastEncounterAt);
    state.consumedCueIDs = std::move(consumedCueIDs);
    state.themeInfluences = std::move(themeInfluences);
    state.introductionBudget = std::move(introductionBudget);

    // Keys that documents from before the succession lack: missing means the value of a world without one.
    state.settlements = r.optionalOr<std::vector<tessavin::WorldSettlement>>("settlements", {});
    // A missing key gives 0, the same value the field has by default.
    state.nextSettlementAt = r.optionalOr<double>("nextSettlementAt", 0);
    state.settlementSerial = r.optionalOr<std::uint64_t>("settlementSerial", 0);
    state.settlementBudget = r.optionalOr<tessavin::WorldSettlementBudget>("settlementBudget", {});
    state.nextVolcanoAt = r.optionalOr<double>("nextVolcanoAt", 0);
    state.volcanoSerial = r.optionalOr<std::uint64_t>("volcanoSerial", 0);
    state.volcano = r.optional<tessavin::WorldVolcanoEvent>("volcano");

    // A stored clock is taken whole; the fallback below applies only when there is none.
    if (auto succession = r.optional<tessavin::WorldSuccessionClock>("succession")) {
        state.succession = std::move(*succession);
    } else {
        // Before awake time was kept, presentation time was the only clock the succession could have used.
        state.succession = tessavin::WorldSuccessionClock{};
        // Needs presentationTime to be set already. A document saved at 500 presentation seconds
        // resumes with 500 seconds awake, so due times set on that clock keep their meaning.
        state.succession.awakeTime = state.presentationTime;
        // Read from the settlement budget filled above, which is a default one if its key was
        // missing too.
        state.succession.lastSettledAt = state.settlementBudget.lastSettledAt;
    }
    return state;
}

} // namespace kit
