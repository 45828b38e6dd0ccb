#pragma once

#include <cstdint>
#include <optional>

namespace tessavin {

// Places the samples of one stream on the uptime clock: SDK times mapped through an anchor, or a regular
// 1/rate grid, re-anchored at the arrival whenever the stream breaks or drifts.
class MuseSampleClock {
  public:
    MuseSampleClock() = default;

    void reset() { *this = MuseSampleClock(); }

    // The sample's time in uptime seconds, or nothing when it cannot be placed.
    std::optional<double> time(std::optional<double> sdkMicroseconds, double arrival, std::uint64_t sequence,
                               double sampleRate, bool regularize);

    int discontinuities() const { return discontinuities_; }

    std::optional<double> epochAnchor() const { return epochAnchor_; }
    std::optional<double> monotonicAnchor() const { return monotonicAnchor_; }
    std::optional<double> previous() const { return previous_; }

  private:
    std::optional<double> epochAnchor_;
    std::optional<double> monotonicAnchor_;
    std::optional<double> previous_;
    std::optional<double> previousSDK_;
    std::optional<double> previousArrival_;
    std::optional<std::uint64_t> previousSequence_;
    std::optional<double> previousRate_;
    int discontinuities_ = 0;
};

} // namespace tessavin
