#pragma once

#include <string>
#include <vector>

#include "tessavin/headband/SensorQuality.hpp"

namespace tessavin {

// What the demonstration source shows for one second: a short waveform, the smoothed intensity and why.
struct SensorPreview {
    std::vector<double> waveform;
    double intensity = 0.5;
    SensorQuality quality = SensorQuality::unavailable;
    std::string message;
    std::string source;
    bool usable = false;

    bool operator==(const SensorPreview&) const = default;
};

} // namespace tessavin
