#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <type_traits>

namespace kit {

// A serial work queue with one worker thread: jobs run one at a time in the order they were queued.
// An exception escaping an async job is logged and the queue goes on. Destruction runs every job already
// queued, then joins the worker.
class SerialQueue {
  public:
    explicit SerialQueue(std::string label);
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;
    ~SerialQueue();

    const std::string& label() const { return label_; }

    // Queues a job. Returns false (and drops the job) once the queue has shut down.
    bool async(std::function<void()> job);

    // Runs the job on the worker after everything queued before it and waits for its result (exceptions are
    // passed on). Called from a job of this queue it runs at once instead, as waiting would never end.
    // Throws std::logic_error after shutdown.
    template <class F> auto sync(F&& job) -> std::invoke_result_t<F&>
    {
        using Result = std::invoke_result_t<F&>;
        if (isCurrent()) {
            return job();
        }
        auto task = std::make_shared<std::packaged_task<Result()>>(std::forward<F>(job));
        auto result = task->get_future();
        if (!enqueue([task] { (*task)(); })) {
            throw std::logic_error("SerialQueue " + label_ + ": sync after shutdown");
        }
        return result.get();
    }

    // A future that becomes ready once every job queued before this call has run; ready at once after
    // shutdown.
    std::future<void> flush();

    // Stops taking jobs, runs those already queued and joins the worker. Idempotent; not from a job.
    void shutdown();

    // The calling thread is this queue's worker.
    bool isCurrent() const;

  private:
    bool enqueue(std::function<void()> job);
    void run();

    std::string label_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::thread worker_;
};

} // namespace kit
