#include "velmora/lab/MuseReplayWorkers.hpp"

#include <sys/resource.h>
#include <unistd.h>

namespace velmora {

MuseReplayWorkers::~MuseReplayWorkers()
{
    cancelAndJoin();
}

MuseReplayWorkers& MuseReplayWorkers::shared()
{
    static MuseReplayWorkers workers;
    return workers;
}

void MuseReplayWorkers::run(Job job)
{
    std::lock_guard lock(mutex_);
    joinFinished();
    auto finished = std::make_shared<std::atomic<bool>>(false);
    Worker& worker = workers_.emplace_back(Worker{job.cancelled, finished, {}});
    worker.thread = std::thread([run = std::move(job.run), finished]() mutable {
        // Linux applies a nice value per thread: only this replay yields, not the process.
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), getpriority(PRIO_PROCESS, 0) + niceIncrement);
        run();
        // The work (and whatever it captured) ends here, on its own thread, before the join can see it done.
        run = nullptr;
        finished->store(true);
    });
}

void MuseReplayWorkers::cancelAndJoin()
{
    std::list<Worker> ending;
    {
        std::lock_guard lock(mutex_);
        ending.swap(workers_);
    }
    for (auto& worker : ending) {
        worker.cancelled->store(true);
        worker.cancelled->notify_all(); // for a worker that waits on its flag rather than polling it
    }
    for (auto& worker : ending) {
        worker.thread.join();
    }
}

std::size_t MuseReplayWorkers::count() const
{
    std::lock_guard lock(mutex_);
    return workers_.size();
}

void MuseReplayWorkers::joinFinished()
{
    for (auto it = workers_.begin(); it != workers_.end();) {
        if (it->finished->load()) {
            it->thread.join();
            it = workers_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace velmora
