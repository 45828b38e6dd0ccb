#pragma once

#include <epoxy/gl.h>

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kit {

// GL names may only be deleted on the context's thread. An object released elsewhere (a completion handler,
// a worker dropping the last reference) queues its deletion here; the context's thread drains the queue at
// its next submit or poll.
class GlDeletionQueue {
  public:
    explicit GlDeletionQueue(std::thread::id owner) : owner_(owner) {}

    void release(std::function<void()> deletion)
    {
        if (std::this_thread::get_id() == owner_) {
            deletion();
            return;
        }
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(deletion));
    }

    void drain()
    {
        std::vector<std::function<void()>> pending;
        {
            std::lock_guard lock(mutex_);
            pending.swap(pending_);
        }
        for (auto& deletion : pending) {
            deletion();
        }
    }

    std::thread::id owner() const { return owner_; }

  private:
    std::thread::id owner_;
    std::mutex mutex_;
    std::vector<std::function<void()>> pending_;
};

} // namespace kit
