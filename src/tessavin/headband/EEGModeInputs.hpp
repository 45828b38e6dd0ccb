#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tessavin/ecosystem/WorldInputPolicy.hpp"
#include "tessavin/headband/PhysiologyContact.hpp"
#include "tessavin/headband/PhysiologySignalBlocker.hpp"
#include "tessavin/headband/PhysiologyTrend.hpp"
#include "tessavin/world/WorldInputSource.hpp"

namespace tessavin {

// The flat record of facts EEG mode's interface gathers once per tick from the settings, the live headband
// model, the analysis snapshot and the world input router.
struct EEGModeInputs {
    bool useMuse = false;
    WorldInputPolicy policy = WorldInputPolicy::natural;
    std::string connection = "idle";
    bool hasHelper = true;
    bool recoveryExhausted = false;
    int deviceCount = 0;
    bool hasLiveEEG = false;
    bool eegAvailable = false;
    PhysiologySignalBlocker signalBlocker = PhysiologySignalBlocker::warmingUp;
    std::optional<bool> headbandOn;
    bool moving = false;
    std::vector<PhysiologyContact> contact = std::vector<PhysiologyContact>(4, PhysiologyContact::unknown);
    bool calibrationCollecting = false;
    double calibrationSeconds = 0;
    bool baselineReady = false;
    PhysiologyTrend mind = PhysiologyTrend::unknown;
    PhysiologyTrend focus = PhysiologyTrend::unknown;
    bool synthetic = false;
    double syntheticTrend = 0.5;
    WorldInputSource routerSource = WorldInputSource::natural;

    bool operator==(const EEGModeInputs&) const = default;
};

} // namespace tessavin
