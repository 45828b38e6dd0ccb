/*
 * Builds a real AppKeepsakeController whose services point at recording doubles, so that a test
 * can drive the controller and read what came out. Harness fills in the Services: background work
 * lands in openings, main-thread work in mainJobs, and makeKeeper adds a RecordingKeeper to
 * keepers. A test sets onDisk first, then calls start or observe, and both run settle to drain the
 * queues; runMain and runNextMain step through the main-thread jobs by hand. Keeper calls may come
 * from another thread, so the keeper's recordings and mainJobs each have a mutex, and syncs waits
 * for pending calls before it reads.
 */
#pragma once
// A keepsake controller over a recording keeper, with the opening and the main thread's queue in the
// test's hands: openings run when the test says so, in any order, and so do the jobs for the main thread.

#include "tessavin/keepsake/KeepsakeTestSupport.hpp"
#include "kit_foundation/TemporaryFolder.hpp"
#include "support/doubles/FaultyFileSystem.hpp"
#include "tessavin/records/SessionSnapshot.hpp"
#include "velmora/keepsakes/AppKeepsakeController.hpp"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <mutex>
#include <vector>

namespace keepsake_controller_test {

using keepsake_testing::at;
using keepsake_testing::uuid;

/// Records what the controller hands over; its index is the test's to set.
struct RecordingKeeper : velmora::AppKeepsakeController::Keeper {
    struct Sync {
        std::vector<tessavin::KeepsakeRound> rounds;
        tessavin::KeepsakeMode mode;
    };
    // Guards index, syncs and presented. The flags and onChange are plain fields, set in
    // makeKeeper before the controller receives the keeper.
    std::mutex mutex;
    tessavin::KeepsakeIndex index;
    bool saved = true;
    bool writable = true;
    std::vector<Sync> syncs;
    std::vector<kit::UUID> presented;
    tessavin::KeepsakeKeeper::OnChange onChange;

    tessavin::KeepsakeIndex current() override
    {
        std::lock_guard lock(mutex);
        return index;
    }
    bool indexSaved() override { return saved; }
    void sync(const std::vector<tessavin::KeepsakeRound>& rounds, const tessavin::KeepsakeMode& mode) override
    {
        std::lock_guard lock(mutex);
        syncs.push_back({rounds, mode});
    }
    void markPresented(const kit::UUID& id) override
    {
        std::lock_guard lock(mutex);
        presented.push_back(id);
    }
    /// Commits an index as the keeper would, from its own side.
    void commit(tessavin::KeepsakeIndex next, bool reachedDisk = true)
    {
        {
            std::lock_guard lock(mutex);
            index = next;
        }
        // Called after the lock is released: a handler that asks for current() would otherwise
        // lock the same non-recursive mutex twice.
        onChange(next, reachedDisk);
    }
};

struct RecordingFeed : velmora::KeepsakeWorldFeed {
    std::vector<tessavin::KeepsakeScene> scenes;
    std::vector<kit::UUID> visits;
    // The handler the controller registered; a test calls it to play the world reporting that a
    // keepsake was presented.
    std::function<void(const kit::UUID&)> presented;
    void sendKeepsakes(const tessavin::KeepsakeScene& scene) override { scenes.push_back(scene); }
    bool showKeepsake(const kit::UUID& id) override
    {
        visits.push_back(id);
        return true;
    }
    void setKeepsakePresented(std::function<void(const kit::UUID&)> handler) override
    {
        presented = std::move(handler);
    }
};

// The same n gives the same id as uuid(n), which is how a round is matched to a record or a
// session. A completedAt of nullopt leaves the round unfinished.
inline tessavin::WorkSessionRecord round(int n, std::optional<kit::Date> completedAt)
{
    tessavin::WorkSessionRecord record;
    record.id = uuid(n);
    record.dayKey = "2025-03-01";
    record.intention = "round " + std::to_string(n);
    record.completedAt = completedAt;
    return record;
}

/// Record n as it stands once its request went to the relay: sent at second n, not yet answered.
inline tessavin::KeepsakeRecord submitted(int n)
{
    tessavin::KeepsakeRecord r = keepsake_testing::record(n);
    r.relaySubmittedAt = at(n);
    return r;
}

// Flattens a mode to one comparable string, with the reason appended for the library alone, as in
// "library not-enabled".
inline std::string describe(const tessavin::KeepsakeMode& mode)
{
    switch (mode.kind) {
    case tessavin::KeepsakeMode::Kind::live:
        return "live";
    case tessavin::KeepsakeMode::Kind::hold:
        return "hold";
    case tessavin::KeepsakeMode::Kind::library:
        return "library " + mode.reason;
    }
    return "?";
}

// Member order matters: defaults is built from folder and preferencesFiles, so both come before
// it. The controller comes last and is released first, while the queues and mutex its services
// reach through this are still alive.
struct Harness {
    testing_support::TemporaryFolder folder;
    std::shared_ptr<kit::FaultyFileSystem> preferencesFiles = std::make_shared<kit::FaultyFileSystem>();
    std::shared_ptr<kit::Defaults> defaults =
        std::make_shared<kit::Defaults>("keepsake-tests", folder / "config", preferencesFiles);
    std::shared_ptr<RecordingFeed> feed = std::make_shared<RecordingFeed>();
    std::vector<std::shared_ptr<RecordingKeeper>> keepers;
    /// What each new keeper finds on disk.
    tessavin::KeepsakeIndex onDisk{at(1000), {}};
    bool onDiskSaved = true;
    // Has no lock, unlike mainJobs, so it belongs to the thread that runs the test.
    std::deque<std::function<void()>> openings;
    std::mutex mainMutex;
    std::condition_variable mainPosted;
    std::deque<std::function<void()>> mainJobs;
    std::shared_ptr<velmora::AppKeepsakeController> controller;

