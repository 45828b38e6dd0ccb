#pragma once

#include <string>

namespace velmora {

/// What an EEG mode control asks the centre for. Equal when the case and the payload are equal (trends
/// compared exactly).
struct EEGModeAction {
    enum class Kind {
        connect,
        syntheticTrend,
        start,
        retry,
        stop,
        stopScan,
        calibrate,
        chooseBridge,
        startSynthetic,
        endSynthetic,
        openLab,
    };

    Kind kind = Kind::start;
    std::string deviceID; // connect
    double trend = 0;     // syntheticTrend

    static EEGModeAction plain(Kind kind) { return EEGModeAction{kind, {}, 0}; }
    static EEGModeAction connect(std::string id) { return EEGModeAction{Kind::connect, std::move(id), 0}; }
    static EEGModeAction syntheticTrend(double value)
    {
        return EEGModeAction{Kind::syntheticTrend, {}, value};
    }

    bool operator==(const EEGModeAction&) const = default;
};

} // namespace velmora
