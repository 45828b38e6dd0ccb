// Subwindow checks, the power spectrum, band powers and the first half of the window pass.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "kit/foundation/Numeric.hpp"
#include "tessavin/headband/PhysiologyAnalyzer.hpp"

namespace tessavin {
namespace {

// Low edge included, high edge excluded, so a bin on a shared edge counts once: 4 Hz belongs to
// the second band.
struct Band {
    double low;
    double high;
};
// The order must match the fields of EEGBandPowers, because integrateBands returns its sums by
// position.
constexpr std::array<Band, 5> bands{{{1, 4}, {4, 8}, {8, 13}, {13, 30}, {30, 45}}};

// Mains lines (50 and 60 Hz) with the bin on either side, at the subwindow's 1 Hz spacing. A headset with no
// notch filter upstream carries a narrow line there; it is not muscle, so it must not make a clean second an
// artifact.
bool isMainsBin(std::size_t k)
{
    // Compares bin numbers directly with Hz, which holds only while the bins are 1 Hz apart.
    return (k >= 49 && k <= 51) || (k >= 59 && k <= 61);
}

bool isPowerOfTwo(std::size_t n)
{
    // A power of two has one set bit, which subtracting 1 clears: 256 & 255 is 0. Zero would pass
    // that test too, hence the first condition.
    return n > 0 && (n & (n - 1)) == 0;
}

} // namespace

// Returns n / 2 + 1 densities spaced sampleRate / n apart, so 256 samples give 129 bins. A length
// that is not a power of two gives an empty vector, because the transform below halves its blocks
// down to pairs.
std::vector<double> PhysiologyAnalyzer::oneSidedPSD(std::span<const double> samples, double sampleRate)
{
    const std::size_t n = samples.size();
    if (!isPowerOfTwo(n))
        return {};

    // Periodic Hann window: the denominator is n, so the window tiles without a repeated end point.
    std::vector<double> re(n);
    std::vector<double> im(n, 0.0);
    double windowPower = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double w =
            0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n));
        // Summed so that the scaling below can undo the power the taper removes.
        windowPower += w * w;
        re[i] = samples[i] * w;
    }

    // Iterative radix-2 decimation in time: bit-reversed order, then butterflies of growing length.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        // Adds one to j from its top bit downwards, which keeps j the bit reversal of i. For n = 8
        // it runs through 0, 4, 2, 6, 1, 5, 3, 7.
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        // Each pair is met twice, and a second swap would undo the first.
        if (i < j) {
            std::swap(re[i], re[j]);
            std::swap(im[i], im[j]);
        }
    }
    for (std::size_t length = 2; length <= n; length <<= 1) {
        const double angle = -2 * std::numbers::pi / static_cast<double>(length);
        const double stepRe = std::cos(angle);
        const double stepIm = std::sin(angle);
        const std::size_t half = length / 2;
        for (std::size_t start = 0; start < n; start += length) {
            // The factor starts again at 1 for each block, so rounding errors from the repeated
            // rotation do not carry over between blocks.
            double wRe = 1;
            double wIm = 0;
            for (std::size_t k = 0; k < half; ++k) {
                const std::size_t a = start + k;
                const std::size_t b = a + half;
                // Both products are taken before re[b] and im[b] are overwritten, and b is written
                // before a because it needs the old value of a.
                const double tRe = re[b] * wRe - im[b] * wIm;
                const double tIm = re[b] * wIm + im[b] * wRe;
                re[b] = re[a] - tRe;
                im[b] = im[a] - tIm;
                re[a] = re[a] + tRe;
                im[a] = im[a] + tIm;
                const double nextRe = wRe * stepRe - wIm * stepIm;
                wIm = wRe * stepIm + wIm * stepRe;
                wRe = nextRe;
            }
        }
    }

    std::vector<double> spectrum(n / 2 + 1, 0.0);
    // A single sample has a window of zero power: nothing to divide by, so no density.
    if (!(windowPower > 0))
        return spectrum;
    for (std::size_t k = 0; k <= n / 2; ++k) {
        // Doubling folds in the negative frequencies. The zero and half-rate bins have no mirror
        // image and count once.
        const double scale = (k == 0 || k == n / 2) ? 1.0 : 2.0;
        spectrum[k] = scale * (re[k] * re[k] + im[k] * im[k]) / (sampleRate * windowPower);
    }
    return spectrum;
}

