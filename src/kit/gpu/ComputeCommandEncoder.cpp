/*
 * Turns compute calls into GpuCommand records in the command buffer; nothing is executed here.
 * Bindings are all tagged with the kernel stage, and both dispatch forms share one command type
 * told apart by a flag. Order matters, since a backend replays the records in sequence, and calls
 * made once the pass has ended throw from the buffer.
 */
#include "kit/gpu/ComputeCommandEncoder.hpp"

#include "kit/gpu/BindingTable.hpp"
#include "kit/gpu/CommandBuffer.hpp"
#include "kit/gpu/GpuError.hpp"

namespace kit {

namespace {
bool empty(Size3 size)
{
    return size.width == 0 || size.height == 0 || size.depth == 0;
}
} // namespace

using Stage = GpuCommand::Stage;

void ComputeCommandEncoder::setComputePipelineState(std::shared_ptr<ComputePipelineState> pipeline)
{
    buffer_->record(GpuCommand::SetComputePipeline{std::move(pipeline)});
}

void ComputeCommandEncoder::setBuffer(std::shared_ptr<Buffer> buffer, std::size_t offset, std::uint32_t index)
{
    BindingTable::checkIndex(index);
    buffer_->record(GpuCommand::SetBuffer{Stage::kernel, index, std::move(buffer), offset});
}

void ComputeCommandEncoder::setBytes(const void* bytes, std::size_t length, std::uint32_t index)
{
    BindingTable::checkIndex(index);
    if (length == 0 || length > maxInlineBytes) {
        throw GpuError("Inline bytes must be 1 to 4096 bytes");
    }
    // The bytes are copied, so the caller's memory may go once this returns. The length check
    // comes first, so a refused call stores nothing.
    std::size_t offset = buffer_->storeBytes(bytes, length);
    buffer_->record(GpuCommand::SetBytes{Stage::kernel, index, offset, length});
}

void ComputeCommandEncoder::setTexture(std::shared_ptr<Texture> texture, std::uint32_t index)
{
    BindingTable::checkIndex(index);
    buffer_->record(GpuCommand::SetTexture{Stage::kernel, index, std::move(texture)});
}

void ComputeCommandEncoder::setSamplerState(std::shared_ptr<SamplerState> sampler, std::uint32_t index)
{
    BindingTable::checkIndex(index);
    buffer_->record(GpuCommand::SetSampler{Stage::kernel, index, std::move(sampler)});
}

void ComputeCommandEncoder::dispatchThreads(Size3 threads, Size3 threadsPerThreadgroup)
{
    if (empty(threadsPerThreadgroup)) {
        throw GpuError("A threadgroup must hold at least one thread");
    }
    // With true the grid counts threads: 10×1×1 in groups of 4×1×1 means 10 threads, while
    // dispatchThreadgroups with the same numbers means 40. A zero grid is recorded, not refused.
    buffer_->record(GpuCommand::Dispatch{threads, threadsPerThreadgroup, true});
}

void ComputeCommandEncoder::dispatchThreadgroups(Size3 threadgroups, Size3 threadsPerThreadgroup)
{
    if (empty(threadsPerThreadgroup)) {
        throw GpuError("A threadgroup must hold at least one thread");
    }
    buffer_->record(GpuCommand::Dispatch{threadgroups, threadsPerThreadgroup, false});
}

void ComputeCommandEncoder::endEncoding()
{
    buffer_->endEncoding();
}

} // namespace kit
