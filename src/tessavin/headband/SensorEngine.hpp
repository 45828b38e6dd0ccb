#pragma once

#include <array>
#include <string_view>

#include "kit/foundation/Date.hpp"
#include "tessavin/headband/ReplayAdapter.hpp"
#include "tessavin/headband/SensorDeviceAvailability.hpp"
#include "tessavin/headband/SensorFault.hpp"
#include "tessavin/headband/SensorMode.hpp"
#include "tessavin/headband/SensorQualityGate.hpp"
#include "tessavin/headband/SensorSimulator.hpp"

namespace tessavin {

// The non-EEG demonstration source: once a second a preview from nothing (off), the synthetic generator or a
// replayed clip, every frame passed through the quality gate. It does no input or output of its own.
class SensorEngine {
  public:
    explicit SensorEngine(SensorMode mode = SensorMode::off);

    static std::array<SensorDeviceAvailability, 2> deviceAvailability();

    SensorMode mode() const { return mode_; }
    // Another mode starts the gate, the simulator and the replay over; the same mode changes nothing.
    void setMode(SensorMode mode);

    SensorFault fault = SensorFault::normal;
    double demoIntensity = 0.5;

    SensorPreview tick(kit::Date now, double uptime);

    // Decodes and validates a clip, then plays it; on failure throws and leaves the engine as it was.
    void loadReplay(std::string_view bytes);

    const SensorQualityGate& gate() const { return gate_; }
    const ReplayAdapter& replay() const { return replay_; }

  private:
    SensorMode mode_;
    SensorSimulator simulator_;
    SensorQualityGate gate_{3, 2};
    ReplayAdapter replay_ = ReplayAdapter::syntheticDemo();
};

} // namespace tessavin
