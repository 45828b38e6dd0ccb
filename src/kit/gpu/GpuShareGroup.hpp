#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

namespace kit {

class Device;
class GpuContext;
class SerialQueue;

// OpenGL shares buffers, textures and programs only among contexts of one share group, so on this platform a
// "GPU" is a share group: every view of the process draws with a context of the same group, and the group's
// id tells GPUs apart. A group also has one worker thread with its own context in the group, where heavy
// GPU objects are built off the main thread.
class GpuShareGroup {
  public:
    using Job = std::function<void(Device&)>;
    // Runs on the worker thread once the job's GPU work has finished; the error is the job's exception.
    using Done = std::function<void(std::exception_ptr error)>;

    // A group rooted in a headless context (EGL, surfaceless platform). Throws `GpuError` without one.
    static std::shared_ptr<GpuShareGroup> headless();

    GpuShareGroup(const GpuShareGroup&) = delete;
    GpuShareGroup& operator=(const GpuShareGroup&) = delete;
    // Finishes queued jobs and ends the worker; never call it from a job or a `Done`.
    virtual ~GpuShareGroup();

    // Unique among the groups of this process, never reused.
    std::uint64_t id() const { return id_; }

    // A new context in this group; the thread that makes it current owns it.
    virtual std::shared_ptr<GpuContext> makeContext() = 0;

    // Queues `job` on the worker, with the worker's device; then waits on a fence until the GPU has finished
    // everything the job issued, so objects it made are complete in every context of the group; then calls
    // `done` on the worker. Jobs run one at a time in order. A failure to make the worker's context is
    // passed to `done` like a failure of the job.
    void submit(Job job, Done done);

  protected:
    GpuShareGroup();
    // Blocks until the GPU has finished every command issued so far on the calling thread's context.
    virtual void waitForGpu() = 0;
    // Ends the worker before a backend's members go away; backends call it first in their destructor.
    void stopWorker();

  private:
    Device& workerDevice();

    std::uint64_t id_;
    std::once_flag workerOnce_;
    std::unique_ptr<SerialQueue> worker_;
    std::shared_ptr<Device> workerDevice_; // made, used and dropped on the worker thread only
};

} // namespace kit
