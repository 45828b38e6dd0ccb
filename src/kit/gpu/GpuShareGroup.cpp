/*
 * Runs jobs on one worker thread, started by the first `submit`, that owns a device in the share
 * group. Each queued closure fetches that device, runs the job, waits for the GPU and hands the
 * outcome to `done`. `stopWorker` releases the device through the same queue, behind the jobs
 * already there.
 */
#include "kit/gpu/GpuShareGroup.hpp"

#include "kit/foundation/SerialQueue.hpp"
#include "kit/gpu/Device.hpp"
#include "kit/gpu/GpuContext.hpp"

#include <atomic>

namespace kit {

namespace {

std::uint64_t nextGroupID()
{
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1);
}

} // namespace

GpuShareGroup::GpuShareGroup() : id_(nextGroupID())
{
}

GpuShareGroup::~GpuShareGroup()
{
    stopWorker();
}

void GpuShareGroup::stopWorker()
{
    if (!worker_) {
        return;
    }
    // The worker's device and context belong to its thread: drop them there, then end it.
    worker_->async([this] { workerDevice_.reset(); });
    worker_->shutdown();
    worker_.reset();
}

Device& GpuShareGroup::workerDevice()
{
    // If making the context throws, the pointer stays null and the next job tries again.
    if (!workerDevice_) {
        workerDevice_ = Device::makeOpenGL(makeContext());
    }
    return *workerDevice_;
}

void GpuShareGroup::submit(Job job, Done done)
{
    std::call_once(workerOnce_,
                   [this] { worker_ = std::make_unique<SerialQueue>("GPU share group worker"); });
    worker_->async([this, job = std::move(job), done = std::move(done)]() mutable {
        std::exception_ptr error;
        try {
            job(workerDevice());
            waitForGpu();
        } catch (...) {
            error = std::current_exception();
        }
        done(error);
    });
}

} // namespace kit
