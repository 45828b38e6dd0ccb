#pragma once

#include "kit/gpu/GpuCommand.hpp"

#include <cstddef>
#include <memory>

namespace kit {

class CommandBuffer;

// Records one compute pass. A texture set at index i is visible to the kernel both as image unit i (for
// writes) and as the sampled texture KERNEL_TEXTURE(i); every compute pass ends with a full memory barrier,
// so later passes see what it wrote.
class ComputeCommandEncoder {
  public:
    static constexpr std::size_t maxInlineBytes = 4096;

    explicit ComputeCommandEncoder(CommandBuffer& buffer) : buffer_(&buffer) {}

    void setComputePipelineState(std::shared_ptr<ComputePipelineState> pipeline);
    void setBuffer(std::shared_ptr<Buffer> buffer, std::size_t offset, std::uint32_t index);
    void setBytes(const void* bytes, std::size_t length, std::uint32_t index);
    void setTexture(std::shared_ptr<Texture> texture, std::uint32_t index);
    void setSamplerState(std::shared_ptr<SamplerState> sampler, std::uint32_t index);
    // Runs `threads` threads in groups of `threadsPerThreadgroup`; edge groups may be partial.
    void dispatchThreads(Size3 threads, Size3 threadsPerThreadgroup);
    void dispatchThreadgroups(Size3 threadgroups, Size3 threadsPerThreadgroup);
    void endEncoding();

  private:
    CommandBuffer* buffer_;
};

} // namespace kit
