#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/foundation/Date.hpp"
#include "tessavin/headband/EyeObservationState.hpp"
#include "tessavin/headband/EyeReferenceStage.hpp"
#include "tessavin/headband/PhysiologySnapshot.hpp"

namespace tessavin {

// Estimates, as an experiment, whether the eyes are open or closed from the alpha rhythm of one temporal
// electrode, measured against a personal reference of twelve clean eyes-open and twelve eyes-closed windows.
// Whatever it cannot judge is `unknown`, dated at the last valid window so an interval never spans a gap.
// Wall-clock dates (`at`) and the snapshot's uptime windows are kept apart. Main thread only.
class EyeClosureEstimator {
  public:
    static constexpr std::string_view algorithmVersion = "eye-alpha-temporal-0.3";
    static constexpr int requiredReferenceWindows = 12;

    void reset();
    void beginOpenReference(std::optional<double> afterWindowEnd);
    bool beginClosedReference(std::optional<double> afterWindowEnd);
    void observe(const PhysiologySnapshot& snapshot, kit::Date date, bool fresh);

    EyeObservationState state() const { return state_; }
    EyeReferenceStage stage() const { return stage_; }
    const std::optional<std::string>& channel() const { return channel_; }
    int acceptedOpen() const { return acceptedOpen_; }
    int acceptedClosed() const { return acceptedClosed_; }
    std::optional<double> referenceContrast() const { return referenceContrast_; }
    std::optional<kit::Date> stateChangedAt() const { return stateChangedAt_; }
    std::optional<kit::Date> lastValidAt() const { return lastValidAt_; }
    // The decision threshold, present only once the reference is ready.
    std::optional<double> threshold() const { return threshold_; }

  private:
    // Whether a window goes on to be valued (`fresh`) or ends the observation here (`stop`).
    enum class WindowOrder { fresh, stop };

    bool unusable(const PhysiologySnapshot& snapshot, bool fresh) const;
    WindowOrder checkOrder(double windowEnd, double stepSeconds, kit::Date date);
    std::vector<int> eligibleChannels(const PhysiologySnapshot& snapshot) const;
    static std::optional<double> windowValue(const EEGBandPowers& bands);
    void collectReference(const PhysiologySnapshot& snapshot, double value);
    void takeHeadbandOff(kit::Date date);
    kit::Date changeTime(kit::Date date) const;
    void invalidate(kit::Date date);
    void classify(double value, kit::Date date);
    void finishReference();
    void setState(EyeObservationState state, kit::Date date);
    void clearCandidate();

    EyeObservationState state_ = EyeObservationState::unknown;
    EyeReferenceStage stage_ = EyeReferenceStage::none;
    std::optional<std::string> channel_;
    int acceptedOpen_ = 0;
    int acceptedClosed_ = 0;
    std::optional<double> referenceContrast_;
    std::optional<kit::Date> stateChangedAt_;
    std::optional<kit::Date> lastValidAt_;
    std::optional<int> channelIndex_;
    std::vector<double> openValues_;
    std::vector<double> closedValues_;
    std::optional<double> threshold_;
    std::optional<double> lastWindowEnd_;
    std::optional<double> lastReferenceEnd_;
    EyeObservationState candidate_ = EyeObservationState::unknown;
    int candidateCount_ = 0;
    std::optional<kit::Date> candidateSince_;
};

} // namespace tessavin
