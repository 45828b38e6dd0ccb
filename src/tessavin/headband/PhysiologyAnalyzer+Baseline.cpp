// Personal baseline per context and the mind and focus trends measured against it.
#include <algorithm>
#include <cmath>

#include "kit/foundation/Numeric.hpp"
#include "tessavin/headband/PhysiologyAnalyzer.hpp"

namespace tessavin {
namespace {

// The number 32 is also written out in startCalibration and setContext, so a change has to be made
// in all three places.
constexpr int requiredWindows = 32;
const std::string mindReason = "α相关频谱相对个人基线；不是官方评分或心理状态判定";
const std::string focusReason = "β/(α+θ)频谱相对个人基线；不是官方评分或心理状态判定";

PhysiologyCalibration notCollecting()
{
    return PhysiologyCalibration{};
}

} // namespace

// The limits are exclusive: 1.0 and -1.0 are still similar. NaN fails both comparisons and ends as
// similar too.
PhysiologyTrend PhysiologyAnalyzer::trendForStandardizedDifference(double z)
{
    if (z > 1)
        return PhysiologyTrend::higher;
    if (z < -1)
        return PhysiologyTrend::lower;
    return PhysiologyTrend::similar;
}

// Adds the band powers over the channels first and then takes two log ratios, so stronger channels
// weigh more and a common gain cancels out. With theta 1, alpha 2 and beta 1, mind is log(2/2) = 0
// and focus is log(1/3), about -1.10.
std::optional<PhysiologyAnalyzer::Feature> PhysiologyAnalyzer::feature(std::span<const EEGBandPowers> powers)
{
    if (powers.empty())
        return std::nullopt;
    double theta = 0;
    double alpha = 0;
    double beta = 0;
    for (const auto& each : powers) {
        theta += each.theta;
        alpha += each.alpha;
        beta += each.beta;
    }
    // The floors keep zero out of the logarithms and the divisions. A NaN sum fails the
    // comparisons and gives no feature.
    if (alpha > 1e-8 && beta > 1e-8 && theta + beta > 1e-8 && theta + alpha > 1e-8) {
        return Feature{std::log(alpha / (theta + beta)), std::log(beta / (theta + alpha))};
    }
    return std::nullopt;
}

std::optional<PhysiologyAnalyzer::Feature>
PhysiologyAnalyzer::feature(const std::array<ChannelResult, 4>& subwindow, const std::vector<int>& channels)
{
    std::vector<EEGBandPowers> powers;
    powers.reserve(channels.size());
    for (int c : channels) {
        const auto& result = subwindow[static_cast<std::size_t>(c)];
        // One missing channel voids the whole subwindow. Averaging over the rest would give a
        // value that cannot be compared with a baseline from the full set.
        if (!result.second)
            return std::nullopt;
        powers.push_back(*result.second);
    }
    return feature(powers);
}

std::vector<std::string> PhysiologyAnalyzer::channelNames(const std::vector<int>& channels) const
{
    std::vector<std::string> names;
    names.reserve(channels.size());
    for (int channel : channels) {
        // Indexes without a name are skipped, so the result can be shorter than the input.
        if (channel >= 0 && static_cast<std::size_t>(channel) < snapshot_.channelNames.size()) {
            names.push_back(snapshot_.channelNames[static_cast<std::size_t>(channel)]);
        }
    }
    return names;
}

void PhysiologyAnalyzer::clearEstimates(const std::string& reason,
                                        std::optional<std::vector<std::string>> channels)
{
    std::vector<std::string> names;
    // The names come from the caller, else from the baseline of this context, else from the
    // running calibration, else they stay empty.
    if (channels) {
        names = std::move(*channels);
    } else if (auto found = baseline_.find(snapshot_.context); found != baseline_.end()) {
        names = channelNames(found->second.channels);
    } else if (calibrationChannels_) {
        names = channelNames(*calibrationChannels_);
    }
    snapshot_.mind = PhysiologyEstimate{PhysiologyTrend::unknown, reason, std::nullopt, std::nullopt, names};
    // The names are moved here because this is their last use; mind above needed its copy first.
    snapshot_.focus =
        PhysiologyEstimate{PhysiologyTrend::unknown, reason, std::nullopt, std::nullopt, std::move(names)};
    snapshot_.baselineStandardizedDifference.reset();
    snapshot_.experimentalLogRatio.reset();
    snapshot_.trend = PhysiologyTrend::unknown;
    snapshot_.trendReason = reason;
}

// Affects the baselines of all contexts, whereas startCalibration erases just the current one.
void PhysiologyAnalyzer::discardBaselines()
{
    baseline_.clear();
    baselineSamples_.clear();
    calibrationChannels_.reset();
    lastCalibrationWindowEnd_.reset();
    snapshot_.calibration = notCollecting();
}

void PhysiologyAnalyzer::startCalibration(std::optional<std::vector<int>> channels)
{
    // The old baseline goes before the channels are checked, so a refused request also leaves this
    // context without one.
    baseline_.erase(snapshot_.context);
    baselineSamples_.clear();
    lastCalibrationWindowEnd_.reset();
    if (channels) {
        // Duplicates are removed before counting: {2, 0, 2} becomes {0, 2} and is accepted, {1, 1}
        // becomes {1} and is refused.
        std::sort(channels->begin(), channels->end());
        channels->erase(std::unique(channels->begin(), channels->end()), channels->end());
        const bool outside =
            std::any_of(channels->begin(), channels->end(), [](int c) { return c < 0 || c > 3; });
        if (channels->size() < 2 || outside) {
            snapshot_.calibration = notCollecting();
            clearEEG(PhysiologyQuality::invalidMetadata);
            return;
        }
    }
    // Without a given set, analyzeEstimates fixes it from the first window with two good channels.
    calibrationChannels_ = std::move(channels);
    snapshot_.calibration = PhysiologyCalibration{true, false, 0, 32, 0};
    clearEEG(PhysiologyQuality::waiting);
}

void PhysiologyAnalyzer::setContext(PhysiologyContext context)
{
    // Setting the same context again must not disturb a running calibration.
    if (snapshot_.context == context)
        return;
    snapshot_.context = context;
    baselineSamples_.clear();
    calibrationChannels_.reset();
    lastCalibrationWindowEnd_.reset();
    snapshot_.calibration = notCollecting();
    // Finished baselines are kept per context, so returning to a calibrated one is ready at once.
    // A calibration that was still collecting is lost on the switch.
    if (baseline_.contains(context)) {
        snapshot_.calibration.isReady = true;
        snapshot_.calibration.cleanSeconds = 32;
        snapshot_.calibration.independentWindowCount = 32;
    }
    clearEEG(PhysiologyQuality::waiting);
}

bool PhysiologyAnalyzer::motionGateOpen(double t) const
{
    if (!lastAccelerationTime_ || !lastGyroscopeTime_)
        return false;
    for (double last : {*lastAccelerationTime_, *lastGyroscopeTime_}) {
        const double age = t - last;
        // Written as a negated range so that a NaN age closes the gate. At t = 10, a last reading
        // at 8.5 passes and one at 7.5 does not; a reading slightly ahead of t is tolerated.
        if (!(age >= -0.1 && age <= 2))
            return false;
    }
    return !snapshot_.motion.moving && artifactUntil_ < t;
}

// Works in three steps: check the motion gate, add finished windows to a running calibration, then
// compare the current subwindows with the baseline. The calibration step comes first so that a
// baseline completed in this pass is already used by the comparison.
void PhysiologyAnalyzer::analyzeEstimates(double t, bool collectCalibration, const ResultMatrix& results)
{
    if (!motionGateOpen(t)) {
        clearEstimates("运动数据缺失、过期或有明显头动，暂停解释");
        return;
    }

    if (collectCalibration && snapshot_.calibration.isCollecting) {
        // Windows and result rows belong together by index, and the loop ends with the shorter
        // list.
        for (std::size_t w = 0; w < eegWindows_.size() && w < results.size(); ++w) {
            const EEGWindow& window = eegWindows_[w];
            // The subwindow that completed in this very pass is too fresh to be judged independent.
            if (t - window.lastTime() < 511.0 / 512.0)
                continue;
            // A window must start strictly after the last one used ended, so no EEG sample enters
            // the baseline twice. After a window ending at 40.0, one starting at 39.5 is skipped.
            if (lastCalibrationWindowEnd_ && !(*lastCalibrationWindowEnd_ < window.firstTime()))
                continue;
            // Motion data has to cover the window from its start, with 0.1 s of slack; otherwise
            // head movement during it could go unnoticed.
            if (!motionCoverageStart_ || *motionCoverageStart_ > window.firstTime() + 0.1)
                continue;

            std::vector<int> good;
            for (int c = 0; c < 4; ++c) {
                if (results[w][static_cast<std::size_t>(c)].second)
                    good.push_back(c);
            }
            // The first window with two good channels fixes the set for the whole calibration.
            // Later windows need all of these channels and are skipped if one is missing.
            if (!calibrationChannels_ && good.size() >= 2)
                calibrationChannels_ = good;
            if (!calibrationChannels_)
                continue;
            auto sample = feature(results[w], *calibrationChannels_);
            if (!sample)
                continue;

            baselineSamples_.push_back(*sample);
            lastCalibrationWindowEnd_ = window.lastTime();
            const int count = static_cast<int>(baselineSamples_.size());
            snapshot_.calibration.independentWindowCount = count;
            // Each independent window counts as one clean second, so both numbers run together up
            // to requiredWindows.
            snapshot_.calibration.cleanSeconds = count;
            if (count >= requiredWindows) {
                std::vector<double> minds;
                std::vector<double> focuses;
                for (const auto& each : baselineSamples_) {
                    minds.push_back(each.mind);
                    focuses.push_back(each.focus);
                }
                SpectralReference reference;
                reference.channels = *calibrationChannels_;
                // Medians keep a few odd windows from shifting the center.
                reference.mindCenter = kit::median(minds);
                reference.focusCenter = kit::median(focuses);
                std::vector<double> mindSpread;
                std::vector<double> focusSpread;
                for (const auto& each : baselineSamples_) {
                    mindSpread.push_back(std::fabs(each.mind - reference.mindCenter));
                    focusSpread.push_back(std::fabs(each.focus - reference.focusCenter));
                }
                // The factor 1.4826 makes a median absolute deviation comparable to a standard
                // deviation for normally distributed data. The floor keeps a very steady baseline
                // from turning tiny changes into large scores: a median spread of 0.05 gives 0.074
                // and is raised to 0.15, while 0.2 gives about 0.297 and stays.
                reference.mindScale = std::max(1.4826 * kit::median(mindSpread), 0.15);
                reference.focusScale = std::max(1.4826 * kit::median(focusSpread), 0.15);
                baseline_[snapshot_.context] = reference;
                snapshot_.calibration.isCollecting = false;
                snapshot_.calibration.isReady = true;
                break;
            }
        }
    }

    // Looked up after the calibration step, which may just have stored the baseline. The pointer
    // stays valid as nothing below changes the map.
    const SpectralReference* reference = nullptr;
    if (auto found = baseline_.find(snapshot_.context); found != baseline_.end())
        reference = &found->second;
    // A baseline can be compared on its own channels alone, so they take precedence over the
    // calibration set and the currently usable ones.
    std::vector<int> channels;
    if (reference)
        channels = reference->channels;
    else if (calibrationChannels_)
        channels = *calibrationChannels_;
    else
        channels = snapshot_.usableEEGChannels;
    const auto names = channelNames(channels);

    // Like clearEstimates, but always reports the channels chosen above.
    auto neutral = [&](const std::string& reason) {
        snapshot_.mind =
            PhysiologyEstimate{PhysiologyTrend::unknown, reason, std::nullopt, std::nullopt, names};
        snapshot_.focus =
            PhysiologyEstimate{PhysiologyTrend::unknown, reason, std::nullopt, std::nullopt, names};
        snapshot_.baselineStandardizedDifference.reset();
        snapshot_.experimentalLogRatio.reset();
        snapshot_.trend = PhysiologyTrend::unknown;
        snapshot_.trendReason = reason;
    };

    const auto& usable = snapshot_.usableEEGChannels;
    const bool allUsable = std::all_of(channels.begin(), channels.end(), [&](int c) {
        return std::find(usable.begin(), usable.end(), c) != usable.end();
    });
    // The size test is needed as well, since an empty list would pass as all usable. A missing
    // baseline channel is not replaced by another usable one.
    if (channels.size() < 2 || !allUsable) {
        neutral(!reference && !calibrationChannels_ ? "等待至少两路同时合格的信号"
                                                    : "固定基线通道暂不可用；保留其他通道的频谱");
        return;
    }

    std::vector<double> minds;
    std::vector<double> focuses;
    // Subwindows that lack one of the channels are left out; at least two must remain for the
    // medians.
    for (const auto& row : results) {
        if (auto value = feature(row, channels)) {
            minds.push_back(value->mind);
            focuses.push_back(value->focus);
        }
    }
    if (minds.size() < 2) {
        neutral("固定通道组合等待同时合格的连续子窗");
        return;
    }
    const double mindNow = kit::median(minds);
    const double focusNow = kit::median(focuses);

    if (!reference) {
        // This comes first because it empties the estimates; the raw log features are then filled
        // in, so values can be shown without a trend.
        clearEstimates(snapshot_.calibration.isCollecting ? "正在收集32秒独立干净子窗"
                                                          : "信号可用，请先建立当前情境的个人基线",
                       names);
        snapshot_.mind.experimentalLogFeature = mindNow;
        snapshot_.focus.experimentalLogFeature = focusNow;
        snapshot_.experimentalLogRatio = focusNow;
        return;
    }
    // Distance from the personal center in units of the baseline's spread. With center 0.20 and
    // scale 0.15, a current 0.38 gives 1.2 and reads as higher, while 0.30 gives 0.67 and reads as
    // similar.
    const double zMind = (mindNow - reference->mindCenter) / reference->mindScale;
    const double zFocus = (focusNow - reference->focusCenter) / reference->focusScale;
    snapshot_.mind =
        PhysiologyEstimate{trendForStandardizedDifference(zMind), mindReason, zMind, mindNow, names};
    snapshot_.focus =
        PhysiologyEstimate{trendForStandardizedDifference(zFocus), focusReason, zFocus, focusNow, names};
    // The overall trend, ratio and difference repeat the focus estimate; mind is reported just in
    // its own field.
    snapshot_.trend = snapshot_.focus.trend;
    snapshot_.trendReason = focusReason;
    snapshot_.experimentalLogRatio = focusNow;
    snapshot_.baselineStandardizedDifference = zFocus;
}

} // namespace tessavin