// Sums density times bin width, giving power per band. Bins below 1 Hz or from 45 Hz up fall in no
// band and are ignored.
EEGBandPowers PhysiologyAnalyzer::integrateBands(std::span<const double> spectrum, double frequencyStep)
{
    std::array<double, 5> sums{};
    for (std::size_t k = 0; k < spectrum.size(); ++k) {
        const double f = static_cast<double>(k) * frequencyStep;
        for (std::size_t b = 0; b < bands.size(); ++b) {
            if (f >= bands[b].low && f < bands[b].high) {
                sums[b] += spectrum[k] * frequencyStep;
                break;
            }
        }
    }
    return {sums[0], sums[1], sums[2], sums[3], sums[4]};
}

// Takes the median of each band separately, so one odd window has little influence, and the five
// values may come from different windows.
EEGBandPowers PhysiologyAnalyzer::combine(std::span<const EEGBandPowers> powers)
{
    auto member = [&](double EEGBandPowers::*field) {
        std::vector<double> values;
        values.reserve(powers.size());
        for (const auto& each : powers)
            values.push_back(each.*field);
        return kit::median(std::move(values));
    };
    return {member(&EEGBandPowers::delta), member(&EEGBandPowers::theta), member(&EEGBandPowers::alpha),
            member(&EEGBandPowers::beta), member(&EEGBandPowers::gamma)};
}

