#pragma once

#include "tessavin/ecosystem/WorldInstanceSample.hpp"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace velmora {

// How the catalog is shown: produced by the application model (with developer overrides), read by the
// renderer every frame and by the menu-bar planet.
struct WorldCatalogSettings {
    bool enabled = false;      // developer display of the whole catalog
    std::string zone = "all";  // "all" or one zone word
    std::int64_t selected = 0; // catalog number of the inspected asset
    bool inspect = false;
    bool isolate = false;
    bool paused = false;
    float speed = 1.0f;   // catalog clock rate, clamped to 0...2 by the renderer
    float timeOffset = 0; // seconds added to the catalog clock
    float inspectionDistance = 1.0f;
    float inspectionAngle = 0.4f;
    bool forceDetail = false;
    bool luminousDrift = true;
    float glowStrength = 1.0f;
    std::int64_t scenicSite = 0;
    bool ecosystemEnabled = false;
    std::vector<tessavin::WorldInstanceSample> ecosystemSamples;
    std::map<std::int64_t, float> settled; // catalog number → settling progress 0...1
    float localGlowGain = 1.0f;
    float localMotionGain = 1.0f;
    float localPulsePhase = 0;

    /// The same living-world content with every developer display override back at its default, so
    /// hiding the developer tools leaves no inspection or paused catalog behind.
    WorldCatalogSettings withoutDeveloperOverrides() const;

    bool operator==(const WorldCatalogSettings&) const = default;
};

} // namespace velmora
