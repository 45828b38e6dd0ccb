#pragma once

namespace tessavin {

// Progress of the personal baseline of the current context.
struct PhysiologyCalibration {
    bool isCollecting = false;
    bool isReady = false;
    double cleanSeconds = 0;
    double requiredCleanSeconds = 32;
    int independentWindowCount = 0;

    bool operator==(const PhysiologyCalibration&) const = default;
};

} // namespace tessavin
