#pragma once

#include <map>
#include <string>

#include "tessavin/headband/BiofeedbackMeasurement.hpp"
#include "tessavin/headband/MuseSignalPipeline.hpp"
#include "tessavin/headband/MuseStreamHealth.hpp"
#include "tessavin/headband/PhysiologySnapshot.hpp"
#include "tessavin/headband/PhysiologyTrend.hpp"
#include "tessavin/world/WorldEEGInput.hpp"
#include "tessavin/world/WorldInputIdentity.hpp"
#include "tessavin/world/WorldMotionInput.hpp"
#include "tessavin/world/WorldPulseInput.hpp"

namespace tessavin {

// The headband's state as the world reads it: the EEG trend, head motion and the optical pulse, each with
// a freshness or validity flag. Holds nothing, reads no clock, never fails; all three inputs come back every
// time, also with nothing connected.
namespace MuseWorldInputAdapter {

struct Inputs {
    WorldEEGInput eeg;
    WorldMotionInput motion;
    WorldPulseInput pulse;

    bool operator==(const Inputs&) const = default;
};

// What the adapter reads from the signal pipeline, gathered so the rules can be shown without one.
struct PipelineFacts {
    PhysiologySnapshot snapshot;
    PhysiologyTrend feedback = PhysiologyTrend::unknown;
    bool eegFresh = false;
    std::map<std::string, MuseStreamHealth, std::less<>> health;
};

inline constexpr double pulseArrivalWindow = 0.5;

Inputs inputs(const MuseSignalPipeline& pipeline, const WorldInputIdentity& identity, bool connected,
              bool feedbackEnabled, double now);
Inputs inputs(const PipelineFacts& facts, const WorldInputIdentity& identity, bool connected,
              bool feedbackEnabled, double now);
bool bodyContactUsable(const PhysiologySnapshot& snapshot);
BiofeedbackMeasurement bodyMeasurement(const PhysiologySnapshot& snapshot, bool receiving);

} // namespace MuseWorldInputAdapter

} // namespace tessavin
