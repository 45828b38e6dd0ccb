#pragma once

#include "kit/foundation/Date.hpp"
#include "velmora/values/AuroraSceneSettings.hpp"
#include "velmora/values/RestBreathingStyle.hpp"

#include <optional>
#include <string>

namespace velmora {

/// The values the model hands focus protection with every synchronisation, for its panels to show.
struct ProtectionPresentationValues {
    /// Finite and not negative; 0 otherwise.
    double remainingSeconds = 0;
    std::string recoveryPrompt;
    kit::Date breathingEpoch;
    RestBreathingStyle breathingStyle = RestBreathingStyle::aurora;
    double inhaleSeconds = 4;
    double exhaleSeconds = 6;
    bool breathingRequested = false;
    bool reducedMotion = false;
    double worldProgress = 0;
    double worldRichness = 0.4;
    AuroraSceneSettings aurora;
    bool canPostponeRest = false;
    std::optional<std::string> nextStep;

    friend bool operator==(const ProtectionPresentationValues&,
                           const ProtectionPresentationValues&) = default;
};

} // namespace velmora
