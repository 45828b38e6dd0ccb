/*
 * Collects jobs from any thread and runs them in batches on the thread that calls drain(). One
 * mutex guards the lists, the waker and the thread id, but jobs and the waker run outside it, so
 * they can post or drain again without deadlock.
 */
#include "kit/foundation/MainQueue.hpp"

#include "kit/foundation/Log.hpp"

#include <exception>

namespace kit {

MainQueue& MainQueue::shared()
{
    static MainQueue instance;
    return instance;
}

MainQueue::MainQueue() : mainThread_(std::this_thread::get_id())
{
}

void MainQueue::post(std::function<void()> job)
{
    Waker waker;
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        waker = waker_;
    }
    // Works on a copy taken under the lock, so a waker just replaced by setWaker() may still be
    // called once.
    if (waker) {
        waker();
    }
}

std::size_t MainQueue::drain()
{
    std::vector<std::function<void()>> batch;
    bool ownsSpare = false;
    {
        std::lock_guard lock(mutex_);
        // A job that drains again (a nested loop) takes a list of its own; the usual drain reuses the spare.
        if (!draining_) {
            // Takes the empty spare for its capacity; the next swap leaves that buffer in jobs_
            // for new posts.
            batch.swap(running_);
            draining_ = true;
            ownsSpare = true;
        }
        batch.swap(jobs_);
    }
    for (auto& job : batch) {
        try {
            job();
        } catch (const std::exception& error) {
            Log("kit.foundation", "queue").error(std::string("main-thread job failed: ") + error.what());
        } catch (...) {
            Log("kit.foundation", "queue").error("main-thread job failed with an unknown exception");
        }
    }
    const std::size_t ran = batch.size();
    // Destroys the jobs before locking, since destructors of what they captured may post.
    batch.clear();
    std::lock_guard lock(mutex_);
    if (ownsSpare) {
        running_.swap(batch);
        draining_ = false;
    }
    return ran;
}

std::size_t MainQueue::pending() const
{
    std::lock_guard lock(mutex_);
    return jobs_.size();
}

void MainQueue::setWaker(Waker waker)
{
    std::lock_guard lock(mutex_);
    waker_ = std::move(waker);
}

void MainQueue::bindToCurrentThread()
{
    std::lock_guard lock(mutex_);
    mainThread_ = std::this_thread::get_id();
}

bool MainQueue::isMainThread() const
{
    std::lock_guard lock(mutex_);
    return mainThread_ == std::this_thread::get_id();
}

} // namespace kit
