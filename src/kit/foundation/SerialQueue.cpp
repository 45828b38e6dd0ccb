/*
 * Runs queued jobs on a single worker thread. enqueue appends under the mutex and wakes the
 * worker; run takes the oldest job and calls it with the mutex released, so a job may itself queue
 * more work. shutdown sets the stopping flag, after which enqueue refuses jobs and run returns
 * once the deque is empty.
 */
#include "kit/foundation/SerialQueue.hpp"

#include "kit/foundation/Log.hpp"

#include <exception>

namespace kit {

// worker_ is the last member declared, so the mutex, condition and deque already exist when run
// starts using them.
SerialQueue::SerialQueue(std::string label) : label_(std::move(label)), worker_([this] { run(); })
{
}

SerialQueue::~SerialQueue()
{
    shutdown();
}

bool SerialQueue::enqueue(std::function<void()> job)
{
    {
        std::lock_guard lock(mutex_);
        if (stopping_) {
            return false;
        }
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
    return true;
}

bool SerialQueue::async(std::function<void()> job)
{
    return enqueue([this, job = std::move(job)] {
        // An exception that left the worker's thread function would end the whole process through
        // std::terminate.
        try {
            job();
        } catch (const std::exception& error) {
            Log("kit.foundation", "queue").error("job on " + label_ + " failed: " + error.what());
        } catch (...) {
            Log("kit.foundation", "queue").error("job on " + label_ + " failed with an unknown exception");
        }
    });
}

std::future<void> SerialQueue::flush()
{
    // Shared because std::function needs a copyable callable and a promise can only be moved.
    auto done = std::make_shared<std::promise<void>>();
    auto future = done->get_future();
    if (!enqueue([done] { done->set_value(); })) {
        done->set_value();
    }
    return future;
}

void SerialQueue::shutdown()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) {
        worker_.join();
    }
}

bool SerialQueue::isCurrent() const
{
    return worker_.get_id() == std::this_thread::get_id();
}

void SerialQueue::run()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) {
                return; // stopping and nothing left
            }
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
    }
}

} // namespace kit
