#pragma once

#include "kit/audio/AudioBufferList.hpp"
#include "kit/audio/AudioNode.hpp"

#include <functional>
#include <vector>

namespace kit {

/// A node whose samples come from a render callback, called on the render thread with a frame count and
/// the two channel buffers (zeroed before the call); it returns 0 for no error.
class SourceNode final : public AudioNode {
  public:
    using RenderCallback = std::function<int(std::uint32_t frameCount, AudioBufferList& buffers)>;

    explicit SourceNode(RenderCallback callback) : callback_(std::move(callback)) {}

    void renderAdd(std::uint32_t frames, float* left, float* right, std::int64_t sampleTime) override;
    void allocateRenderResources(std::uint32_t maximumFrames) override;

  private:
    RenderCallback callback_;
    std::vector<float> left_;
    std::vector<float> right_;
};

} // namespace kit
