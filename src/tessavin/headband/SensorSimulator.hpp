#pragma once

#include <cstdint>
#include <vector>

#include "kit/foundation/Date.hpp"
#include "tessavin/headband/SensorFault.hpp"
#include "tessavin/headband/SensorFrame.hpp"

namespace tessavin {

// The synthetic demonstration wave, one half-second frame per call, with a fault the lab can inject.
struct SensorSimulator {
    double demoIntensity = 0.5;
    SensorFault fault = SensorFault::normal;
    std::uint64_t sequence = 0;

    SensorFrame next(kit::Date now, double uptime);

    // 16 samples at 32 Hz ending at `time`, oldest first: a larger and faster wave for a higher intensity.
    static std::vector<double> waveform(double time, double intensity);
};

} // namespace tessavin
