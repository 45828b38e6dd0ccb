#pragma once

#include "kit/gpu/CommandBuffer.hpp"

#include <memory>
#include <vector>

namespace kit {

class CommandExecutor;

// Hands out command buffers and completes them in commit order. Buffers are pooled: one that has completed
// and is no longer held by the caller is reset and handed out again, so a steady frame loop allocates
// nothing.
class CommandQueue {
  public:
    explicit CommandQueue(std::shared_ptr<CommandExecutor> executor) : executor_(std::move(executor)) {}

    std::shared_ptr<CommandBuffer> makeCommandBuffer();
    // Completes finished buffers and runs their handlers; call once a frame on the context's thread.
    void poll();
    CommandExecutor& executor() { return *executor_; }

  private:
    std::shared_ptr<CommandExecutor> executor_;
    std::vector<std::shared_ptr<CommandBuffer>> pool_;
};

} // namespace kit
