/*
 * Gathers the results of one analysis moment in a plain value that can be copied and compared. Its
 * member defaults describe the state before any data: channels waiting, the blocker warming up,
 * the trend unknown and the measured numbers absent. Code that fills it in can therefore set just
 * what it knows.
 */
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "tessavin/headband/EEGBandPowers.hpp"
#include "tessavin/headband/PhysiologyCalibration.hpp"
#include "tessavin/headband/PhysiologyContact.hpp"
#include "tessavin/headband/PhysiologyContext.hpp"
#include "tessavin/headband/PhysiologyEstimate.hpp"
#include "tessavin/headband/PhysiologyMotion.hpp"
#include "tessavin/headband/PhysiologyPulse.hpp"
#include "tessavin/headband/PhysiologyQuality.hpp"
#include "tessavin/headband/PhysiologySignalBlocker.hpp"
#include "tessavin/headband/PhysiologySpO2.hpp"
#include "tessavin/headband/PhysiologyTrend.hpp"

namespace tessavin {

// Everything the physiology analysis says at one moment. A default-made snapshot is the neutral one.
struct PhysiologySnapshot {
    std::string algorithmVersion = "velmora-physiology-2.4.0";
    std::vector<std::string> channelNames{"TP9", "AF7", "AF8", "TP10"};
    // With these defaults a window holds 256 × 4 = 1024 samples and spans four subwindows; a step
    // of one second makes neighbouring windows share three seconds.
    double sampleRate = 256;
    double windowSeconds = 4;
    double stepSeconds = 1;
    double subwindowSeconds = 1;
    PhysiologyContext context = PhysiologyContext::eyesOpenWork;
    std::array<PhysiologyQuality, 4> channelQuality{PhysiologyQuality::waiting, PhysiologyQuality::waiting,
                                                    PhysiologyQuality::waiting, PhysiologyQuality::waiting};
    // Three states: absent means not known, which a reader must keep apart from `false`.
    std::optional<bool> headbandOn;
    std::array<std::optional<bool>, 4> contactGood{};
    std::array<PhysiologyContact, 4> contact{PhysiologyContact::unknown, PhysiologyContact::unknown,
                                             PhysiologyContact::unknown, PhysiologyContact::unknown};
    std::array<std::optional<bool>, 4> sdkSignalGood{};
    bool sdkSignalQualityAdvisory = false;
    std::array<std::optional<EEGBandPowers>, 4> channelBands{};
    std::optional<EEGBandPowers> aggregateBands;
    std::vector<int> usableEEGChannels;
    std::string signalReason = "等待连续脑电子窗";
    // Has to be spelled out, since a value-initialised blocker would be `none`, the case for an
    // analysable signal. It agrees with `blockerFor(waiting)`, the verdict each channel starts
    // with.
    PhysiologySignalBlocker signalBlocker = PhysiologySignalBlocker::warmingUp;
    double qualityValidFraction = 0;
    PhysiologyEstimate mind;
    PhysiologyEstimate focus;
    std::optional<double> windowStart;
    std::optional<double> windowEnd;
    PhysiologyTrend trend = PhysiologyTrend::unknown;
    std::string trendReason = "请先收集当前情境的个人基线";
    std::optional<double> experimentalLogRatio;
    std::optional<double> baselineStandardizedDifference;
    PhysiologyCalibration calibration;
    PhysiologyMotion motion;
    PhysiologyPulse pulse;
    PhysiologySpO2 spo2;

    // Counts entries only: none or one gives false, two give true. It looks neither at
    // `signalBlocker` nor at which channels they are.
    bool eegAvailable() const { return usableEEGChannels.size() >= 2; }

    // Compares member by member, version and reason texts included. A NaN in a number makes a
    // snapshot unequal even to its own copy.
    bool operator==(const PhysiologySnapshot&) const = default;
};

} // namespace tessavin
