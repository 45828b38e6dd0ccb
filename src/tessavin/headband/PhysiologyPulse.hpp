#pragma once

#include <optional>
#include <string>
#include <utility>

namespace tessavin {

// The experimental optical pulse estimate.
struct PhysiologyPulse {
    std::optional<double> candidateBPM;
    std::optional<double> prvRMSSDMilliseconds;
    int validIntervalCount = 0;
    double windowSeconds = 0;
    std::optional<double> windowEnd;
    bool isValid = false;
    std::string reason = "等待连续脉搏数据";

    // The record with no estimate and the given cause.
    static PhysiologyPulse invalid(std::string reason)
    {
        PhysiologyPulse pulse;
        pulse.reason = std::move(reason);
        return pulse;
    }

    bool operator==(const PhysiologyPulse&) const = default;
};

} // namespace tessavin
