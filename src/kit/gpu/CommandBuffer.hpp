#pragma once

#include "kit/gpu/GpuCommand.hpp"
#include "kit/gpu/RenderPassDescriptor.hpp"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kit {

class CommandExecutor;
class RenderCommandEncoder;
class ComputeCommandEncoder;
class BlitCommandEncoder;

// A frame's (or a job's) recorded work: passes in order, each with its commands. Encoders record into it;
// commit hands it to the queue's executor, which runs it on the GPU; completion handlers run once the GPU is
// done.
class CommandBuffer : public std::enable_shared_from_this<CommandBuffer> {
  public:
    enum class Status { notEnqueued, committed, completed, error };
    enum class PassKind { render, compute, blit };
    struct Pass {
        PassKind kind = PassKind::render;
        GpuLabel label;
        RenderPassDescriptor renderPass; // render passes only
        std::size_t firstCommand = 0;
        std::size_t commandCount = 0;
    };
    using CompletedHandler = std::function<void(const CommandBuffer&)>;
    // How long one pass took: on the GPU by its timer queries, and on the thread that ran it from its first
    // call to the GPU having finished it (on a software rasteriser's render thread, which sets up the next
    // pass while its threads shade this one, to the pass having been set up).
    struct PassTime {
        double gpuMilliseconds = 0;
        double cpuMilliseconds = 0;
    };

    // A command buffer without an executor records only (tests); committing it throws.
    CommandBuffer() = default;
    explicit CommandBuffer(std::shared_ptr<CommandExecutor> executor) : executor_(std::move(executor)) {}
    CommandBuffer(const CommandBuffer&) = delete;
    CommandBuffer& operator=(const CommandBuffer&) = delete;

    RenderCommandEncoder makeRenderCommandEncoder(const RenderPassDescriptor& descriptor);
    ComputeCommandEncoder makeComputeCommandEncoder(GpuLabel label = {});
    BlitCommandEncoder makeBlitCommandEncoder(GpuLabel label = {});

    void addCompletedHandler(CompletedHandler handler);
    void commit();
    // Blocks until the GPU has finished this buffer and its handlers have run.
    void waitUntilCompleted();

    Status status() const { return status_; }
    const std::string& error() const { return error_; }
    // GPU clock readings in seconds at the start and end of the buffer's execution (0 until completed).
    double gpuStartTime() const { return gpuStartTime_; }
    double gpuEndTime() const { return gpuEndTime_; }
    // One entry per pass, in pass order, once completed; empty where the backend times no passes.
    const std::vector<PassTime>& passTimes() const { return passTimes_; }
    // Backends fill it while the buffer runs (kept capacity: a steady frame loop allocates nothing).
    std::vector<PassTime>& backendPassTimes() { return passTimes_; }
    GpuLabel label;

    const std::vector<Pass>& passes() const { return passes_; }
    const std::vector<GpuCommand>& commands() const { return commands_; }
    const std::byte* bytes(std::size_t offset) const { return bytes_.data() + offset; }
    // Commands of one pass, in order.
    const GpuCommand* passBegin(const Pass& pass) const { return commands_.data() + pass.firstCommand; }
    const GpuCommand* passEnd(const Pass& pass) const { return passBegin(pass) + pass.commandCount; }

    // Backends report the outcome here; it runs the completion handlers.
    void markCompleted(double gpuStartTime, double gpuEndTime);
    void markFailed(std::string error);
    // Returns the buffer to the state of a new one, keeping its storage (queues reuse buffers across frames).
    void reset();

    // Used by the encoders.
    void record(GpuCommand::Call call);
    std::size_t storeBytes(const void* bytes, std::size_t length);
    void endEncoding();
    bool encoding() const { return encoding_; }

  private:
    Pass& beginPass(PassKind kind);
    void runHandlers();

    std::shared_ptr<CommandExecutor> executor_;
    std::vector<Pass> passes_;
    std::vector<GpuCommand> commands_;
    std::vector<std::byte> bytes_;
    std::vector<CompletedHandler> handlers_;
    std::vector<PassTime> passTimes_;
    Status status_ = Status::notEnqueued;
    std::string error_;
    double gpuStartTime_ = 0;
    double gpuEndTime_ = 0;
    bool encoding_ = false;
};

} // namespace kit
