/*
 * Turns a sample's SDK timestamp and arrival into one time on the arrival clock. Rejected samples
 * change at most the discontinuity count, while an accepted one becomes the reference for the
 * next, so samples must be passed in stream order.
 */
#include "tessavin/headband/MuseSampleClock.hpp"

#include <cmath>

namespace tessavin {

std::optional<double> MuseSampleClock::time(std::optional<double> sdkMicroseconds, double arrival,
                                            std::uint64_t sequence, double sampleRate, bool regularize)
{
    if (!std::isfinite(arrival))
        return std::nullopt;
    if (!std::isfinite(sampleRate) || !(sampleRate > 0))
        return std::nullopt;

    if (previousSequence_ && *previousSequence_ >= sequence) {
        ++discontinuities_;
        return std::nullopt;
    }
    if (!sdkMicroseconds || !std::isfinite(*sdkMicroseconds) || !(*sdkMicroseconds > 0)) {
        ++discontinuities_;
        return std::nullopt;
    }
    const double sdkSeconds = *sdkMicroseconds / 1'000'000.0;
    if (previousSDK_ && !(sdkSeconds > *previousSDK_)) {
        ++discontinuities_;
        return std::nullopt;
    }

    bool broke = false;
    // The sequence is strictly larger here, so previous + 1 cannot wrap.
    if (previousSequence_ && sequence != *previousSequence_ + 1)
        broke = true;
    // Arrivals may not run backwards or lie more than half a second apart.
    if (previousArrival_ && (arrival < *previousArrival_ || arrival - *previousArrival_ > 0.5))
        broke = true;
    if (previousRate_ && std::fabs(*previousRate_ - sampleRate) > 0.001)
        broke = true;

    if (!epochAnchor_ || !monotonicAnchor_) {
        epochAnchor_ = sdkSeconds;
        monotonicAnchor_ = arrival;
    }
    // With anchors at SDK 10 s and arrival 500 s, an SDK time of 10.25 s maps to 500.25 s.
    const double mapped = sdkSeconds + *monotonicAnchor_ - *epochAnchor_;
    double candidate = mapped;
    if (regularize)
        candidate = previous_ ? *previous_ + 1.0 / sampleRate : arrival;

    double chosen = candidate;
    const bool consistent =
        std::fabs(mapped - candidate) <= 0.5 && candidate <= arrival + 0.5 && arrival - candidate <= 1.0;
    // A break, or a candidate too far from the mapped time or the arrival, moves both anchors
    // here. The returned time may then jump, even backwards.
    if (broke || !consistent) {
        ++discontinuities_;
        epochAnchor_ = sdkSeconds;
        monotonicAnchor_ = arrival;
        chosen = arrival;
    }

    previousSequence_ = sequence;
    previousSDK_ = sdkSeconds;
    previousArrival_ = arrival;
    previousRate_ = sampleRate;
    previous_ = chosen;
    return chosen;
}

} // namespace tessavin
