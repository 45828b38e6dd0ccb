/*
 * Holds one zero-filled sample vector per channel, with creation failures reported as null.
 */
#include "kit/audio/PcmBuffer.hpp"

#include <new>

namespace kit {

PcmBuffer::PcmBuffer(const AudioFormat& format, std::uint32_t frameCapacity)
    : format_(format), capacity_(frameCapacity),
      channels_(format.channelCount, std::vector<float>(frameCapacity, 0.0f))
{
}

std::shared_ptr<PcmBuffer> PcmBuffer::make(const AudioFormat& format, std::uint32_t frameCapacity)
{
    // A new buffer has frame length 0, and a player refuses it until setFrameLength is called.
    if (frameCapacity == 0 || format.channelCount == 0) {
        return nullptr;
    }
    try {
        return std::make_shared<PcmBuffer>(format, frameCapacity);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

float* PcmBuffer::channelData(std::uint32_t channel)
{
    // Channel indexes start at 0, so a mono buffer returns null for channel 1.
    return channel < channels_.size() ? channels_[channel].data() : nullptr;
}

const float* PcmBuffer::channelData(std::uint32_t channel) const
{
    return channel < channels_.size() ? channels_[channel].data() : nullptr;
}

} // namespace kit
