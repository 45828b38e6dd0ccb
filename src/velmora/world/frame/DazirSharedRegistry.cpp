/*
 * Keeps one built GPU set per share group and hands it to whoever asks. A request for a cached set
 * is answered by a posted job; otherwise it joins the group's waiting list, and the first to join
 * starts the build whose outcome answers the whole list. Renderer starts and ends move a per-group
 * count and generation, and a delayed check drops the cached set if the count is zero and the
 * generation unchanged. One mutex guards all four maps.
 */
#include "velmora/world/frame/DazirSharedRegistry.hpp"

#include "kit/foundation/MainQueue.hpp"
#include "kit/gpu/GpuShareGroup.hpp"
#include "velmora/world/frame/DazirSharedResources.hpp"

#include <algorithm>
#include <chrono>
#include <thread>

namespace velmora {

namespace {

struct ApplicationHooks {
    std::mutex lock;
    std::function<void(double, std::function<void()>)> schedule;
    std::function<bool()> applicationActive;
};

ApplicationHooks& applicationHooks()
{
    static ApplicationHooks hooks;
    return hooks;
}

// Before the application exists: a sleeping thread that hands the job to the main queue.
void postLater(double seconds, std::function<void()> job)
{
    std::thread([seconds, job = std::move(job)]() mutable {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        kit::MainQueue::shared().post(std::move(job));
    }).detach();
}

} // namespace

DazirSharedRegistry::DazirSharedRegistry(Hooks hooks) : hooks_(std::move(hooks))
{
}

DazirSharedRegistry& DazirSharedRegistry::shared()
{
    static DazirSharedRegistry registry(
        Hooks{[](kit::Device& device, const std::shared_ptr<kit::GpuShareGroup>& group) {
                  auto environment = DazirSharedResources::Environment::standard();
                  environment.shareGroup = group;
                  return DazirSharedResources::build(device, environment);
              },
              [](std::function<void()> job) { kit::MainQueue::shared().post(std::move(job)); },
              [](double seconds, std::function<void()> job) {
                  auto& hooks = applicationHooks();
                  std::function<void(double, std::function<void()>)> schedule;
                  {
                      std::lock_guard hold(hooks.lock);
                      schedule = hooks.schedule;
                  }
                  // Chosen on each call and outside the lock: a check scheduled before the hooks
                  // were installed sits out its delay on a sleeping thread, and if scheduled again
                  // later it uses the installed timer.
                  schedule ? schedule(seconds, std::move(job)) : postLater(seconds, std::move(job));
              },
              [] {
                  auto& hooks = applicationHooks();
                  std::lock_guard hold(hooks.lock);
                  // Called with the lock held, so the installed function must not call
                  // setApplicationHooks, which takes the same non-recursive mutex.
                  return hooks.applicationActive && hooks.applicationActive();
              }});
    return registry;
}

void DazirSharedRegistry::setApplicationHooks(std::function<void(double, std::function<void()>)> schedule,
                                              std::function<bool()> applicationActive)
{
    auto& hooks = applicationHooks();
    std::lock_guard hold(hooks.lock);
    hooks.schedule = std::move(schedule);
    hooks.applicationActive = std::move(applicationActive);
}

void DazirSharedRegistry::load(const std::shared_ptr<kit::GpuShareGroup>& group, Completion completion)
{
    const Key key = group->id();
    bool building = false;
    {
        std::lock_guard hold(lock_);
        if (const auto found = cache_.find(key); found != cache_.end()) {
            // Posted while lock_ is held, so the hook must queue the job, not run it here: a
            // completion calling back into the registry would lock the same mutex twice.
            hooks_.postToMain(
                [set = found->second, completion = std::move(completion)] { completion(set, nullptr); });
            return;
        }
        auto& waiting = pending_[key];
        // A non-empty list means a build is under way: of three requests in a row, the first finds
        // it empty and builds, the other two only wait.
        building = !waiting.empty();
        waiting.push_back(std::move(completion));
    }
    if (!building) {
        startBuild(group);
    }
}

void DazirSharedRegistry::startBuild(const std::shared_ptr<kit::GpuShareGroup>& group)
{
    const Key key = group->id();
    auto outcome = std::make_shared<Outcome>();
    // The job holds the group weakly, so waiting to run does not keep the group alive. Both
    // lambdas capture this, so the registry must outlive the build; the shared outcome carries the
    // result from one to the other.
    group->submit(
        [this, outcome, weak = std::weak_ptr<kit::GpuShareGroup>(group)](kit::Device& device) {
            outcome->group = weak.lock();
            outcome->set = hooks_.build(device, outcome->group);
        },
        [this, key, outcome](std::exception_ptr error) {
            if (error) {
                outcome->set.reset();
                outcome->error = error;
            }
            finishBuild(key, std::move(*outcome));
        });
}

void DazirSharedRegistry::finishBuild(Key key, Outcome outcome)
{
    std::vector<Completion> waiting;
    {
        // Caching and taking the waiting list under one hold: a request either finds the set or joins the
        // list answered here.
        std::lock_guard hold(lock_);
        // Only a success is cached. After a failure the waiting list is gone too, so the next load
        // builds again.
        if (outcome.set) {
            cache_[key] = outcome.set;
        }
        if (const auto found = pending_.find(key); found != pending_.end()) {
            waiting = std::move(found->second);
            pending_.erase(found);
        }
    }
    hooks_.postToMain([waiting = std::move(waiting), outcome = std::move(outcome)] {
        for (const auto& completion : waiting) {
            completion(outcome.set, outcome.error);
        }
    });
}

DazirSharedRegistry::Set DazirSharedRegistry::cached(const kit::GpuShareGroup& group) const
{
    std::lock_guard hold(lock_);
    const auto found = cache_.find(group.id());
    return found == cache_.end() ? nullptr : found->second;
}

void DazirSharedRegistry::rendererStarted(const kit::GpuShareGroup& group)
{
    std::lock_guard hold(lock_);
    ++liveRenderers_[group.id()];
    ++releaseGeneration_[group.id()];
}

void DazirSharedRegistry::rendererEnded(const kit::GpuShareGroup& group)
{
    const Key key = group.id();
    std::uint64_t generation = 0;
    int live = 0;
    {
        std::lock_guard hold(lock_);
        const auto found = liveRenderers_.find(key);
        // An unknown group counts as one live renderer, giving 1 - 1 = 0, and a stored 0 gives
        // max(0, -1) = 0, so an unmatched end cannot make the count negative.
        live = std::max(0, (found == liveRenderers_.end() ? 1 : found->second) - 1);
        liveRenderers_[key] = live;
        generation = ++releaseGeneration_[key];
    }
    if (live == 0) {
        scheduleIdleRelease(key, generation);
    }
}

int DazirSharedRegistry::liveRenderers(const kit::GpuShareGroup& group) const
{
    std::lock_guard hold(lock_);
    const auto found = liveRenderers_.find(group.id());
    return found == liveRenderers_.end() ? 0 : found->second;
}

void DazirSharedRegistry::scheduleIdleRelease(Key key, std::uint64_t generation)
{
    hooks_.schedule(idleReleaseSeconds, [this, key, generation] { checkIdleRelease(key, generation); });
}

// Say a group's first renderer ends at 0 s with generation 2, and a second starts at 100 s (3) and
// ends at 200 s (4). With the application inactive, the check at 600 s carries 2, finds 4 and does
// nothing; the one at 800 s matches and releases the set.
void DazirSharedRegistry::checkIdleRelease(Key key, std::uint64_t generation)
{
    if (hooks_.applicationActive()) {
        scheduleIdleRelease(key, generation);
        return;
    }
    Set released; // dropped after the lock, so the set is freed outside it
    std::lock_guard hold(lock_);
    const auto live = liveRenderers_.find(key);
    const auto current = releaseGeneration_.find(key);
    if (current != releaseGeneration_.end() && current->second == generation &&
        (live == liveRenderers_.end() || live->second == 0)) {
        if (const auto found = cache_.find(key); found != cache_.end()) {
            // Only the registry's reference goes: a set still held elsewhere lives until its last
            // holder drops it.
            released = std::move(found->second);
            cache_.erase(found);
        }
    }
}

} // namespace velmora
