/*
 * Runs one timed practice from start to summary. Start, tick, pause and stop hand the uptime to a
 * shared step that measures the stretch since the last reading, adds it to the elapsed time and,
 * in modes that follow a signal, sorts it by the measurements at its two ends. The last uptime and
 * last measurement are the state that links one call to the next. A session must be stopped before
 * another can start.
 */
#include "tessavin/headband/BiofeedbackSession.hpp"

#include <algorithm>
#include <cmath>

namespace tessavin {
namespace {

bool validUptime(double uptime)
{
    return std::isfinite(uptime) && uptime >= 0;
}

// The measurement's own reason, or `fallback` when it gives none.
std::string reasonOr(const BiofeedbackMeasurement& measurement, std::string_view fallback)
{
    return measurement.reason.value_or(std::string(fallback));
}

} // namespace

// makeID is called during construction, so it must be callable. The initialisers rely on makeID_
// being declared before id_ in the class.
BiofeedbackSession::BiofeedbackSession(double maximumMeasurementGap, std::function<kit::UUID()> makeID)
    : maximumMeasurementGap_(
          std::isfinite(maximumMeasurementGap) && maximumMeasurementGap > 0 ? maximumMeasurementGap : 2.5),
      makeID_(std::move(makeID)), id_(makeID_())
{
}

double BiofeedbackSession::remainingSeconds() const
{
    return std::max(0.0, plannedDuration_ - elapsedSeconds_);
}

bool BiofeedbackSession::isComplete() const
{
    // Without the start check a session never started would count as complete, since 0 <= 0.
    return startedAt_.has_value() && plannedDuration_ <= elapsedSeconds_;
}

bool BiofeedbackSession::start(BiofeedbackMode mode, double durationSeconds, kit::Date now, double uptime)
{
    // A paused or completed session is still running here, so it refuses a new start until stop is
    // called.
    if (isRunning_ || !std::isfinite(durationSeconds) || durationSeconds <= 0 || !validUptime(uptime) ||
        !std::isfinite(now.seconds)) {
        return false;
    }
    mode_ = mode;
    startedAt_ = now;
    plannedDuration_ = durationSeconds;
    elapsedSeconds_ = validSeconds_ = invalidSeconds_ = receivedSeconds_ = interpretedSeconds_ = 0;
    bpmIntegral_ = bpmSeconds_ = stillnessIntegral_ = stillnessSeconds_ = 0;
    reasonSeconds_.clear();
    id_ = makeID_();
    lastUptime_ = uptime;
    previousMeasurement_.reset();
    isRunning_ = true;
    isPaused_ = false;
    return true;
}

void BiofeedbackSession::tick(double uptime, const std::optional<BiofeedbackMeasurement>& measurement)
{
    if (isRunning_ && !isPaused_)
        advance(uptime, measurement, "noData");
}

void BiofeedbackSession::pause(double uptime)
{
    if (!isRunning_ || isPaused_)
        return;
    // The time since the last tick is counted before the flag is set. With no measurement at its
    // end, a signal mode books it as invalid.
    advance(uptime, std::nullopt, "unobserved");
    isPaused_ = true;
    previousMeasurement_.reset();
}

void BiofeedbackSession::resume(double uptime)
{
    if (!isRunning_ || !isPaused_ || isComplete() || !validUptime(uptime))
        return;
    // Moving the anchor to now keeps the paused time out of every counter, and the first stretch
    // afterwards has no earlier measurement.
    lastUptime_ = uptime;
    previousMeasurement_.reset();
    isPaused_ = false;
}

std::optional<BiofeedbackSummary> BiofeedbackSession::stop(double uptime)
{
    if (!isRunning_ || !mode_ || !startedAt_)
        return std::nullopt;
    // A paused session has already had its last stretch counted, or lost its anchor when the clock
    // went back.
    if (!isPaused_)
        advance(uptime, std::nullopt, "unobserved");
    BiofeedbackSummary summary;
    summary.id = id_;
    summary.startedAt = *startedAt_;
    summary.duration = elapsedSeconds_;
    summary.plannedDuration = plannedDuration_;
    summary.mode = *mode_;
    summary.validSeconds = validSeconds_;
    summary.invalidSeconds = invalidSeconds_;
    // With no usable pair of readings the mean stays empty, which also avoids dividing by zero.
    if (bpmSeconds_ > 0)
        summary.meanBPM = bpmIntegral_ / bpmSeconds_;
    if (stillnessSeconds_ > 0)
        summary.meanStillness = stillnessIntegral_ / stillnessSeconds_;
    summary.completed = isComplete();
    summary.algorithmVersion = std::string(algorithmVersion);
    summary.receivedSeconds = receivedSeconds_;
    summary.interpretedSeconds = interpretedSeconds_;
    summary.reasonSeconds = reasonSeconds_;
    isRunning_ = false;
    isPaused_ = false;
    previousMeasurement_.reset();
    lastUptime_.reset();
    return summary;
}

void BiofeedbackSession::advance(double uptime, const std::optional<BiofeedbackMeasurement>& measurement,
                                 std::string_view missingReason)
{
    if (!validUptime(uptime) || !lastUptime_)
        return;
    if (*lastUptime_ > uptime) {
        // The clock went backwards: counting negative time would corrupt every counter, so wait for a resume.
        isPaused_ = true;
        previousMeasurement_.reset();
        lastUptime_.reset();
        return;
    }
    const double gap = uptime - *lastUptime_;
    // The step never runs past the plan: with 60 s planned, 59 s elapsed and a gap of 2 s, only 1
    // s is counted. The full gap is still passed on to be judged against the limit.
    const double step = std::min(gap, remainingSeconds());
    if (step > 0) {
        elapsedSeconds_ += step;
        if (mode_ && accountsCoverage(*mode_))
            accumulateCoverage(step, gap, measurement, missingReason);
    }
    lastUptime_ = uptime;
    previousMeasurement_ = measurement;
}

void BiofeedbackSession::accumulateCoverage(double seconds, double gap,
                                            const std::optional<BiofeedbackMeasurement>& measurement,
                                            std::string_view missingReason)
{
    const auto& previous = previousMeasurement_;
    // With the limit at 2.5 s, a gap of exactly 2.5 s still passes, while 3 s is invalid whatever
    // the measurements say.
    if (gap > maximumMeasurementGap_) {
        invalidSeconds_ += seconds;
        addReason("streamGap", seconds);
        return;
    }
    if (!previous || !measurement || !previous->received || !measurement->received) {
        invalidSeconds_ += seconds;
        // The newer measurement is blamed first; the earlier one gives the reason only when the
        // newer was received.
        if (!measurement)
            addReason(std::string(missingReason), seconds);
        else if (!measurement->received)
            addReason(reasonOr(*measurement, missingReason), seconds);
        else
            addReason(previous ? reasonOr(*previous, "warmingUp") : "warmingUp", seconds);
        return;
    }
    receivedSeconds_ += seconds;
    if (!previous->qualityValid || !measurement->qualityValid) {
        invalidSeconds_ += seconds;
        addReason(measurement->qualityValid ? reasonOr(*previous, "qualityRejected")
                                            : reasonOr(*measurement, "qualityRejected"),
                  seconds);
        return;
    }
    // Every stretch lands in either valid or invalid seconds, so in signal modes the two together
    // make up the elapsed time.
    validSeconds_ += seconds;
    accumulateIntegrals(seconds, *previous, *measurement);
    if (!previous->interpretable || !measurement->interpretable) {
        // This time stays valid although it gets a reason, so the reasons can add up to more than
        // the invalid seconds.
        addReason(measurement->interpretable ? reasonOr(*previous, "uncalibrated")
                                             : reasonOr(*measurement, "uncalibrated"),
                  seconds);
        return;
    }
    interpretedSeconds_ += seconds;
}

void BiofeedbackSession::accumulateIntegrals(double seconds, const BiofeedbackMeasurement& previous,
                                             const BiofeedbackMeasurement& current)
{
    if (previous.bpm && current.bpm) {
        // The average of both ends is weighted by time: 60 and 70 bpm over 2 s add 130, and 130 /
        // 2 s gives a mean of 65.
        bpmIntegral_ += seconds * (*previous.bpm + *current.bpm) / 2;
        bpmSeconds_ += seconds;
    }
    if (previous.stillness && current.stillness) {
        stillnessIntegral_ += seconds * (*previous.stillness + *current.stillness) / 2;
        stillnessSeconds_ += seconds;
    }
}

void BiofeedbackSession::addReason(const std::string& reason, double seconds)
{
    // A reason seen for the first time starts from 0.
    reasonSeconds_[reason] += seconds;
}

} // namespace tessavin
