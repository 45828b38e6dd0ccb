#pragma once

#include "kit/foundation/Json.hpp"
#include "tessavin/ecosystem/WorldDirectorLimits.hpp"
#include "tessavin/ecosystem/WorldDiscoveryFact.hpp"
#include "tessavin/ecosystem/WorldEcosystemInstance.hpp"
#include "tessavin/ecosystem/WorldEncounterKind.hpp"
#include "tessavin/ecosystem/WorldIntroductionBudget.hpp"
#include "tessavin/ecosystem/WorldLifeTheme.hpp"
#include "tessavin/ecosystem/WorldSettlement.hpp"
#include "tessavin/ecosystem/WorldSettlementBudget.hpp"
#include "tessavin/ecosystem/WorldSuccessionClock.hpp"
#include "tessavin/ecosystem/WorldThemeInfluence.hpp"
#include "tessavin/ecosystem/WorldVolcanoEvent.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tessavin {

/// The whole persisted state of the living sea, stored under "ecosystem" in the user's record. A plain
/// value: the director is the only code that changes it. Times are seconds on the clock each field names.
struct WorldEcosystemState {
    /// The layout and rule versions this program writes.
    static constexpr std::int64_t currentSchemaVersion = 1;
    static constexpr std::int64_t currentRuleVersion = 1;
    /// A closed range of versions.
    struct VersionRange {
        std::int64_t lowerBound;
        std::int64_t upperBound;
        constexpr bool contains(std::int64_t version) const
        {
            return lowerBound <= version && version <= upperBound;
        }
    };
    /// The versions the director accepts.
    static constexpr VersionRange supportedSchemaVersions{1, 1};
    static constexpr VersionRange supportedRuleVersions{1, 1};

    /// Versions 1, every number zero (the limits too), every collection empty, no introduction budget and
    /// no volcano: not founded. The director refuses it (its limits are not in their clamped form), so a
    /// record holding it gets a fresh sea when it is loaded.
    WorldEcosystemState() : limits(WorldDirectorLimits::asStored(0, 0, 0, 0, 0)) {}

    std::int64_t schemaVersion = currentSchemaVersion;
    std::int64_t ruleVersion = currentRuleVersion;
    /// Every draw of the director derives from it.
    std::uint64_t seed = 0;
    /// World age: every valid update interval.
    double ageSeconds = 0;
    /// Presentation time: short updates while the sea was visible, the machine awake and motion not reduced.
    double presentationTime = 0;
    /// Index k of the last 5-second logic tick evaluated (tick k stands for presentation time 5k).
    std::int64_t lastLogicTick = 0;
    /// Earliest presentation time of the next encounter.
    double nextEncounterAt = 0;
    /// Encounters made so far; feeds encounter draws and ids.
    std::uint64_t encounterSerial = 0;
    /// Live encounter instances in creation order.
    std::vector<WorldEcosystemInstance> instances;
    /// Creatures shown at least once, ascending by asset number.
    std::vector<WorldDiscoveryFact> discoveries;
    /// Per kind, the presentation time before which that kind may not come again.
    std::map<WorldEncounterKind, double> cooldownUntil;
    /// Per kind, the presentation time it last came.
    std::map<WorldEncounterKind, double> lastEncounterAt;
    /// Life cues already taken in, oldest first.
    std::vector<std::string> consumedCueIDs;
    /// The latest influence of each theme.
    std::map<WorldLifeTheme, WorldThemeInfluence> themeInfluences;
    /// Absent only in a document written before introductions existed; the director adds one.
    std::optional<WorldIntroductionBudget> introductionBudget;
    WorldDirectorLimits limits;
    /// Settled species in the order they settled, the founders first.
    std::vector<WorldSettlement> settlements;
    /// Awake time at which the next natural settlement is due.
    double nextSettlementAt = 0;
    /// Settlements decided since founding; feeds settlement draws.
    std::uint64_t settlementSerial = 0;
    WorldSettlementBudget settlementBudget;
    /// Presentation time at which the next eruption is due.
    double nextVolcanoAt = 0;
    /// Eruptions so far; feeds volcano draws and ids.
    std::uint64_t volcanoSerial = 0;
    /// The eruption under way.
    std::optional<WorldVolcanoEvent> volcano;
    WorldSuccessionClock succession;

    /// The asset numbers of `settlements`.
    std::set<std::int64_t> settledAssetNumbers() const;
    /// The settled species together with those decided but not yet shown.
    std::set<std::int64_t> decidedAssetNumbers() const;
    /// True when the founders were added to a world that already had an age.
    bool predatesSuccession() const;
    /// The first settlement of that species, if any.
    std::optional<WorldSettlement> settlement(std::int64_t assetNumber) const;

    /// True when what the renderers draw from the sea's history changed: another seed, another list of
    /// settlements, or another eruption (by id). Creatures, ages, clocks and budgets move on every update
    /// and reach the renderers with every send, so they do not count.
    bool presentationDiffers(const WorldEcosystemState& other) const;

    /// All fields equal; maps compare as maps.
    friend bool operator==(const WorldEcosystemState&, const WorldEcosystemState&) = default;

  private:
    friend struct kit::JsonCoding<WorldEcosystemState>;
    /// Founding is the director's: a fresh world comes from WorldDirector::founded, which makes it here.
    friend class WorldDirector;
    /// Every field at its zero value under the given limits, before anything is read or founded.
    explicit WorldEcosystemState(const WorldDirectorLimits& limits) : limits(limits) {}
    /// The state a world is founded from: the seed, the limits as given, the first encounter's delay and
    /// an empty introduction budget; nothing settled yet.
    WorldEcosystemState(std::uint64_t seed, const WorldDirectorLimits& limits);
};

} // namespace tessavin

namespace kit {
/// The "ecosystem" object of the record file. Writing leaves out an absent introduction budget and
/// volcano; reading is strict for the required keys, fills the keys later versions of the document
/// added when they are missing, and throws JsonDecodingError naming the key where it stopped.
template <> struct JsonCoding<tessavin::WorldEcosystemState> {
    static Json encode(const tessavin::WorldEcosystemState& value);
    static tessavin::WorldEcosystemState decode(const Json& value, const std::string& path);
};
} // namespace kit
