#pragma once

#include "kit/foundation/Json.hpp"
#include "tessavin/ecosystem/WorldEncounterKind.hpp"
#include "tessavin/ecosystem/WorldHabitat.hpp"
#include "tessavin/ecosystem/WorldInstanceSample.hpp"

#include <cstdint>
#include <string>

namespace tessavin {

/// One creature of one encounter. Made whole when the encounter is made and never changed.
struct WorldEcosystemInstance {
    /// The encounter's id, "-" and the instance's index within the encounter.
    std::string id;
    std::string encounterID;
    WorldEncounterKind scenario = WorldEncounterKind::lanternTide;
    /// The catalog creature shown.
    std::int64_t assetNumber = 0;
    WorldHabitat habitat = WorldHabitat::water;
    /// Presentation time at which the arrival begins.
    double startsAt = 0;
    double arrivalDuration = 0;
    double residentDuration = 0;
    double departureDuration = 0;
    /// Offset of the creature's own animation cycle, in seconds.
    double animationOffset = 0;
    double scale = 1;
    /// Peak intensity, 0 to 1.
    double strength = 0;
    /// Seed from which the renderer derives the creature's path.
    std::uint64_t routeSeed = 0;

    /// Presentation time at which the departure ends; the instance is alive for startsAt <= t < endsAt.
    /// The sum is taken in this order so every reader agrees to the last bit.
    double endsAt() const { return ((startsAt + arrivalDuration) + residentDuration) + departureDuration; }

    /// Where the visit stands at presentation time `t`: phase, progress, envelope and the fixed values the
    /// renderer needs. Any `t` is accepted; one before the start or not finite counts as the start.
    WorldInstanceSample sample(double t) const;

    friend bool operator==(const WorldEcosystemInstance&, const WorldEcosystemInstance&) = default;
};

} // namespace tessavin

namespace kit {
/// One JSON object, one key per field; reading is strict and names the key where it stopped.
template <> struct JsonCoding<tessavin::WorldEcosystemInstance> {
    static Json encode(const tessavin::WorldEcosystemInstance& value);
    static tessavin::WorldEcosystemInstance decode(const Json& value, const std::string& path);
};
} // namespace kit
