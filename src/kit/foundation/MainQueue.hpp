#pragma once

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kit {

// Work posted from any thread to run on the main thread. Headless: the owner of the main thread runs the
// posted jobs by calling drain(); a run loop (the desktop layer's) installs a waker that schedules a drain
// on its own thread whenever something is posted.
class MainQueue {
  public:
    using Waker = std::function<void()>;

    // Bound to the thread that first asks for it (call it early from main()).
    static MainQueue& shared();

    MainQueue();
    MainQueue(const MainQueue&) = delete;
    MainQueue& operator=(const MainQueue&) = delete;

    // Queues a job; safe from any thread. Calls the waker, if any, after queuing.
    void post(std::function<void()> job);
    // Runs the jobs queued before this call, in order, on the calling thread; jobs they post wait for the
    // next drain. Returns how many ran. An escaping exception is logged and the other jobs still run.
    std::size_t drain();
    // Jobs waiting.
    std::size_t pending() const;

    // Called (from the posting thread) after each post; replace with an empty function to remove.
    void setWaker(Waker waker);

    // Makes the calling thread the main thread of this queue.
    void bindToCurrentThread();
    bool isMainThread() const;

  private:
    mutable std::mutex mutex_;
    // Two lists that trade places at each drain and keep their capacity, so a steady stream of small jobs
    // (a finished frame's poll) allocates nothing here.
    std::vector<std::function<void()>> jobs_;
    std::vector<std::function<void()>> running_;
    bool draining_ = false;
    Waker waker_;
    std::thread::id mainThread_;
};

} // namespace kit
