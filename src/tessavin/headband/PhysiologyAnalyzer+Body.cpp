// Head motion from the accelerometer and gyroscope, the optical pulse estimate and the blood-oxygen slot.
#include <algorithm>
#include <cmath>

#include "kit/foundation/Numeric.hpp"
#include "tessavin/headband/PhysiologyAnalyzer.hpp"

namespace tessavin {
namespace {

// Sample rate in Hz that ingestPPG demands, and the factor that turns sample counts into seconds
// here.
constexpr double pulseRate = 64;
// 2560 samples are 40 s at 64 Hz, which leaves room for the 30 s of peaks that RMSSD needs.
constexpr std::size_t pulseWindowLimit = 2560;
// 640 samples are 10 s, the least that analyzePulse is given.
constexpr std::size_t pulseWindowMinimum = 640;
constexpr int pulseCadence = 64;
constexpr int detrendHalfWidth = 48;
// Equal to detrendHalfWidth, so every peak candidate was detrended with a full 97-sample mean. It
// also keeps the neighbours i - 1 and i + 1 in range.
constexpr int peakMargin = 48;

// The size test comes before length() in ingestMotion, which indexes 0 to 2 unchecked. A single
// NaN or infinite axis rejects the whole vector.
bool validVector(const std::optional<std::vector<double>>& vector)
{
    return vector && vector->size() == 3 &&
           std::all_of(vector->begin(), vector->end(), [](double v) { return std::isfinite(v); });
}

double length(const std::vector<double>& v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

} // namespace

// A small negative age is allowed because t may come from another stream that runs slightly
// behind. With the last sample at 10.0, times from 9.9 to 12.0 count as fresh.
bool PhysiologyAnalyzer::accelerationFresh(double t) const
{
    if (!lastAccelerationTime_)
        return false;
    const double age = t - *lastAccelerationTime_;
    return age >= -0.1 && age <= 2;
}

bool PhysiologyAnalyzer::gyroscopeFresh(double t) const
{
    if (!lastGyroscopeTime_)
        return false;
    const double age = t - *lastGyroscopeTime_;
    return age >= -0.1 && age <= 2;
}

// Handles the two sensors independently, so either may be absent or invalid in a call. A sample
// older than the last one of its sensor is skipped, while an equal time is accepted. The moving
// and fresh flags are recomputed in both cases.
void PhysiologyAnalyzer::ingestMotion(std::optional<std::vector<double>> accelerationG,
                                      std::optional<std::vector<double>> gyroscopeDPS, double t)
{
    if (!std::isfinite(t))
        return;
    bool accelerationMoving = false;

    if (validVector(accelerationG) && !(lastAccelerationTime_ && *lastAccelerationTime_ > t)) {
        const auto& a = *accelerationG;
        bool continuous = true;
        if (!lastAccelerationTime_) {
            if (!accelerationCoverageStart_)
                accelerationCoverageStart_ = t;
        } else {
            const double gap = t - *lastAccelerationTime_;
            if (!accelerationCoverageStart_)
                accelerationCoverageStart_ = t;
            // Two seconds is also the freshness limit. Motion during a longer gap is unknown, so
            // the EEG and pulse data gathered across it are dropped and coverage restarts here.
            if (gap > 2) {
                accelerationCoverageStart_ = t;
                continuous = false;
                clearEEG(PhysiologyQuality::discontinuity);
                clearPulse("加速度流中断，重新积累");
            }
        }
        bool jerk = false;
        if (lastAcceleration_) {
            const auto& previous = *lastAcceleration_;
            const double dx = a[0] - previous[0];
            const double dy = a[1] - previous[1];
            const double dz = a[2] - previous[2];
            // Length of the change vector, which catches a tilt that the magnitude misses: from
            // (0, 0, 1) to (0.1, 0, 0.995) the magnitude stays near 1 g, but the change is about
            // 0.10 g.
            jerk = std::sqrt(dx * dx + dy * dy + dz * dz) > 0.08;
        }
        const double magnitude = length(a);
        // At rest the sensor reads gravity alone, so a magnitude outside 0.88 to 1.12 g means
        // movement. Jerk is ignored across a gap, where the two samples are too far apart to
        // compare.
        accelerationMoving = std::fabs(magnitude - 1) > 0.12 || (continuous && jerk);
        snapshot_.motion.accelerationG = a;
        snapshot_.motion.accelerationMagnitudeG = magnitude;
        lastAcceleration_ = a;
        lastAccelerationTime_ = t;
    }

    if (validVector(gyroscopeDPS) && !(lastGyroscopeTime_ && *lastGyroscopeTime_ > t)) {
        const auto& g = *gyroscopeDPS;
        if (!lastGyroscopeTime_) {
            if (!gyroscopeCoverageStart_)
                gyroscopeCoverageStart_ = t;
        } else {
            const double gap = t - *lastGyroscopeTime_;
            if (!gyroscopeCoverageStart_)
                gyroscopeCoverageStart_ = t;
            if (gap > 2) {
                gyroscopeCoverageStart_ = t;
                clearEEG(PhysiologyQuality::discontinuity);
                clearPulse("陀螺仪流中断，重新积累");
            }
        }
        snapshot_.motion.gyroscopeDPS = g;
        snapshot_.motion.rotationSpeedDPS = length(g);
        lastGyroscopeTime_ = t;
    }

    if (accelerationCoverageStart_ && gyroscopeCoverageStart_) {
        // Both sensors are covered only from the later start: 3.0 and 5.5 give 5.5. analyzePulse
        // compares this with its oldest optical sample.
        motionCoverageStart_ = std::max(*accelerationCoverageStart_, *gyroscopeCoverageStart_);
    }
    const bool accelerationIsFresh = accelerationFresh(t);
    const bool gyroscopeIsFresh = gyroscopeFresh(t);
    const auto& motion = snapshot_.motion;
    // The stored readings are tested again so that a call carrying one sensor still respects the
    // other's last value, as long as that is fresh. Jerk counts only in the call that brought the
    // sample.
    const bool moving = accelerationMoving ||
                        (accelerationIsFresh && motion.accelerationMagnitudeG &&
                         std::fabs(*motion.accelerationMagnitudeG - 1) > 0.12) ||
                        (gyroscopeIsFresh && motion.rotationSpeedDPS && *motion.rotationSpeedDPS > 20);
    snapshot_.motion.moving = moving;
    snapshot_.motion.isFresh = accelerationIsFresh && gyroscopeIsFresh;
    if (moving)
        markArtifact(PhysiologyArtifact::motion, t);
}

// Without last times the next sample of each sensor counts as a first one and reports no gap.
// Until both sensors have delivered again motionCoverageStart_ stays empty, and analyzePulse
// refuses to estimate.
void PhysiologyAnalyzer::forgetMotionSamples()
{
    lastAccelerationTime_.reset();
    lastGyroscopeTime_.reset();
    accelerationCoverageStart_.reset();
    gyroscopeCoverageStart_.reset();
    motionCoverageStart_.reset();
    // A vector from before the break says nothing about the jerk of the first one after it.
    lastAcceleration_.reset();
}

void PhysiologyAnalyzer::invalidateMotionWindow()
{
    forgetMotionSamples();
    snapshot_.motion = PhysiologyMotion();
    invalidateEEGWindow();
    clearPulse("运动流中断，重新积累");
    lastPPGTime_.reset();
}

// Keeps lastPPGTime_, so the next sample is still checked for order and spacing.
// invalidatePulseWindow forgets that time too, after which any finite time can start a new run.
void PhysiologyAnalyzer::clearPulse(std::string reason)
{
    ppg_.clear();
    ppgSamplesSinceAnalysis_ = 0;
    snapshot_.pulse = PhysiologyPulse::invalid(std::move(reason));
}

void PhysiologyAnalyzer::invalidatePulseWindow(std::string reason)
{
    clearPulse(std::move(reason));
    lastPPGTime_.reset();
}

// Every rejection empties the window, so ppg_ holds one unbroken, evenly spaced run. analyzePulse
// relies on this when it treats index distance as time.
void PhysiologyAnalyzer::ingestPPG(std::optional<double> value, double t, double sampleRate)
{
    if (!std::isfinite(t) || !withinRateTolerance(sampleRate, pulseRate) || !value ||
        !std::isfinite(*value)) {
        clearPulse("脉搏缺失或采样率不支持");
        return;
    }
    if (lastPPGTime_) {
        const double gap = t - *lastPPGTime_;
        // lastPPGTime_ keeps the later time here, so samples are refused until their times pass
        // it.
        if (gap <= 0) {
            clearPulse("脉搏数据乱序");
            return;
        }
        // The nominal gap is 15.6 ms and about 8.6 to 22.6 ms passes. One lost sample makes it
        // 31.25 ms and restarts the window, with the current sample as its possible first entry.
        if (std::fabs(gap - 1 / pulseRate) > 0.007)
            clearPulse("脉搏数据不连续");
    }
    // Stored before the headband and artifact checks, so that samples refused there do not look
    // like a gap once collection resumes.
    lastPPGTime_ = t;
    if (snapshot_.headbandOn == false) {
        clearPulse("头带未佩戴");
        return;
    }
    if (t <= artifactUntil_) {
        clearPulse("运动／伪迹期间暂停脉搏估计");
        return;
    }
    // Makes room before the append: at 2560 entries one is erased, and the size returns to 2560.
    if (ppg_.size() >= pulseWindowLimit)
        ppg_.erase(ppg_.begin(),
                   ppg_.begin() + static_cast<std::ptrdiff_t>(ppg_.size() - pulseWindowLimit + 1));
    ppg_.emplace_back(t, *value);
    ++ppgSamplesSinceAnalysis_;
    if (ppg_.size() >= pulseWindowMinimum && ppgSamplesSinceAnalysis_ >= pulseCadence) {
        analyzePulse(t);
        ppgSamplesSinceAnalysis_ = 0;
    }
}

// Turns the window into peaks, then intervals, then a rate, with a quality check at each stage.
// Each exit replaces snapshot_.pulse, so an earlier estimate never outlives a failed analysis. The
// window must not be empty, which the caller's minimum guarantees.
void PhysiologyAnalyzer::analyzePulse(double t)
{
    const std::size_t n = ppg_.size();
    // Motion must have been observed since the window's first sample, with 0.1 s of slack, or
    // unseen movement could pass for a pulse.
    if (!motionCoverageStart_ || *motionCoverageStart_ > ppg_.front().first + 0.1 || !accelerationFresh(t) ||
        !gyroscopeFresh(t) || snapshot_.motion.moving) {
        snapshot_.pulse = PhysiologyPulse::invalid("运动数据缺失或不稳定");
        return;
    }

    // Detrend with a centred moving mean over prefix sums, then a centred 5-point mean.
    std::vector<double> prefix(n + 1, 0.0);
    for (std::size_t i = 0; i < n; ++i)
        prefix[i + 1] = prefix[i] + ppg_[i].second;
    std::vector<double> d(n);
    for (std::size_t i = 0; i < n; ++i) {
        // The range is clipped at the ends, so i = 0 averages samples 0 to 48. The test also
        // prevents the unsigned subtraction from wrapping.
        const std::size_t low = i >= static_cast<std::size_t>(detrendHalfWidth) ? i - detrendHalfWidth : 0;
        const std::size_t high = std::min(n, i + detrendHalfWidth + 1);
        d[i] = ppg_[i].second - (prefix[high] - prefix[low]) / static_cast<double>(high - low);
    }
    std::vector<double> s = d;
    // Reads d and writes s, so smoothed values do not feed into later ones. The first and last two
    // samples stay unsmoothed.
    for (std::size_t i = 2; i + 3 <= n; ++i)
        s[i] = (d[i - 2] + d[i - 1] + d[i] + d[i + 1] + d[i + 2]) / 5;

    double squares = 0;
    for (double value : s)
        squares += value * value;
    const double rms = std::sqrt(squares / static_cast<double>(n));
    // The peak threshold scales with rms, so a flat signal has to stop here.
    if (!std::isfinite(rms) || !(rms > 1e-10)) {
        snapshot_.pulse = PhysiologyPulse::invalid("脉搏平线");
        return;
    }

    struct Peak {
        double time;
        double amplitude;
    };
    std::vector<Peak> peaks;
    const double threshold = 0.35 * rms;
    for (std::size_t i = peakMargin; i + peakMargin < n; ++i) {
        // Strict on the left and loose on the right, so a top made of two equal samples yields one
        // peak, at the first.
        if (!(s[i] > threshold && s[i - 1] < s[i] && s[i + 1] <= s[i]))
            continue;
        const double den = s[i - 1] - 2 * s[i] + s[i + 1];
        double delta = 0;
        // Vertex of the parabola through three samples, as an offset in samples. Values 1, 4, 3
        // give den = -4 and delta = 0.25, about 3.9 ms later. This refines intervals beyond the
        // 15.6 ms grid.
        if (std::fabs(den) > 1e-12)
            delta = std::clamp(0.5 * (s[i - 1] - s[i + 1]) / den, -0.5, 0.5);
        const Peak peak{ppg_[i].first + delta / pulseRate, s[i]};
        // Of two peaks closer than a third of a second only the taller is kept, so a secondary
        // bump in the same beat adds no interval. On a tie the earlier stays.
        if (!peaks.empty() && peak.time - peaks.back().time < 1.0 / 3.0) {
            if (peaks.back().amplitude < peak.amplitude)
                peaks.back() = peak;
        } else {
            peaks.push_back(peak);
        }
    }

    std::vector<double> intervals;
    for (std::size_t i = 1; i < peaks.size(); ++i)
        intervals.push_back(peaks[i].time - peaks[i - 1].time);
    const bool implausible = std::any_of(intervals.begin(), intervals.end(), [](double interval) {
        return interval < 1.0 / 3.0 || interval > 1.5;
    });
    // Seven intervals need eight peaks. A single interval outside 1/3 to 1.5 s, which is 180 to 40
    // BPM, rejects the whole window.
    if (intervals.size() < 7 || implausible) {
        snapshot_.pulse = PhysiologyPulse::invalid("脉搏峰不足或间期不可信");
        return;
    }

    const double m = kit::median(intervals);
    std::vector<double> deviations;
    for (double interval : intervals)
        deviations.push_back(std::fabs(interval - m));
    // Median deviation relative to the median interval, which one stray interval hardly moves.
    const double relativeDeviation = kit::median(std::move(deviations)) / m;

    // One beat in samples: 0.8 s gives 51.2, rounded to 51. As m is at most 1.5 s, the lag stays
    // at or below 96, well inside the window.
    const auto lag = static_cast<std::size_t>(std::lround(m * pulseRate));
    double cross = 0;
    double recent = 0;
    double earlier = 0;
    for (std::size_t j = lag; j < n; ++j) {
        cross += s[j] * s[j - lag];
        recent += s[j] * s[j];
        earlier += s[j - lag] * s[j - lag];
    }
    double denominator = std::sqrt(recent * earlier);
    if (!(denominator > 1e-12))
        denominator = 1e-12;
    // Correlation of the signal with itself one beat earlier, near 1 for a steady rhythm. It
    // confirms the peak spacing from the whole waveform.
    const double r = cross / denominator;
    // The negated comparison also rejects a NaN correlation.
    if (relativeDeviation > 0.15 || !(r >= 0.65)) {
        snapshot_.pulse = PhysiologyPulse::invalid("脉搏周期质量不足");
        return;
    }

    std::optional<double> rmssd;
    // Variability needs more data than the rate, so a valid pulse may carry no RMSSD. Intervals of
    // 800, 820 and 790 ms differ by 20 and -30, which would give about 25.5 ms.
    if (intervals.size() >= 20 && peaks.back().time - peaks.front().time >= 30) {
        double sum = 0;
        for (std::size_t i = 1; i < intervals.size(); ++i) {
            const double difference = intervals[i] - intervals[i - 1];
            sum += difference * difference;
        }
        rmssd = std::sqrt(sum / static_cast<double>(intervals.size() - 1)) * 1000;
    }

    PhysiologyPulse pulse;
    pulse.candidateBPM = 60 / m;
    pulse.prvRMSSDMilliseconds = rmssd;
    pulse.validIntervalCount = static_cast<int>(intervals.size());
    pulse.windowSeconds = static_cast<double>(n) / pulseRate;
    pulse.windowEnd = t;
    pulse.isValid = true;
    pulse.reason = "实验性光学脉搏估计；PRV 不等于 ECG-HRV";
    snapshot_.pulse = std::move(pulse);
}

// Replaces the whole record on each call. A reading outside 70 to 100 is not copied in, and a
// caller's reason takes precedence over the default text in both cases.
void PhysiologyAnalyzer::ingestSpO2(std::optional<double> percent, std::string source, std::string reason)
{
    PhysiologySpO2 record;
    record.source = std::move(source);
    if (percent && std::isfinite(*percent) && *percent >= 70 && *percent <= 100) {
        record.percent = percent;
        record.isValid = true;
        record.reason = reason.empty() ? "来自已验证的 SpO₂ 适配器" : std::move(reason);
    } else {
        record.reason = reason.empty() ? "SpO₂ 缺失或质量不足" : std::move(reason);
    }
    snapshot_.spo2 = std::move(record);
}

} // namespace tessavin