    explicit Harness(bool relay = true,
                     std::function<void(velmora::AppKeepsakeController::Services&)> adjust = {})
    {
        velmora::AppKeepsakeController::Services s;
        s.defaults = defaults;
        s.defaultsFileSystem = preferencesFiles;
        s.feed = feed;
        s.environment = kit::Environment(kit::Environment::Variables{
            {"VELMORA_KEEPSAKE_ENDPOINT", relay ? "https://relay.example/keepsakes" : ""}});
        s.makeKeeper = [this](tessavin::KeepsakeKeeper::Configuration configuration) {
            auto keeper = std::make_shared<RecordingKeeper>();
            // Copied when the keeper is made: a later change to onDisk reaches the next keeper,
            // not this one.
            keeper->index = onDisk;
            keeper->saved = onDiskSaved;
            keeper->writable = configuration.writable;
            keeper->onChange = configuration.onChange;
            keepers.push_back(keeper);
            return keeper;
        };
        s.background = [this](std::function<void()> job) { openings.push_back(std::move(job)); };
        s.toMain = [this](std::function<void()> job) {
            {
                std::lock_guard lock(mainMutex);
                mainJobs.push_back(std::move(job));
            }
            mainPosted.notify_all();
        };
        // Runs after the defaults above are in place, so a test can replace any one service and
        // keep the others.
        if (adjust) {
            adjust(s);
        }
        controller = velmora::AppKeepsakeController::make(std::move(s));
    }

    /// Runs the main thread's jobs waiting now, in order (or newest first).
    void runMain(bool newestFirst = false)
    {
        std::deque<std::function<void()>> jobs;
        {
            std::lock_guard lock(mainMutex);
            // The jobs are taken out under the lock and run without it, because a job may post
            // another through toMain, which takes the same mutex. Such a new job waits for the
            // next call.
            jobs.swap(mainJobs);
        }
        if (newestFirst) {
            std::reverse(jobs.begin(), jobs.end());
        }
        for (auto& job : jobs) {
            job();
        }
    }
    /// Waits until something is posted for the main thread, then runs it.
    void runNextMain()
    {
        {
            std::unique_lock lock(mainMutex);
            // The predicate covers a job posted before the wait began, whose notification is
            // already gone. With nothing ever posted this blocks for good.
            mainPosted.wait(lock, [this] { return !mainJobs.empty(); });
        }
        runMain();
    }
    /// Every opening, keeper call and main-thread job until nothing is left.
    void settle()
    {
        for (;;) {
            while (!openings.empty()) {
                auto job = std::move(openings.front());
                openings.pop_front();
                job();
            }
            // Comes before the emptiness check, so that whatever a keeper call posts is already in
            // mainJobs when the queues are judged empty.
            controller->waitForKeeperCalls();
            {
                std::lock_guard lock(mainMutex);
                if (mainJobs.empty() && openings.empty()) {
                    return;
                }
            }
            // Outside the locked block, since runMain locks mainMutex itself. Its jobs may queue
            // new openings, hence the next turn of the loop.
            runMain();
        }
    }
    void start(const tessavin::SessionSnapshot& snapshot, bool writable = true)
    {
        controller->start(folder / "data", writable, snapshot);
        settle();
    }
    // The newest keeper. One must have been made already, since back() on an empty vector is
    // undefined.
    RecordingKeeper& keeper() { return *keepers.back(); }
    std::vector<RecordingKeeper::Sync> syncs()
    {
        controller->waitForKeeperCalls();
        // Held while the return value is copied, so the caller gets its own list and needs no lock
        // to read it.
        std::lock_guard lock(keeper().mutex);
        return keeper().syncs;
    }
    void observe(const tessavin::SessionSnapshot& snapshot, bool force = false)
    {
        controller->observe(snapshot, force);
        settle();
    }
};

} // namespace keepsake_controller_test
