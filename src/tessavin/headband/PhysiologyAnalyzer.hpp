#pragma once

#include <array>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "tessavin/headband/EEGBandPowers.hpp"
#include "tessavin/headband/PhysiologyArtifact.hpp"
#include "tessavin/headband/PhysiologyContact.hpp"
#include "tessavin/headband/PhysiologyContext.hpp"
#include "tessavin/headband/PhysiologyQuality.hpp"
#include "tessavin/headband/PhysiologySnapshot.hpp"
#include "tessavin/headband/PhysiologyTrend.hpp"

namespace tessavin {

// Turns validated headband streams (EEG at 256 Hz in the order TP9, AF7, AF8, TP10; motion; the optical
// pulse channel) into one PhysiologySnapshot. Works only in the sample time its caller passes in; reads no
// clock, throws nothing, and reports every failure through the snapshot.
class PhysiologyAnalyzer {
  public:
    PhysiologyAnalyzer();

    const PhysiologySnapshot& snapshot() const { return snapshot_; }

    void reset();

    // EEG intake, quality inputs and artifacts.
    void ingestEEG(std::span<const std::optional<double>> values, double monotonicTime, double sampleRate);
    void setSDKSignalQuality(std::span<const std::optional<bool>> good, std::optional<double> monotonicTime,
                             bool advisoryWhenContactUsable);
    void setSDKSignalQualityAdvisoryPolicy(bool enabled);
    void setContact(std::span<const PhysiologyContact> contact);
    void setContact(std::span<const std::optional<bool>> good);
    void setHeadbandOn(std::optional<bool> on);
    void markArtifact(PhysiologyArtifact artifact, double monotonicTime);
    void tick(double monotonicTime);
    void invalidateEEGWindow();
    std::vector<int> usableEEGChannelsIgnoringSDKQuality(double time) const;

    // Whether a declared rate is within 0.001 Hz of the nominal one.
    static bool withinRateTolerance(double rate, double nominal);

    // Personal baseline.
    void setContext(PhysiologyContext context);
    void startCalibration(std::optional<std::vector<int>> channels);

    // Motion, optical pulse and blood oxygen.
    void ingestMotion(std::optional<std::vector<double>> accelerationG,
                      std::optional<std::vector<double>> gyroscopeDPS, double monotonicTime);
    void ingestPPG(std::optional<double> value, double monotonicTime, double sampleRate);
    void ingestSpO2(std::optional<double> percent, std::string source, std::string reason);
    void invalidatePulseWindow(std::string reason);
    void invalidateMotionWindow();

    // The spectral building blocks, pure. `oneSidedPSD` wants a power-of-two count of samples and gives
    // nothing for any other count; `combine` gives zeros for an empty list.
    static std::vector<double> oneSidedPSD(std::span<const double> samples, double sampleRate);
    static EEGBandPowers integrateBands(std::span<const double> spectrum, double frequencyStep);
    static EEGBandPowers combine(std::span<const EEGBandPowers> powers);
    // Higher above +1 baseline spread, lower below −1, similar in between (both edges included).
    static PhysiologyTrend trendForStandardizedDifference(double z);

  private:
    struct EEGFrame {
        double time = 0;
        std::array<std::optional<double>, 4> values{};
        std::array<std::optional<PhysiologyQuality>, 4> issues{};
    };
    struct EEGWindow {
        std::vector<EEGFrame> frames;
        double firstTime() const { return frames.front().time; }
        double lastTime() const { return frames.back().time; }
    };
    struct EEGMask {
        double start = 0;
        double end = 0;
        std::vector<int> channels;
        PhysiologyQuality reason = PhysiologyQuality::motion;
    };
    struct SpectralReference {
        std::vector<int> channels;
        double mindCenter = 0;
        double mindScale = 0;
        double focusCenter = 0;
        double focusScale = 0;
    };
    struct Feature {
        double mind = 0;
        double focus = 0;
    };
    using ChannelResult = std::pair<PhysiologyQuality, std::optional<EEGBandPowers>>;
    using ResultMatrix = std::vector<std::array<ChannelResult, 4>>;

    // Masks and clearing.
    std::optional<double> maskReferenceTime() const;
    bool outsideReference(double time) const;
    void pruneMasks();
    void appendMask(EEGMask mask);
    void clearEEG(PhysiologyQuality reason);

    // Subwindow checks and the window pass.
    ChannelResult evaluate(const EEGWindow& window, int channel, bool ignoringSDKSignalQuality) const;
    void dropOldWindows(double time);
    void analyzeEEG(double time, bool collectCalibration);
    void analyzeEstimates(double time, bool collectCalibration, const ResultMatrix& results);
    bool motionGateOpen(double time) const;

    // Baseline and trends.
    static std::optional<Feature> feature(std::span<const EEGBandPowers> powers);
    // The feature of the given channels of one subwindow; nothing when one of them has no powers there.
    static std::optional<Feature> feature(const std::array<ChannelResult, 4>& subwindow,
                                          const std::vector<int>& channels);
    std::vector<std::string> channelNames(const std::vector<int>& channels) const;
    void clearEstimates(const std::string& reason,
                        std::optional<std::vector<std::string>> channels = std::nullopt);
    void discardBaselines();

    // Motion and pulse.
    bool accelerationFresh(double time) const;
    bool gyroscopeFresh(double time) const;
    // Forgets the motion samples seen so far and when their runs began.
    void forgetMotionSamples();
    void clearPulse(std::string reason);
    void analyzePulse(double time);

    PhysiologySnapshot snapshot_;
    static constexpr double rate_ = 256;
    static constexpr int size_ = 256;
    static constexpr double staleSeconds_ = 2;

    std::vector<EEGFrame> partialEEG_;
    std::vector<EEGWindow> eegWindows_;
    std::vector<EEGMask> eegMasks_;
    std::optional<std::array<std::optional<bool>, 4>> pendingSDKQuality_;
    bool pendingSDKQualityAdvisory_ = false;
    std::optional<double> lastEEGTime_;
    std::optional<double> lastAccelerationTime_;
    std::optional<double> lastGyroscopeTime_;
    std::optional<double> accelerationCoverageStart_;
    std::optional<double> gyroscopeCoverageStart_;
    std::optional<double> motionCoverageStart_;
    std::optional<std::vector<double>> lastAcceleration_;
    double artifactUntil_ = -std::numeric_limits<double>::infinity();
    std::map<PhysiologyContext, SpectralReference> baseline_;
    std::vector<Feature> baselineSamples_;
    std::optional<std::vector<int>> calibrationChannels_;
    std::optional<double> lastCalibrationWindowEnd_;
    std::vector<std::pair<double, double>> ppg_;
    std::optional<double> lastPPGTime_;
    int ppgSamplesSinceAnalysis_ = 0;
    std::optional<double> latestObserverTime_;
};

} // namespace tessavin
