#pragma once

#include "kit/gpu/RenderThread.hpp"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace kit {

// Holds every buffer of a render thread there until the test lets it go, so a frame stays "being drawn" as
// long as the test needs.
struct RenderThreadLatch {
    // From now on, each buffer of `renderThread` waits here before it runs; set before the first commit.
    void holdEachBufferOf(RenderThread& renderThread)
    {
        renderThread.setScheduledHandler([this] { hold(); });
    }
    std::mutex mutex;
    std::condition_variable changed;
    int entered = 0;
    bool open = false;
    std::thread::id thread;

    void hold()
    {
        std::unique_lock lock(mutex);
        ++entered;
        thread = std::this_thread::get_id();
        changed.notify_all();
        changed.wait(lock, [this] { return open; });
    }
    void waitForEntries(int count)
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return entered >= count; });
    }
    void release()
    {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
};

} // namespace kit
