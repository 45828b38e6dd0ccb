#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace velmora {

/// The background threads that replay saved headband journals. Each runs at a lowered priority (a per-thread
/// nice value: the analysis yields to the interface and the audio) and polls only its own cancellation flag.
/// Ending the set (the process's at exit) cancels every worker still running and joins it, so no replay
/// outlives the program or touches what the exit is tearing down.
class MuseReplayWorkers {
  public:
    /// What a worker is given: the flag it polls and the work to run off the main thread.
    struct Job {
        std::shared_ptr<std::atomic<bool>> cancelled;
        std::function<void()> run;
    };

    /// The nice value a worker adds to its own thread.
    static constexpr int niceIncrement = 10;

    MuseReplayWorkers() = default;
    MuseReplayWorkers(const MuseReplayWorkers&) = delete;
    MuseReplayWorkers& operator=(const MuseReplayWorkers&) = delete;
    ~MuseReplayWorkers();

    /// The process's set, ended at exit.
    static MuseReplayWorkers& shared();

    /// Starts `job` on a thread of its own; threads that have finished are joined on the way.
    void run(Job job);
    /// Cancels every worker still running and waits for each to end. The set takes new jobs afterwards.
    void cancelAndJoin();
    /// Workers started and not yet joined.
    std::size_t count() const;

  private:
    struct Worker {
        std::shared_ptr<std::atomic<bool>> cancelled;
        std::shared_ptr<std::atomic<bool>> finished;
        std::thread thread;
    };
    void joinFinished();

    mutable std::mutex mutex_;
    std::list<Worker> workers_;
};

} // namespace velmora
