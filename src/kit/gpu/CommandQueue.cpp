#include "kit/gpu/CommandQueue.hpp"

#include "kit/gpu/CommandExecutor.hpp"

namespace kit {

std::shared_ptr<CommandBuffer> CommandQueue::makeCommandBuffer()
{
    for (auto& buffer : pool_) {
        // A buffer nobody holds any more that is done (or was never committed) can start over.
        bool finished = buffer->status() != CommandBuffer::Status::committed;
        if (buffer.use_count() == 1 && finished) {
            buffer->reset();
            return buffer;
        }
    }
    auto buffer = std::make_shared<CommandBuffer>(executor_);
    // The pool stays small: a frame loop keeps a few buffers in flight; one-off buffers are not pooled.
    if (pool_.size() < 8) {
        pool_.push_back(buffer);
    }
    return buffer;
}

void CommandQueue::poll()
{
    executor_->poll();
}

} // namespace kit