// Returns the first failed check as the reason. Recorded problems come first, then completeness,
// signal shape and spectrum. Band powers are present only together with good, and analyzeEEG
// relies on that to count usable windows.
PhysiologyAnalyzer::ChannelResult PhysiologyAnalyzer::evaluate(const EEGWindow& window, int channel,
                                                               bool ignoringSDKSignalQuality) const
{
    const auto c = static_cast<std::size_t>(channel);
    if (snapshot_.contact[c] == PhysiologyContact::poor)
        return {PhysiologyQuality::contactPoor, std::nullopt};
    // The SDK's verdict blocks a channel only while its contact is unknown; a known contact state
    // overrides it.
    if (!ignoringSDKSignalQuality && snapshot_.sdkSignalQualityAdvisory &&
        snapshot_.sdkSignalGood[c] == false && snapshot_.contact[c] == PhysiologyContact::unknown) {
        return {PhysiologyQuality::sdkSignalRejected, std::nullopt};
    }
    // Walks from the back, so the most recently stored mask that applies supplies the reason.
    for (auto mask = eegMasks_.rbegin(); mask != eegMasks_.rend(); ++mask) {
        if (ignoringSDKSignalQuality && mask->reason == PhysiologyQuality::sdkSignalRejected)
            continue;
        if (std::find(mask->channels.begin(), mask->channels.end(), channel) == mask->channels.end())
            continue;
        // Both ends are inclusive: a mask from 3.0 to 4.0 also rejects a window whose first sample
        // is at 4.0.
        if (mask->start <= window.lastTime() && window.firstTime() <= mask->end)
            return {mask->reason, std::nullopt};
    }
    for (const auto& frame : window.frames) {
        const auto& issue = frame.issues[c];
        if (!issue)
            continue;
        if (ignoringSDKSignalQuality && *issue == PhysiologyQuality::sdkSignalRejected)
            continue;
        return {*issue, std::nullopt};
    }

    std::array<double, 256> x{};
    std::size_t count = 0;
    for (const auto& frame : window.frames) {
        const auto& value = frame.values[c];
        if (!value)
            continue;
        // Tested before the write, so surplus values cannot run past the array. Too many samples
        // are treated like too few, as the spectrum needs exactly 256.
        if (count == x.size())
            return {PhysiologyQuality::missing, std::nullopt};
        x[count++] = *value;
    }
    if (count != x.size())
        return {PhysiologyQuality::missing, std::nullopt};
    for (double value : x) {
        if (!std::isfinite(value) || std::fabs(value) >= 1'000'000)
            return {PhysiologyQuality::missing, std::nullopt};
    }

    constexpr double n = 256;
    double sum = 0;
    double lowest = x[0];
    double highest = x[0];
    for (double value : x) {
        sum += value;
        lowest = std::min(lowest, value);
        highest = std::max(highest, value);
    }
    const double mean = sum / n;
    std::array<double, 256> y{};
    double squares = 0;
    double largestDeviation = 0;
    int extremes = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        y[i] = x[i] - mean;
        squares += y[i] * y[i];
        largestDeviation = std::max(largestDeviation, std::fabs(y[i]));
        // Counts samples sitting on the minimum or maximum. A clipped signal piles up there; the
        // 0.2 limit is passed at 52 of 256 samples.
        if (std::fabs(x[i] - lowest) <= 1e-9 || std::fabs(x[i] - highest) <= 1e-9)
            ++extremes;
    }
    int repeats = 0;
    double largestStep = 0;
    for (std::size_t i = 0; i + 1 < x.size(); ++i) {
        const double step = std::fabs(x[i + 1] - x[i]);
        if (step < 1e-9)
            ++repeats;
        largestStep = std::max(largestStep, step);
    }
    const double range = highest - lowest;
    const double rms = std::sqrt(squares / n);
    // 256 samples have 255 steps, so the 0.9 limit is passed at 230 repeats.
    const double repeatFraction = repeats / 255.0;
    const double extremeFraction = extremes / n;

    // Tested ahead of the amplitude limits because a constant signal lies entirely on its extremes
    // and would otherwise be reported as excessive amplitude.
    if (range < 0.5 || rms < 0.1 || repeatFraction > 0.9)
        return {PhysiologyQuality::flatline, std::nullopt};
    if (range > 250)
        return {PhysiologyQuality::excessiveAmplitude, std::nullopt};
    // Catches a one-sided excursion that the range allows: from -30 to 170 around the mean the
    // range is 200, but the deviation is 170.
    if (largestDeviation > 150)
        return {PhysiologyQuality::excessiveAmplitude, std::nullopt};
    if (extremeFraction > 0.2)
        return {PhysiologyQuality::excessiveAmplitude, std::nullopt};
    if (largestStep > 80)
        return {PhysiologyQuality::abruptChange, std::nullopt};

    // Uses y rather than x, since a constant offset would leak through the window into the lowest
    // bins. The step of 1 Hz passed below assumes 256 samples per second.
    const auto spectrum = oneSidedPSD(y, rate_);
    const auto powers = integrateBands(spectrum, 1);
    double high = 0;
    // Starts at 45, which the top band excludes, so no bin counts on both sides of the ratio.
    for (std::size_t k = 45; k <= 89 && k < spectrum.size(); ++k) {
        if (!isMainsBin(k))
            high += spectrum[k];
    }
    const double total = std::max(powers.total(), 1e-12);
    // The total covers only the five bands, so the ratio can exceed 1. The floor on total avoids a
    // division by zero.
    if (high / total > 0.75)
        return {PhysiologyQuality::highFrequencyArtifact, std::nullopt};
    return {PhysiologyQuality::good, powers};
}

void PhysiologyAnalyzer::dropOldWindows(double t)
{
    // At t = 10 a window ending at 6.0 is dropped and one ending at 6.1 stays.
    std::erase_if(eegWindows_, [t](const EEGWindow& window) { return t - window.lastTime() >= 4; });
}

