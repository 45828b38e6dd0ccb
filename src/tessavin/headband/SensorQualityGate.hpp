#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tessavin/headband/SensorFrame.hpp"
#include "tessavin/headband/SensorPreview.hpp"

namespace tessavin {

// Checks every demonstration frame (identity, metadata, age, order), needs a run of good frames before it
// calls the preview usable, and on any problem lets the shown intensity drift back toward the neutral 0.5.
class SensorQualityGate {
  public:
    // Fewer than one required frame becomes 1; a largest age below 0.1 s becomes 0.1 s.
    SensorQualityGate(int requiredFrames = 3, double maximumAge = 2);

    SensorPreview process(const std::optional<SensorFrame>& frame, double uptime);
    void reset();

    int requiredFrames() const { return requiredFrames_; }
    double maximumAge() const { return maximumAge_; }
    double smoothedIntensity() const { return smoothedIntensity_; }

  private:
    static constexpr std::size_t waveformLength_ = 128;

    SensorPreview reject(SensorQuality quality, std::string message, std::string source);
    void follow(const SensorFrame& frame);
    bool outOfOrder(const SensorFrame& frame) const;
    void accept(const SensorFrame& frame);

    int requiredFrames_;
    double maximumAge_;
    std::optional<std::uint64_t> lastSequence_;
    std::optional<double> lastUptime_;
    std::optional<std::string> streamID_;
    std::optional<SensorOrigin> origin_;
    int validFrames_ = 0;
    std::vector<double> waveform_;
    double smoothedIntensity_ = 0.5;
};

} // namespace tessavin
