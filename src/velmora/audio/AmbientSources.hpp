#pragma once

#include "kit/audio/AudioBufferList.hpp"
#include "kit/audio/SourceNode.hpp"

#include <memory>

namespace velmora {

/// The soundscape's four layers as source nodes, each with its own generator state made with it.
namespace AmbientSources {

std::shared_ptr<kit::SourceNode> makeDazirSource();
std::shared_ptr<kit::SourceNode> makeSpaceSource();
std::shared_ptr<kit::SourceNode> makeRainSource();
std::shared_ptr<kit::SourceNode> makeThunderSource();

/// The render callback contract: with at least two buffers, both with data, and frames to write, writes
/// one generator frame per frame into the left and right buffers; otherwise writes nothing. Always 0.
template <typename Generator>
int render(Generator& generator, std::uint32_t frames, kit::AudioBufferList& list)
{
    if (list.count < 2 || list.buffers[0].data == nullptr || list.buffers[1].data == nullptr || frames == 0) {
        return 0;
    }
    float* left = list.buffers[0].data;
    float* right = list.buffers[1].data;
    for (std::uint32_t i = 0; i < frames; ++i) {
        const auto frame = generator.next();
        left[i] = frame.left;
        right[i] = frame.right;
    }
    return 0;
}

} // namespace AmbientSources

} // namespace velmora
