#pragma once

#include "tessavin/ecosystem/WorldInputPolicy.hpp"
#include "tessavin/world/WorldEEGInput.hpp"
#include "tessavin/world/WorldInputIdentity.hpp"
#include "tessavin/world/WorldInputReason.hpp"
#include "tessavin/world/WorldInputSnapshot.hpp"
#include "tessavin/world/WorldMotionInput.hpp"
#include "tessavin/world/WorldPulseInput.hpp"

#include <optional>

namespace tessavin {

/// The one place that decides whether optional body signals may touch the world. Each update checks every
/// stream for identity, freshness, order and continuity, picks the acting source with its reasons, and turns
/// it into four smoothed gains that never leave their bounds. No clock of its own: `at` and every sample time
/// are uptime seconds on the same clock. A value owned by the application model; main thread only.
class WorldInputRouter {
  public:
    static constexpr double eegRequiredSeconds = 10;
    static constexpr double stillRequiredSeconds = 15;
    /// Maximum age of an EEG or pulse analysis window.
    static constexpr double analysisMaximumAge = 2.5;
    static constexpr double motionMaximumAge = 0.5;
    static constexpr double motionMaximumObservationGap = 1.0;

    WorldInputRouter() = default;

    /// Routes one world update; the result is also kept in `snapshot()`. A request made here shows in the
    /// gains from the next update on, when the targets are advanced over the elapsed interval.
    WorldInputSnapshot update(double at, WorldInputPolicy policy, bool enabled, bool preview,
                              const std::optional<WorldEEGInput>& eeg,
                              const std::optional<WorldMotionInput>& motion,
                              const std::optional<WorldPulseInput>& pulse);
    void reset() { *this = WorldInputRouter(); }
    const WorldInputSnapshot& snapshot() const { return snapshot_; }

    friend bool operator==(const WorldInputRouter&, const WorldInputRouter&) = default;

  private:
    /// What is known of one stream's samples: the newest time ever accepted for its identity (so older
    /// samples stay out of order after a break) and the current continuous run.
    struct Continuity {
        std::optional<WorldInputIdentity> identity;
        std::optional<double> highWater;
        std::optional<double> lastAccepted;
        std::optional<double> lastObserved;
        std::optional<double> since;
        bool wasNew = false;

        void prepare(const WorldInputIdentity& given);
        void forgetRun();
        /// None when the sample is accepted, else the reason it is refused.
        std::optional<WorldInputReason> accept(std::optional<double> time, double now, double maximumAge,
                                               std::optional<double> maximumGap);
        friend bool operator==(const Continuity&, const Continuity&) = default;
    };

    /// One gain: eases toward a request while it lasts, then back to neutral.
    struct Target {
        double neutral = 1;
        double activeTau = 12;
        double returnTau = 8;
        double current = 1;
        double desired = 1;
        double expiresAt = 0;

        static Target make(double neutral, double activeTau, double returnTau)
        {
            return {neutral, activeTau, returnTau, neutral, neutral, 0};
        }
        void advance(double from, double to);
        void request(double value, double until)
        {
            desired = value;
            expiresAt = until;
        }
        friend bool operator==(const Target&, const Target&) = default;
    };

    void refuseClock(bool preview, WorldInputReason reason);
    void clearContinuity();
    void publishGains();
    void processEEG(const std::optional<WorldEEGInput>& input, bool preview);
    void processMotion(const std::optional<WorldMotionInput>& input, bool preview);
    void processPulse(const std::optional<WorldPulseInput>& input, bool preview);
    void applyBody(const std::optional<WorldMotionInput>& motion, const std::optional<WorldPulseInput>& pulse,
                   bool preview, bool fallback);

    WorldInputSnapshot snapshot_;
    std::optional<double> lastUptime_;
    WorldInputPolicy previousPolicy_ = WorldInputPolicy::natural;
    bool previousEnabled_ = true;
    bool previousPreview_ = false;
    Continuity eeg_;
    Continuity motion_;
    Continuity pulse_;
    std::optional<double> pulseMean_;
    bool motionWasMoving_ = false;
    double trend_ = 0.5;
    Target glow_ = Target::make(1, 12, 8);
    Target motionTarget_ = Target::make(1, 12, 8);
    Target audio_ = Target::make(1, 12, 12);
    Target period_ = Target::make(7.5, 10, 10);
};

} // namespace tessavin
