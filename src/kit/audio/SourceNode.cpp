/*
 * Lets a callback fill scratch channels of the node's own, then adds them to the output, so what
 * is already in the mix is kept.
 */
#include "kit/audio/SourceNode.hpp"

#include <algorithm>

namespace kit {

void SourceNode::allocateRenderResources(std::uint32_t maximumFrames)
{
    left_.assign(maximumFrames, 0.0f);
    right_.assign(maximumFrames, 0.0f);
}

void SourceNode::renderAdd(std::uint32_t frames, float* left, float* right, std::int64_t)
{
    // The scratch channels hold the maximumFrames given at allocation, so frames must not exceed
    // it.
    std::fill_n(left_.data(), frames, 0.0f);
    std::fill_n(right_.data(), frames, 0.0f);
    AudioBufferList list;
    list.count = 2;
    const auto bytes = static_cast<std::uint32_t>(frames * sizeof(float));
    list.buffers[0] = {left_.data(), bytes};
    list.buffers[1] = {right_.data(), bytes};
    callback_(frames, list);
    for (std::uint32_t i = 0; i < frames; ++i) {
        left[i] += left_[i];
        right[i] += right_[i];
    }
}

} // namespace kit
