#pragma once

#include "kit/audio/AudioNode.hpp"
#include "kit/audio/GlidingLevel.hpp"

#include <vector>

namespace kit {

/// Sums its inputs and scales the sum by its output volume (read and written from any thread), which can
/// glide to a new value on the render side.
class MixerNode final : public AudioNode {
  public:
    /// The volume now (during a glide, where the render side has brought it).
    float outputVolume() const { return level_.value(); }
    /// Sets the volume at once, ending any glide.
    void setOutputVolume(float volume) { level_.set(volume); }
    /// Glides to `volume` on the render side, frame by frame (see GlidingLevel); at once when the mixer
    /// belongs to no engine.
    void glideOutputVolume(float volume, double remainingAfterOneSecond, float settleWithin);
    float outputVolumeTarget() const { return level_.target(); }
    /// Moves a glide on by `frames` frames; only while nothing renders elsewhere (an engine that could
    /// not start still fades).
    void advanceGlide(std::uint32_t frames) { level_.advance(frames); }

    void renderAdd(std::uint32_t frames, float* left, float* right, std::int64_t sampleTime) override;
    void allocateRenderResources(std::uint32_t maximumFrames) override;

  private:
    friend class AudioEngine;
    GlidingLevel level_{1.0f};
    std::vector<AudioNode*> inputs_; // changed only while nothing renders
    std::vector<float> left_;
    std::vector<float> right_;
    std::vector<float> gains_;
};

} // namespace kit
