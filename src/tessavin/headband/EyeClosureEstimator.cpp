/*
 * Estimates whether the eyes are open or closed from how strong alpha is on one channel, against a
 * threshold learned from an open and a closed reference. observe() filters each snapshot, reduces
 * its bands to one number and passes that to collectReference() or classify(), depending on the
 * stage. The owner starts the open reference and, once the stage is needsClosed, the closed one;
 * the result is either ready or insufficientContrast. An unusable window makes the state unknown
 * but keeps the reference.
 */
#include "tessavin/headband/EyeClosureEstimator.hpp"

#include <algorithm>
#include <cmath>

#include "kit/foundation/Numeric.hpp"
#include "tessavin/headband/PhysiologyAnalyzer.hpp"

namespace tessavin {
namespace {

// Half the width of the undecided zone around the threshold, on a natural log scale: a ratio about
// 5.7% above or 5.4% below it.
constexpr double hysteresis = 0.055;
constexpr int confirmingWindows = 3;

std::optional<double> finiteOrNone(std::optional<double> value)
{
    return value && std::isfinite(*value) ? value : std::nullopt;
}

} // namespace

void EyeClosureEstimator::reset()
{
    // Borrowed for its clearing; the stage must be set afterwards, because this call leaves it at
    // collectingOpen.
    beginOpenReference(std::nullopt);
    stage_ = EyeReferenceStage::none;
}

void EyeClosureEstimator::beginOpenReference(std::optional<double> afterWindowEnd)
{
    stage_ = EyeReferenceStage::collectingOpen;
    state_ = EyeObservationState::unknown;
    stateChangedAt_.reset();
    channelIndex_.reset();
    channel_.reset();
    threshold_.reset();
    referenceContrast_.reset();
    openValues_.clear();
    closedValues_.clear();
    acceptedOpen_ = acceptedClosed_ = 0;
    lastWindowEnd_.reset();
    lastValidAt_.reset();
    // Acts as a barrier: a window that starts before this time is not accepted into the reference.
    lastReferenceEnd_ = finiteOrNone(afterWindowEnd);
    clearCandidate();
}

bool EyeClosureEstimator::beginClosedReference(std::optional<double> afterWindowEnd)
{
    if (stage_ != EyeReferenceStage::needsClosed)
        return false;
    stage_ = EyeReferenceStage::collectingClosed;
    const auto barrier = finiteOrNone(afterWindowEnd);
    // Without a given barrier the last window seen serves as one, which keeps samples from before
    // the request out of the closed reference.
    lastReferenceEnd_ = barrier ? barrier : lastWindowEnd_;
    clearCandidate();
    return true;
}

void EyeClosureEstimator::observe(const PhysiologySnapshot& snapshot, kit::Date date, bool fresh)
{
    if (!std::isfinite(date.seconds))
        return;
    if (snapshot.headbandOn == false) {
        takeHeadbandOff(date);
        return;
    }
    if (unusable(snapshot, fresh)) {
        invalidate(date);
        return;
    }
    const double windowEnd = *snapshot.windowEnd;
    if (checkOrder(windowEnd, snapshot.stepSeconds, date) == WindowOrder::stop)
        return;
    // Noted before the channel checks, so a window rejected below is not tried again when it is
    // repeated.
    lastWindowEnd_ = windowEnd;

    const auto eligible = eligibleChannels(snapshot);
    // The channel is picked once, at the first eligible window of the open reference, with index 0
    // preferred over 3. It is never switched later, since the threshold holds only for the channel
    // it was learned on.
    if (!channelIndex_ && stage_ == EyeReferenceStage::collectingOpen && !eligible.empty()) {
        channelIndex_ = eligible.front();
        channel_ = snapshot.channelNames[static_cast<std::size_t>(eligible.front())];
    }
    if (!channelIndex_ || std::find(eligible.begin(), eligible.end(), *channelIndex_) == eligible.end()) {
        invalidate(date);
        return;
    }
    const auto value = windowValue(*snapshot.channelBands[static_cast<std::size_t>(*channelIndex_)]);
    if (!value) {
        invalidate(date);
        return;
    }
    lastValidAt_ = date;
    if (stage_ == EyeReferenceStage::ready)
        classify(*value, date);
    else if (stage_ == EyeReferenceStage::collectingOpen || stage_ == EyeReferenceStage::collectingClosed)
        collectReference(snapshot, *value);
}

void EyeClosureEstimator::takeHeadbandOff(kit::Date date)
{
    // Nothing is left to clear, so repeated reports of a removed headband do no further work.
    if (stage_ == EyeReferenceStage::none && state_ == EyeObservationState::unknown && !lastValidAt_)
        return;
    // Taken before reset(), which clears the time of the last valid window that this depends on.
    const kit::Date changedAt = changeTime(date);
    const auto previous = state_;
    reset();
    if (previous != EyeObservationState::unknown)
        stateChangedAt_ = changedAt;
}

bool EyeClosureEstimator::unusable(const PhysiologySnapshot& snapshot, bool fresh) const
{
    return !fresh || !snapshot.motion.isFresh || snapshot.motion.moving ||
           snapshot.usableEEGChannels.size() < 2 || !snapshot.windowEnd ||
           !std::isfinite(*snapshot.windowEnd);
}

EyeClosureEstimator::WindowOrder EyeClosureEstimator::checkOrder(double windowEnd, double stepSeconds,
                                                                 kit::Date date)
{
    if (!lastWindowEnd_)
        return WindowOrder::fresh;
    if (windowEnd < *lastWindowEnd_) {
        invalidate(date);
        return WindowOrder::stop;
    }
    // After a window ending at 10, one ending at up to 10.2 counts as the same.
    if (windowEnd <= *lastWindowEnd_ + 0.2) {
        // The same window again: not counted twice, but a window that stops advancing goes stale.
        if (lastValidAt_ && date.timeIntervalSince(*lastValidAt_) > 4.0)
            invalidate(date);
        return WindowOrder::stop;
    }
    // With a step of 1 s, an end more than 1.75 s after the last one means at least one window was
    // missed.
    if (windowEnd - *lastWindowEnd_ > 1.75 * stepSeconds)
        invalidate(date); // skipped windows break the run, then this one counts normally
    return WindowOrder::fresh;
}

std::vector<int> EyeClosureEstimator::eligibleChannels(const PhysiologySnapshot& snapshot) const
{
    std::vector<int> eligible;
    for (int index : {0, 3}) {
        const auto i = static_cast<std::size_t>(index);
        // The size checks come first, so lists of unequal length exclude a channel instead of
        // being read past their end.
        if (i < snapshot.channelQuality.size() && i < snapshot.channelBands.size() &&
            i < snapshot.channelNames.size() && snapshot.channelQuality[i] == PhysiologyQuality::good &&
            snapshot.channelBands[i]) {
            eligible.push_back(index);
        }
    }
    return eligible;
}

std::optional<double> EyeClosureEstimator::windowValue(const EEGBandPowers& bands)
{
    if (!std::isfinite(bands.alpha) || !std::isfinite(bands.theta) || !std::isfinite(bands.beta) ||
        !(bands.alpha > 0) || !(bands.theta >= 0) || !(bands.beta >= 0))
        return std::nullopt;
    const double total = bands.delta + bands.theta + bands.alpha + bands.beta + bands.gamma;
    if (!std::isfinite(total) || !(total > 1e-6))
        return std::nullopt;
    // Alpha 6 with theta 2 and beta 1 gives ln(6 / 3), about 0.69. The small constant keeps the
    // divisor above zero when theta and beta are both 0.
    const double value = std::log((bands.alpha + 1e-8) / (bands.theta + bands.beta + 1e-8));
    return std::isfinite(value) ? std::optional(value) : std::nullopt;
}

void EyeClosureEstimator::collectReference(const PhysiologySnapshot& snapshot, double value)
{
    const double windowEnd = *snapshot.windowEnd;
    const double start = snapshot.windowStart.value_or(windowEnd - snapshot.windowSeconds);
    if (!std::isfinite(start) || !(start < windowEnd))
        return;
    // Reference windows must not overlap: the analyzer's windows slide by a second over four.
    if (lastReferenceEnd_ && *lastReferenceEnd_ > start)
        return;
    // Moves only for accepted windows. With windows of 4 s, an end at 10 shuts out those ending at
    // 11, 12 and 13, and the one ending at 14 counts again.
    lastReferenceEnd_ = windowEnd;
    if (stage_ == EyeReferenceStage::collectingOpen) {
        openValues_.push_back(value);
        acceptedOpen_ = static_cast<int>(openValues_.size());
        if (acceptedOpen_ >= requiredReferenceWindows)
            stage_ = EyeReferenceStage::needsClosed;
    } else {
        closedValues_.push_back(value);
        acceptedClosed_ = static_cast<int>(closedValues_.size());
        if (acceptedClosed_ >= requiredReferenceWindows)
            finishReference();
    }
}

kit::Date EyeClosureEstimator::changeTime(kit::Date date) const
{
    // A state is known only up to the last valid window, so its loss is dated there and not at the
    // later moment it was noticed.
    return lastValidAt_ && *lastValidAt_ < date ? *lastValidAt_ : date;
}

void EyeClosureEstimator::invalidate(kit::Date date)
{
    setState(EyeObservationState::unknown, changeTime(date));
    clearCandidate();
    // Cleared last, because changeTime() above still reads it.
    lastValidAt_.reset();
}

void EyeClosureEstimator::classify(double value, kit::Date date)
{
    if (!threshold_)
        return;
    EyeObservationState vote;
    // For a threshold of 1.0, a value of 1.06 votes closed and 0.94 votes open; 1.02 is undecided
    // and breaks the run of votes.
    if (value >= *threshold_ + hysteresis) {
        vote = EyeObservationState::closed;
    } else if (value <= *threshold_ - hysteresis) {
        vote = EyeObservationState::open;
    } else {
        clearCandidate();
        return;
    }
    if (vote == state_) {
        clearCandidate();
        return;
    }
    if (vote != candidate_) {
        candidate_ = vote;
        candidateCount_ = 1;
        candidateSince_ = date;
    } else {
        ++candidateCount_;
    }
    // The third equal vote in a row changes the state, dated back to the first of the three.
    if (candidateCount_ >= confirmingWindows)
        setState(vote, candidateSince_.value_or(date));
}

void EyeClosureEstimator::finishReference()
{
    const double openMedian = kit::median(openValues_);
    const double closedMedian = kit::median(closedValues_);
    // Median distance from the median, which a single outlying window hardly moves.
    auto spread = [](const std::vector<double>& values, double center) {
        std::vector<double> deviations;
        deviations.reserve(values.size());
        for (double value : values)
            deviations.push_back(std::fabs(value - center));
        return kit::median(std::move(deviations));
    };
    const double contrast = closedMedian - openMedian;
    referenceContrast_ = contrast;
    // The closed median must lie clearly above the open one. Medians of 0.2 and 0.8 with spreads
    // of 0.15 each give 1.5 * 0.3 = 0.45, which is within the contrast of 0.6, so the threshold
    // becomes 0.5.
    if (contrast >= 0.3 &&
        1.5 * (spread(openValues_, openMedian) + spread(closedValues_, closedMedian)) <= contrast) {
        threshold_ = (openMedian + closedMedian) * 0.5;
        stage_ = EyeReferenceStage::ready;
        clearCandidate();
    } else {
        // The closed reference alone cannot be repeated from this stage; a new open reference has
        // to come first.
        threshold_.reset();
        stage_ = EyeReferenceStage::insufficientContrast;
    }
}

void EyeClosureEstimator::setState(EyeObservationState state, kit::Date date)
{
    // Keeps the original change time when the same state is set again.
    if (state == state_)
        return;
    state_ = state;
    stateChangedAt_ = date;
    clearCandidate();
}

void EyeClosureEstimator::clearCandidate()
{
    candidate_ = EyeObservationState::unknown;
    candidateCount_ = 0;
    candidateSince_.reset();
}

} // namespace tessavin
