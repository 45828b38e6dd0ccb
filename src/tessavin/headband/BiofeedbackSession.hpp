#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "kit/foundation/Date.hpp"
#include "kit/foundation/Uuid.hpp"
#include "tessavin/headband/BiofeedbackMeasurement.hpp"
#include "tessavin/headband/BiofeedbackMode.hpp"
#include "tessavin/headband/BiofeedbackSummary.hpp"

namespace tessavin {

// Times one practice and accounts, stretch by stretch between two measurements, how much of it the signal was
// received, valid and interpretable, and why the rest was not. It never scores the user. Times are uptime
// seconds passed in by the caller; the only wall-clock value is the start date. Main thread only.
class BiofeedbackSession {
  public:
    static constexpr std::string_view algorithmVersion = "biofeedback-time-coverage-2";

    // A gap that is not a finite number above 0 becomes 2.5 s. `makeID` gives each new session its identity.
    explicit BiofeedbackSession(
        double maximumMeasurementGap = 2.5,
        std::function<kit::UUID()> makeID = [] { return kit::UUID::random(); });

    bool start(BiofeedbackMode mode, double durationSeconds, kit::Date now, double uptime);
    void tick(double uptime, const std::optional<BiofeedbackMeasurement>& measurement);
    void pause(double uptime);
    void resume(double uptime);
    std::optional<BiofeedbackSummary> stop(double uptime);

    bool isRunning() const { return isRunning_; }
    bool isPaused() const { return isPaused_; }
    std::optional<BiofeedbackMode> mode() const { return mode_; }
    std::optional<kit::Date> startedAt() const { return startedAt_; }
    double elapsedSeconds() const { return elapsedSeconds_; }
    double plannedDuration() const { return plannedDuration_; }
    double validSeconds() const { return validSeconds_; }
    double invalidSeconds() const { return invalidSeconds_; }
    double receivedSeconds() const { return receivedSeconds_; }
    double interpretedSeconds() const { return interpretedSeconds_; }
    const std::map<std::string, double>& reasonSeconds() const { return reasonSeconds_; }
    double remainingSeconds() const;
    bool isComplete() const;

  private:
    void advance(double uptime, const std::optional<BiofeedbackMeasurement>& measurement,
                 std::string_view missingReason);
    void accumulateCoverage(double seconds, double gap,
                            const std::optional<BiofeedbackMeasurement>& measurement,
                            std::string_view missingReason);
    void accumulateIntegrals(double seconds, const BiofeedbackMeasurement& previous,
                             const BiofeedbackMeasurement& current);
    void addReason(const std::string& reason, double seconds);

    bool isRunning_ = false;
    bool isPaused_ = false;
    std::optional<BiofeedbackMode> mode_;
    std::optional<kit::Date> startedAt_;
    double elapsedSeconds_ = 0;
    double plannedDuration_ = 0;
    double validSeconds_ = 0;
    double invalidSeconds_ = 0;
    double receivedSeconds_ = 0;
    double interpretedSeconds_ = 0;
    std::map<std::string, double> reasonSeconds_;
    double maximumMeasurementGap_;
    std::function<kit::UUID()> makeID_;
    kit::UUID id_;
    std::optional<double> lastUptime_;
    std::optional<BiofeedbackMeasurement> previousMeasurement_;
    double bpmIntegral_ = 0;
    double bpmSeconds_ = 0;
    double stillnessIntegral_ = 0;
    double stillnessSeconds_ = 0;
};

} // namespace tessavin
