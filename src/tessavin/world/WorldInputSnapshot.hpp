#pragma once

#include "tessavin/world/WorldInputOrigin.hpp"
#include "tessavin/world/WorldInputReason.hpp"
#include "tessavin/world/WorldInputSource.hpp"

#include <optional>
#include <string_view>

namespace tessavin {

/// The routed body-signal state of one world update: what acts, why, on which samples, and the four gains,
/// each already held within its bounds.
struct WorldInputSnapshot {
    /// The version of the routing rules, shown by the world response panel.
    static constexpr std::string_view currentVersion = "velmora-world-input-1.0.1";

    WorldInputSource source = WorldInputSource::natural;
    WorldInputReason reason = WorldInputReason::naturalPolicy;
    WorldInputReason eegReason = WorldInputReason::noData;
    WorldInputReason motionReason = WorldInputReason::noData;
    WorldInputReason pulseReason = WorldInputReason::noData;
    bool isPreview = false;
    /// Origin of the acting stream.
    std::optional<WorldInputOrigin> origin;
    /// End of the newest sample that acts.
    std::optional<double> sampleEnd;
    /// Start of the acting stream's continuous run.
    std::optional<double> validSince;
    double eegContinuousSeconds = 0;
    double stillSeconds = 0;
    double localGlowGain = 1; // 0.88 … 1.12
    double motionGain = 1;    // 0.9 … 1.1
    double audioGain = 1;     // 0.94 … 1.06
    double pulsePeriod = 7.5; // 6 … 9 s

    std::string_view version() const { return currentVersion; }

    friend bool operator==(const WorldInputSnapshot&, const WorldInputSnapshot&) = default;
};

} // namespace tessavin
