#pragma once

#include <epoxy/gl.h>

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kit {

// GL work that belongs to the context's thread, deleting names above all. An object released elsewhere (a
// completion handler, a worker dropping the last reference) queues its deletion here; the context's thread
// drains the queue at its next submit or poll. Jobs run in the order they were posted.
class GlDeletionQueue {
  public:
    explicit GlDeletionQueue(std::thread::id owner) : owner_(owner) {}

    void post(std::function<void()> job)
    {
        if (std::this_thread::get_id() == owner_) {
            drain(); // what other threads posted before goes first
            job();
            return;
        }
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(job));
    }

    void drain()
    {
        std::vector<std::function<void()>> pending;
        {
            std::lock_guard lock(mutex_);
            pending.swap(pending_);
        }
        for (auto& job : pending) {
            job();
        }
    }

    std::thread::id owner() const { return owner_; }

  private:
    std::thread::id owner_;
    std::mutex mutex_;
    std::vector<std::function<void()>> pending_;
};

} // namespace kit
