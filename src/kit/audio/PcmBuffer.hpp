#pragma once

#include "kit/audio/AudioFormat.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace kit {

/// Audio samples in the engine's format: a capacity fixed at creation and a frame length up to it.
class PcmBuffer {
  public:
    /// None when the capacity is 0 or the memory cannot be had.
    static std::shared_ptr<PcmBuffer> make(const AudioFormat& format, std::uint32_t frameCapacity);

    const AudioFormat& format() const { return format_; }
    std::uint32_t frameCapacity() const { return capacity_; }
    std::uint32_t frameLength() const { return length_; }
    /// Clamped to the capacity.
    void setFrameLength(std::uint32_t frames) { length_ = frames < capacity_ ? frames : capacity_; }

    /// The samples of one channel (`frameCapacity` of them); none past the channel count.
    float* channelData(std::uint32_t channel);
    const float* channelData(std::uint32_t channel) const;

    PcmBuffer(const AudioFormat& format, std::uint32_t frameCapacity);

  private:
    AudioFormat format_;
    std::uint32_t capacity_;
    std::uint32_t length_ = 0;
    std::vector<std::vector<float>> channels_;
};

} // namespace kit
