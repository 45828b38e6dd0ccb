#pragma once

#include "kit/audio/AudioNode.hpp"

#include <atomic>
#include <vector>

namespace kit {

/// Sums its inputs and scales the sum by its output volume (read and written from any thread).
class MixerNode final : public AudioNode {
  public:
    float outputVolume() const { return outputVolume_.load(std::memory_order_relaxed); }
    void setOutputVolume(float volume) { outputVolume_.store(volume, std::memory_order_relaxed); }

    void renderAdd(std::uint32_t frames, float* left, float* right, std::int64_t sampleTime) override;
    void allocateRenderResources(std::uint32_t maximumFrames) override;

  private:
    friend class AudioEngine;
    std::atomic<float> outputVolume_{1.0f};
    std::vector<AudioNode*> inputs_; // changed only while nothing renders
    std::vector<float> left_;
    std::vector<float> right_;
};

} // namespace kit
