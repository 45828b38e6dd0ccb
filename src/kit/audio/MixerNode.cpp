/*
 * Mixes its inputs into its own scratch buffers, then adds the scaled sum to the caller's. The
 * scratch keeps this mixer's gain off whatever other nodes have already added there. A cycle must
 * not exceed the size given to allocateRenderResources.
 */
#include "kit/audio/MixerNode.hpp"

#include "kit/audio/AudioEngine.hpp"

#include <algorithm>

namespace kit {

void MixerNode::allocateRenderResources(std::uint32_t maximumFrames)
{
    left_.assign(maximumFrames, 0.0f);
    right_.assign(maximumFrames, 0.0f);
    gains_.assign(maximumFrames, 0.0f);
}

void MixerNode::glideOutputVolume(float volume, double remainingAfterOneSecond, float settleWithin)
{
    // The glide's step depends on the engine's sample rate, so without an engine the volume is set
    // directly.
    if (engine() == nullptr) {
        setOutputVolume(volume);
        return;
    }
    level_.glide(volume, remainingAfterOneSecond, settleWithin, engine()->sampleRate());
}

void MixerNode::renderAdd(std::uint32_t frames, float* left, float* right, std::int64_t sampleTime)
{
    std::fill_n(left_.data(), frames, 0.0f);
    std::fill_n(right_.data(), frames, 0.0f);
    // Every input renders, audible or not, so that sources keep their own time.
    for (AudioNode* input : inputs_) {
        input->renderAdd(frames, left_.data(), right_.data(), sampleTime);
    }
    if (level_.isSilent()) {
        return;
    }
    level_.render(frames, gains_.data());
    for (std::uint32_t i = 0; i < frames; ++i) {
        // A summed sample of 0.5 at gain 0.5 adds 0.25.
        left[i] += left_[i] * gains_[i];
        right[i] += right_[i] * gains_[i];
    }
}

} // namespace kit
