/*
 * Records passes and their commands into flat vectors, then hands the whole buffer to an executor
 * and collects the outcome. A make call opens a pass and returns an encoder pointing back at this
 * buffer; the encoder's calls arrive through record and storeBytes until endEncoding closes the
 * pass. One flag allows a single open pass at a time, and the status lets passes be added only
 * before commit. The executor later reports through markCompleted or markFailed, which run the
 * handlers, and reset makes the object ready for another recording.
 */
#include "kit/gpu/CommandBuffer.hpp"

#include "kit/gpu/BlitCommandEncoder.hpp"
#include "kit/gpu/CommandExecutor.hpp"
#include "kit/gpu/ComputeCommandEncoder.hpp"
#include "kit/gpu/GpuError.hpp"
#include "kit/gpu/RenderCommandEncoder.hpp"

#include <cstring>

namespace kit {

CommandBuffer::Pass& CommandBuffer::beginPass(PassKind kind)
{
    if (status_ != Status::notEnqueued) {
        throw GpuError("A committed command buffer cannot take another pass");
    }
    if (encoding_) {
        throw GpuError("A pass was begun while another pass was still encoding");
    }
    encoding_ = true;
    Pass& pass = passes_.emplace_back();
    pass.kind = kind;
    // A pass is a range in the shared command list: if 5 commands are already recorded, this one
    // starts at 5 and record grows its count from 0.
    pass.firstCommand = commands_.size();
    return pass;
}

RenderCommandEncoder CommandBuffer::makeRenderCommandEncoder(const RenderPassDescriptor& descriptor)
{
    Pass& pass = beginPass(PassKind::render);
    pass.renderPass = descriptor;
    pass.label = descriptor.label;
    return RenderCommandEncoder(*this);
}

ComputeCommandEncoder CommandBuffer::makeComputeCommandEncoder(GpuLabel label)
{
    beginPass(PassKind::compute).label = label;
    return ComputeCommandEncoder(*this);
}

BlitCommandEncoder CommandBuffer::makeBlitCommandEncoder(GpuLabel label)
{
    beginPass(PassKind::blit).label = label;
    return BlitCommandEncoder(*this);
}

void CommandBuffer::record(GpuCommand::Call call)
{
    if (!encoding_) {
        throw GpuError("An encoder was used after its pass ended");
    }
    commands_.push_back(GpuCommand{std::move(call)});
    // An open pass implies that passes_ is not empty, so back() is valid here.
    passes_.back().commandCount += 1;
}

std::size_t CommandBuffer::storeBytes(const void* bytes, std::size_t length)
{
    // Keep every inline block 16-byte aligned, as the shaders' vector types need.
    std::size_t offset = (bytes_.size() + 15) & ~std::size_t{15};
    // Growing may move the storage, so callers get an offset, not a pointer. With 20 bytes stored,
    // the next block starts at 32.
    bytes_.resize(offset + length);
    if (length > 0) {
        std::memcpy(bytes_.data() + offset, bytes, length);
    }
    return offset;
}

void CommandBuffer::endEncoding()
{
    if (!encoding_) {
        throw GpuError("endEncoding without an open pass");
    }
    encoding_ = false;
}

void CommandBuffer::addCompletedHandler(CompletedHandler handler)
{
    if (status_ == Status::completed || status_ == Status::error) {
        throw GpuError("A completion handler was added after the buffer completed");
    }
    handlers_.push_back(std::move(handler));
}

void CommandBuffer::commit()
{
    if (status_ != Status::notEnqueued) {
        throw GpuError("A command buffer was committed twice");
    }
    if (encoding_) {
        throw GpuError("A command buffer was committed while a pass was still encoding");
    }
    if (!executor_) {
        throw GpuError("This command buffer records only and cannot be committed");
    }
    // Set before submit, so that an executor finishing the buffer inside that call does not have
    // its final status overwritten.
    status_ = Status::committed;
    executor_->submit(*this);
}

void CommandBuffer::waitUntilCompleted()
{
    if (status_ == Status::completed || status_ == Status::error) {
        return;
    }
    if (status_ != Status::committed || !executor_) {
        throw GpuError("Only a committed command buffer can be waited for");
    }
    executor_->waitUntilCompleted(*this);
}

void CommandBuffer::markCompleted(double gpuStartTime, double gpuEndTime)
{
    gpuStartTime_ = gpuStartTime;
    gpuEndTime_ = gpuEndTime;
    // The final status comes before the handlers: they can read it, and one that tries to add
    // another handler gets an exception instead of growing the vector being looped over.
    status_ = Status::completed;
    runHandlers();
}

void CommandBuffer::markFailed(std::string error)
{
    error_ = std::move(error);
    status_ = Status::error;
    runHandlers();
}

void CommandBuffer::runHandlers()
{
    // Handlers may release what the passes held; drop the recorded references once they ran.
    for (auto& handler : handlers_) {
        handler(*this);
    }
    handlers_.clear();
}

// Must not run while the buffer is committed; CommandQueue skips such buffers. The executor stays,
// and clearing the vectors keeps their capacity.
void CommandBuffer::reset()
{
    passes_.clear();
    commands_.clear();
    bytes_.clear();
    handlers_.clear();
    passTimes_.clear();
    status_ = Status::notEnqueued;
    error_.clear();
    gpuStartTime_ = 0;
    gpuEndTime_ = 0;
    encoding_ = false;
    label.clear();
}

} // namespace kit
