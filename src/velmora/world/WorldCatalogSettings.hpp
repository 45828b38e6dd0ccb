#pragma once

#include "tessavin/world/WorldInstanceSample.hpp"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace velmora {

/// What the world catalog draws: the developer display overrides chosen in the tools panel and the lab,
/// and the living world's content that the model and the renderer fill in for each frame.
struct WorldCatalogSettings {
    // Developer display overrides.
    bool enabled = false;
    std::string zone = "all";
    std::int64_t selected = 0;
    bool inspect = false;
    bool isolate = false;
    bool paused = false;
    float speed = 1.0f;
    float timeOffset = 0;
    float inspectionDistance = 1.0f;
    float inspectionAngle = 0.4f;
    bool forceDetail = false;
    bool luminousDrift = true;
    float glowStrength = 1.0f;
    std::int64_t scenicSite = 0;

    // The living world's content.
    bool ecosystemEnabled = false;
    std::vector<tessavin::WorldInstanceSample> ecosystemSamples;
    std::map<std::int64_t, float> settled;
    float localGlowGain = 1.0f;
    float localMotionGain = 1.0f;
    float localPulsePhase = 0;

    /// The same living-world content with every developer override back at its default, so hiding the
    /// developer tools leaves no inspection or paused catalog behind.
    WorldCatalogSettings withoutDeveloperOverrides() const;

    friend bool operator==(const WorldCatalogSettings&, const WorldCatalogSettings&) = default;
};

} // namespace velmora
