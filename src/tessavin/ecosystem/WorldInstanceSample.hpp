/*
 * Carries one moment of a visit as a plain value, filled by WorldEcosystemInstance::sample.
 */
#pragma once

#include "tessavin/ecosystem/WorldEncounterKind.hpp"
#include "tessavin/ecosystem/WorldHabitat.hpp"
#include "tessavin/ecosystem/WorldInstancePhase.hpp"

#include <cstdint>
#include <string>

namespace tessavin {

/// What the renderer receives for one instance at one time. Never stored.
struct WorldInstanceSample {
    std::string instanceID;
    std::string encounterID;
    WorldEncounterKind scenario = WorldEncounterKind::lanternTide;
    std::int64_t assetNumber = 0;
    WorldHabitat habitat = WorldHabitat::water;
    WorldInstancePhase phase = WorldInstancePhase::arriving;
    // Fraction of the current phase; 1 once finished.
    double phaseProgress = 0;
    // Fraction of the whole visit, capped at 1.
    double travelProgress = 0;
    // Seconds since the start, never negative; keeps growing after the visit ends.
    double localTime = 0;
    double animationOffset = 0;
    // Envelope times strength; 0 once finished.
    double intensity = 0;
    double scale = 1;
    std::uint64_t routeSeed = 0;
    // True only for windowWind.
    bool accentsExistingScenery = false;

    friend bool operator==(const WorldInstanceSample&, const WorldInstanceSample&) = default;
};

} // namespace tessavin
