#pragma once

#include <cstdint>

namespace kit {

class AudioEngine;

/// A node of an engine's graph. `renderAdd` runs on the render thread: it adds the node's next frames to
/// the two channel buffers and must neither allocate nor lock.
class AudioNode {
  public:
    AudioNode() = default;
    AudioNode(const AudioNode&) = delete;
    AudioNode& operator=(const AudioNode&) = delete;
    virtual ~AudioNode() = default;

    /// `sampleTime` is the engine's frame count at the first of these frames.
    virtual void renderAdd(std::uint32_t frames, float* left, float* right, std::int64_t sampleTime) = 0;
    /// Sizes the node's working buffers for cycles of up to `maximumFrames` (main thread, not rendering).
    virtual void allocateRenderResources(std::uint32_t) {}

    AudioEngine* engine() const { return engine_; }

  private:
    friend class AudioEngine;
    AudioEngine* engine_ = nullptr;
};

} // namespace kit
