#pragma once

namespace kit {

class CommandBuffer;

// What runs committed command buffers: the GL backend, or a test's recorder.
class CommandExecutor {
  public:
    virtual ~CommandExecutor() = default;
    // Takes a committed buffer. The GL backend encodes it at once on the context's thread and fences it.
    virtual void submit(CommandBuffer& buffer) = 0;
    // Completes every submitted buffer the GPU has finished, in order, running their handlers.
    virtual void poll() = 0;
    // Blocks until `buffer` (and everything submitted before it) is finished and completed.
    virtual void waitUntilCompleted(CommandBuffer& buffer) = 0;
};

} // namespace kit