// Grades each stored window for each channel, merges the good ones per channel, publishes bands,
// quality and signal state in the snapshot, and hands the grades to analyzeEstimates.
void PhysiologyAnalyzer::analyzeEEG(double t, bool collectCalibration)
{
    dropOldWindows(t);
    // The code below takes the front and back of the windows and results, so it needs at least one
    // window.
    if (eegWindows_.empty() || snapshot_.headbandOn == false) {
        snapshot_.aggregateBands.reset();
        snapshot_.usableEEGChannels.clear();
        clearEstimates("等待至少两个连续、干净的一秒子窗");
        return;
    }

    ResultMatrix results;
    results.reserve(eegWindows_.size());
    int withBands = 0;
    for (const auto& window : eegWindows_) {
        std::array<ChannelResult, 4> row;
        for (int c = 0; c < 4; ++c) {
            // Passing false lets SDK rejections count. Rows follow the order of eegWindows_, so
            // results[w] and eegWindows_[w] describe the same window.
            row[static_cast<std::size_t>(c)] = evaluate(window, c, false);
            if (row[static_cast<std::size_t>(c)].second)
                ++withBands;
        }
        results.push_back(std::move(row));
    }
    snapshot_.windowStart = eegWindows_.front().firstTime();
    snapshot_.windowEnd = eegWindows_.back().lastTime();

    snapshot_.usableEEGChannels.clear();
    for (int c = 0; c < 4; ++c) {
        const auto index = static_cast<std::size_t>(c);
        std::vector<EEGBandPowers> good;
        std::optional<double> newestGood;
        for (std::size_t w = 0; w < results.size(); ++w) {
            if (!results[w][index].second)
                continue;
            good.push_back(*results[w][index].second);
            newestGood = eegWindows_[w].lastTime();
        }
        // Needs two good windows, the newest ending less than 2 s ago. The size test comes first,
        // so newestGood is set by the time it is read.
        const bool usable =
            good.size() >= 2 && t - *newestGood < 2 && snapshot_.contact[index] != PhysiologyContact::poor;
        if (usable) {
            snapshot_.channelBands[index] = combine(good);
            snapshot_.usableEEGChannels.push_back(c);
            snapshot_.channelQuality[index] = PhysiologyQuality::good;
        } else {
            snapshot_.channelBands[index].reset();
            const PhysiologyQuality newest = results.back()[index].first;
            // A channel whose newest window is good but which is not usable yet shows waiting, so
            // good in the snapshot always means usable.
            snapshot_.channelQuality[index] =
                newest == PhysiologyQuality::good ? PhysiologyQuality::waiting : newest;
        }
    }
    // Share of window and channel pairs that passed: 9 good out of 3 windows times 4 channels
    // gives 0.75.
    snapshot_.qualityValidFraction =
        static_cast<double>(withBands) / (4.0 * static_cast<double>(results.size()));

    // Averages only when all four channels are usable, so the mean never shifts because a channel
    // dropped out. It also guarantees that each entry read below holds a value.
    if (snapshot_.usableEEGChannels.size() == 4) {
        EEGBandPowers mean;
        for (const auto& bands : snapshot_.channelBands) {
            mean.delta += bands->delta;
            mean.theta += bands->theta;
            mean.alpha += bands->alpha;
            mean.beta += bands->beta;
            mean.gamma += bands->gamma;
        }
        mean.delta /= 4;
        mean.theta /= 4;
        mean.alpha /= 4;
        mean.beta /= 4;
        mean.gamma /= 4;
        snapshot_.aggregateBands = mean;
    } else {
        snapshot_.aggregateBands.reset();
    }

    if (snapshot_.usableEEGChannels.size() < 2) {
        std::optional<PhysiologySignalBlocker> blocker;
        std::vector<std::string> labels;
        for (auto quality : snapshot_.channelQuality) {
            if (quality == PhysiologyQuality::good)
                continue;
            // The first bad channel in channel order decides the blocker, while the reason text
            // lists every distinct label.
            if (!blocker)
                blocker = blockerFor(quality);
            std::string text(label(quality));
            // Channels sharing a fault add its label once, and the sort below makes the text
            // independent of which channel has which fault.
            if (std::find(labels.begin(), labels.end(), text) == labels.end())
                labels.push_back(std::move(text));
        }
        // Byte order of UTF-8 is the order of Unicode scalar values.
        std::sort(labels.begin(), labels.end());
        std::string reason;
        for (const auto& text : labels) {
            if (!reason.empty())
                reason += "、";
            reason += text;
        }
        snapshot_.signalBlocker = blocker.value_or(PhysiologySignalBlocker::none);
        snapshot_.signalReason = reason;
    } else {
        snapshot_.signalBlocker = PhysiologySignalBlocker::none;
        snapshot_.signalReason =
            "可分析 " + std::to_string(snapshot_.usableEEGChannels.size()) + "/4 路；仅使用独立干净子窗";
        if (snapshot_.sdkSignalQualityAdvisory) {
            snapshot_.signalReason +=
                "；Athena SDK IsGood "
                "严格门控曾持续阻断全部分析窗，当前仅作警告；HSI、伪迹与本地质量检查仍生效";
        }
    }

    // Runs even with fewer than two usable channels, after the snapshot's bands, quality and
    // signal state are up to date.
    analyzeEstimates(t, collectCalibration, results);
}

} // namespace tessavin
