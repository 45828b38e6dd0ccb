#pragma once

#include <optional>
#include <vector>

namespace tessavin {

// Head motion from the accelerometer and the gyroscope.
struct PhysiologyMotion {
    std::optional<std::vector<double>> accelerationG;
    std::optional<std::vector<double>> gyroscopeDPS;
    std::optional<double> accelerationMagnitudeG;
    std::optional<double> rotationSpeedDPS;
    bool moving = false;
    bool isFresh = false;

    bool operator==(const PhysiologyMotion&) const = default;
};

} // namespace tessavin
