#include "tessavin/world/AuroraFeedbackState.hpp"

#include <algorithm>
#include <cmath>

namespace tessavin {
namespace {

// A sample may end at most this far in the future and be at most `maximumAge` old.
constexpr double futureTolerance = 0.1;
constexpr double maximumAge = 2.5;
// Afterglow: the last live look holds, then fades linearly, then is dropped.
constexpr double afterglowHold = 30;
constexpr double afterglowFade = 90;
constexpr double afterglowEnd = 120;

} // namespace

void AuroraFeedbackState::neutralTail()
{
    source_ = Source::neutral;
    relativeSignal_ = 0.5;
    sustainedSeconds_ = 0;
    lastSampleEnd_.reset();
    elevated_ = false;
    lastValidAt_.reset();
    cachedSignal_ = 0.5;
    cachedDuration_ = 0;
}

void AuroraFeedbackState::update(double at, Phase phase, bool enabled, std::optional<double> sampleEnd,
                                 std::optional<double> relativeSignal, bool elevated)
{
    if (!enabled || !std::isfinite(at)) {
        reset();
        return;
    }
    if (phase != phase_) {
        lastSampleEnd_.reset();
        elevated_ = false;
        if (phase != Phase::rest) {
            // Entering a rest keeps the last valid time and the cache for the afterglow.
            sustainedSeconds_ = 0;
            lastValidAt_.reset();
            cachedSignal_ = 0.5;
            cachedDuration_ = 0;
        }
        phase_ = phase;
    }

    switch (phase) {
    case Phase::idle:
        neutralTail();
        return;
    case Phase::rest: {
        if (lastValidAt_ && *lastValidAt_ <= at && at - *lastValidAt_ < afterglowEnd) {
            const double x = (at - *lastValidAt_ - afterglowHold) / afterglowFade;
            const double k = x <= 0 ? 1.0 : 1 - std::min(x, 1.0);
            relativeSignal_ = 0.5 + k * (cachedSignal_ - 0.5);
            sustainedSeconds_ = k * cachedDuration_;
            source_ = Source::recentWork;
            return;
        }
        neutralTail();
        return;
    }
    case Phase::work:
        break;
    }

    const bool usable = sampleEnd && relativeSignal && std::isfinite(*sampleEnd) &&
                        std::isfinite(*relativeSignal) && *sampleEnd - futureTolerance <= at &&
                        at - *sampleEnd <= maximumAge;
    if (!usable) {
        neutralTail();
        return;
    }
    const double end = *sampleEnd;
    const double signal = std::clamp(*relativeSignal, 0.0, 1.0);
    if (lastSampleEnd_ && *lastSampleEnd_ > end) {
        neutralTail(); // time ran backwards
        return;
    }
    if (lastSampleEnd_ && *lastSampleEnd_ == end) {
        // The same sample again: it may end the elevated stretch but never extends it.
        if (!elevated) {
            sustainedSeconds_ = 0;
            elevated_ = false;
        }
        relativeSignal_ = signal;
        source_ = Source::live;
        cachedSignal_ = signal;
        cachedDuration_ = elevated ? sustainedSeconds_ : 0;
        return;
    }
    double sustained = 0;
    if (lastSampleEnd_ && elevated && elevated_ && end - *lastSampleEnd_ <= maximumAge) {
        sustained = std::min(end - *lastSampleEnd_ + sustainedSeconds_, sustainedCeiling);
    }
    lastSampleEnd_ = end;
    elevated_ = elevated;
    relativeSignal_ = signal;
    sustainedSeconds_ = sustained;
    source_ = Source::live;
    lastValidAt_ = end;
    cachedSignal_ = signal;
    cachedDuration_ = sustained;
}

} // namespace tessavin
