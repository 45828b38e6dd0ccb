#pragma once

#include <string>

#include "tessavin/headband/SensorQuality.hpp"

namespace tessavin {

// Whether a headband model can feed the demonstration source directly (none can yet).
struct SensorDeviceAvailability {
    std::string model;
    SensorQuality quality = SensorQuality::unavailable;
    std::string message;

    bool operator==(const SensorDeviceAvailability&) const = default;
};

} // namespace tessavin
