#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "tessavin/headband/MuseCoverage.hpp"
#include "tessavin/headband/MuseSampleClock.hpp"
#include "tessavin/headband/MuseStreamHealth.hpp"
#include "tessavin/headband/PhysiologyAnalyzer.hpp"
#include "tessavin/headband/PhysiologyContext.hpp"
#include "tessavin/headband/PhysiologyTrend.hpp"
#include "tessavin/headband/RuriRirideEvent.hpp"

namespace tessavin {

// Stands between the bridge events of one headband connection and the physiology analysis: checks every
// sample against the stream contract of the connected model and preset, times it on its stream's sample
// clock, keeps per-stream health, gates EEG on fresh SDK quality evidence, accounts coverage on every tick
// and confirms the feedback trend. All times are uptime seconds given by the caller; nothing throws.
class MuseSignalPipeline {
  public:
    static constexpr std::string_view version = "muse-pipeline-1.5.0";

    MuseSignalPipeline() = default;

    bool ingest(const RuriRirideEvent& event, double now);
    void tick(double now);
    bool fresh(std::string_view stream, double now) const;
    void boundary();
    void reset(bool keepMetadata);
    void calibrate();
    void setContext(PhysiologyContext context);

    const PhysiologyAnalyzer& analyzer() const { return analyzer_; }
    const std::optional<RuriRirideEvent>& metadata() const { return metadata_; }
    const std::map<std::string, MuseStreamHealth, std::less<>>& health() const { return health_; }
    const MuseCoverage& coverage() const { return coverage_; }
    PhysiologyTrend feedback() const { return feedback_; }
    const std::string& feedbackReason() const { return feedbackReason_; }
    bool sdkEEGQualityAdvisory() const { return sdkEEGQualityAdvisory_; }
    bool awaitingFreshSDKQualityEvidence() const { return sdkQualityRearmAfter_.has_value(); }
    std::uint64_t referenceGeneration() const { return referenceGeneration_; }

  private:
    // Contracts and rejections.
    bool validContract(const RuriRirideEvent& event) const;
    static bool sameReferenceContract(const RuriRirideEvent& old, const RuriRirideEvent& next);
    void reject(const std::string& stream, const std::string& reason, double time);
    void clearFeedback(const std::string& reason);
    void resetSDKQualityFallback(bool clearQualityTimes, bool clearRearm, bool clearGuard);
    void requireFreshSDKQualityEvidence(double time, const std::string& reason);
    void invalidateFeedbackIfNeeded();
    void resetAnalyzerKeepingContext();

    // SDK quality evidence.
    bool athena1031() const;
    void quality(const RuriRirideEvent& event, double now);
    void qualityIsGood(const RuriRirideEvent& event, double t);
    void qualityHSI(const RuriRirideEvent& event, double t);
    void maybeFinishSDKQualityRearm(double time);
    bool gateActive() const;

    PhysiologyAnalyzer analyzer_;
    std::optional<RuriRirideEvent> metadata_;
    std::map<std::string, MuseStreamHealth, std::less<>> health_;
    MuseCoverage coverage_;
    PhysiologyTrend feedback_ = PhysiologyTrend::unknown;
    std::string feedbackReason_ = "等待有效信号";
    bool sdkEEGQualityAdvisory_ = false;
    std::uint64_t referenceGeneration_ = 0;
    std::map<std::string, MuseSampleClock, std::less<>> clocks_;
    std::map<std::string, std::string, std::less<>> contracts_;
    std::map<std::string, std::deque<double>, std::less<>> rateArrivals_;
    std::optional<double> previousTick_;
    std::array<bool, 4> previousFlags_{};
    PhysiologyTrend candidate_ = PhysiologyTrend::unknown;
    std::optional<double> candidateStart_;
    std::optional<double> lastFeedbackWindow_;
    std::set<std::int64_t> rejectedQualityWindows_;
    std::optional<double> rejectedQualityStart_;
    std::optional<double> lastRejectedQualityTime_;
    static constexpr std::size_t athenaAdvisoryMinimumWindows_ = 5;
    static constexpr double athenaAdvisoryMinimumSpan_ = 8.0;
    std::optional<double> lastHSITime_;
    std::optional<double> lastIsGoodTime_;
    bool sdkQualityGuardActive_ = false;
    std::optional<double> sdkQualityRearmAfter_;
    // Reused for every sample so the hot path does not allocate.
    std::vector<std::optional<double>> ordered_;
    std::string signature_;
};

} // namespace tessavin
