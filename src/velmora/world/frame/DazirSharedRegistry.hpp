#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace kit {
class Device;
class GpuShareGroup;
} // namespace kit

namespace velmora {

class DazirSharedResources;

// The process's shared GPU sets, one per share group (a "GPU" on this platform): built once on the group's
// worker thread, answered on the main queue in request order, and released when no renderer of that group
// has started or ended for 600 s and the application is not in front at that check.
class DazirSharedRegistry {
  public:
    using Set = std::shared_ptr<const DazirSharedResources>;
    // Exactly one of the two is set.
    using Completion = std::function<void(Set set, std::exception_ptr error)>;

    struct Hooks {
        // Builds a set for the group on its worker's device; throws on a fatal step.
        std::function<Set(kit::Device&, const std::shared_ptr<kit::GpuShareGroup>&)> build;
        // Runs a job later on the main thread.
        std::function<void(std::function<void()>)> postToMain;
        // Runs a job on the main thread after a delay in seconds.
        std::function<void(double, std::function<void()>)> schedule;
        // Whether the application exists and is the active application.
        std::function<bool()> applicationActive;
    };

    static constexpr double idleReleaseSeconds = 600;

    explicit DazirSharedRegistry(Hooks hooks);

    // The process's registry: builds with DazirSharedResources::Environment::standard(), answers through
    // kit::MainQueue, and takes its timer and active-application state from `setApplicationHooks`.
    static DazirSharedRegistry& shared();
    // The desktop layer's timer and active state, installed once the application exists; until then a
    // release check finds no active application.
    static void setApplicationHooks(std::function<void(double, std::function<void()>)> schedule,
                                    std::function<bool()> applicationActive);

    // Returns at once; `completion` always runs later on the main thread, also when the set is cached.
    void load(const std::shared_ptr<kit::GpuShareGroup>& group, Completion completion);
    // The cached set, or none; never starts a build.
    Set cached(const kit::GpuShareGroup& group) const;
    void rendererStarted(const kit::GpuShareGroup& group);
    void rendererEnded(const kit::GpuShareGroup& group);

    // Inspection for tests and diagnostics.
    int liveRenderers(const kit::GpuShareGroup& group) const;

  private:
    using Key = std::uint64_t;
    struct Outcome {
        Set set;
        std::exception_ptr error;
        // Held until the answer reaches the main thread, so the group never ends on its own worker.
        std::shared_ptr<kit::GpuShareGroup> group;
    };

    void startBuild(const std::shared_ptr<kit::GpuShareGroup>& group);
    void finishBuild(Key key, Outcome outcome);
    void scheduleIdleRelease(Key key, std::uint64_t generation);
    void checkIdleRelease(Key key, std::uint64_t generation);

    Hooks hooks_;
    mutable std::mutex lock_;
    std::map<Key, Set> cache_;
    std::map<Key, std::vector<Completion>> pending_;
    std::map<Key, int> liveRenderers_;
    std::map<Key, std::uint64_t> releaseGeneration_;
};

} // namespace velmora
