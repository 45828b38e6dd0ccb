// The order and the bounds of the program's exit: a bridge that ignores its quit holds the exit for up to 4 s
// on its stop schedule, so everything the user could see or click is gone before the program waits for it;
// the ocean stops beside that wait, not after it; and GPU work that never finishes does not hold the exit.
#include "ProgramHarness.hpp"
#include "support/doubles/LogCapture.hpp"
#include "velmora/headband/FakeMuseTransport.hpp"

#include "kit/foundation/Log.hpp"
#include "kit/gpu/GpuShareGroup.hpp"
#include "velmora/program/MainWindowOcean.hpp"
#include "velmora/shell/MainWindowWorld.hpp"
#include "velmora/world/frame/DazirRenderer.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

namespace {

// A harness whose headband bridge is a fake the test holds, with `onRelease` run where the real transport
// waits for its bridge's stop schedule.
struct QuitStage {
    testing_support::FakeMuseTransport* transport = nullptr;
    program_test::ProgramHarness harness{"zh_CN.UTF-8", [this](velmora::SorelleServices& services) {
                                             services.headbandTransport = [this] {
                                                 auto made =
                                                     std::make_unique<testing_support::FakeMuseTransport>();
                                                 transport = made.get();
                                                 return made;
                                             };
                                         }};
};

// A share group's worker held in a job of the test's until `release` (at the latest when the holder goes).
class HeldWorker {
  public:
    explicit HeldWorker(kit::GpuShareGroup& group)
    {
        std::promise<void> running;
        group.submit(
            [released = released_, &running](kit::Device&) {
                running.set_value();
                released.wait();
            },
            [](std::exception_ptr) {});
        running.get_future().wait();
    }
    ~HeldWorker() { release(); }
    HeldWorker(const HeldWorker&) = delete;
    HeldWorker& operator=(const HeldWorker&) = delete;
    void release()
    {
        std::call_once(once_, [this] { letGo_.set_value(); });
    }

  private:
    std::promise<void> letGo_;
    std::shared_future<void> released_ = letGo_.get_future().share();
    std::once_flag once_;
};

// Returns once the worker has finished every job queued before the call (and posted what they finished).
void waitForTheWorker(kit::GpuShareGroup& group)
{
    std::promise<void> idle;
    group.submit([](kit::Device&) {}, [&idle](std::exception_ptr) { idle.set_value(); });
    idle.get_future().wait();
}

TEST(ProgramQuitOrder, TheWindowsAndTheTrayAreWithdrawnBeforeTheBridgeIsWaitedFor)
{
    QuitStage s;
    auto& harness = s.harness;
    ASSERT_NE(s.transport, nullptr);
    ASSERT_FALSE(harness.app->registry().visible().empty());
    ASSERT_TRUE(harness.app->statusItem().isVisible());
    std::optional<std::size_t> windowsWhileWaiting;
    bool trayWhileWaiting = true;
    s.transport->onAwaitRelease = [&] {
        windowsWhileWaiting = harness.app->registry().visible().size();
        trayWhileWaiting = harness.app->statusItem().isVisible();
    };
    harness.program->stop();
    ASSERT_TRUE(windowsWhileWaiting) << "the exit did not wait for the bridge";
    EXPECT_EQ(*windowsWhileWaiting, 0u);
    EXPECT_FALSE(trayWhileWaiting);
}

// A bridge that holds its release until the ocean has stopped: the exit waits for both side by side, so the
// ocean's stop is logged while the bridge is still held, and the exit's own line comes after both.
TEST(ProgramQuitOrder, TheOceanStopsWhileTheBridgeIsStillBeingReleased)
{
    kit::LogCapture log;
    QuitStage s;
    ASSERT_NE(s.transport, nullptr);
    bool oceanStoppedWhileHeld = false;
    s.transport->onAwaitRelease = [&] {
        // Held until the ocean's stop is logged; a quit that stops the ocean only after the bridge would
        // hold here for ever, so the hold gives up after a long while and says so.
        const auto givingUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (log.matching("ocean stopped").empty() && std::chrono::steady_clock::now() < givingUp) {
            std::this_thread::yield();
        }
        oceanStoppedWhileHeld = !log.matching("ocean stopped").empty();
    };
    s.harness.program->stop();
    EXPECT_TRUE(oceanStoppedWhileHeld) << "the ocean stopped only after the bridge was released";
    const auto lines = log.lines();
    std::optional<std::size_t> ocean, quit;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].message.rfind("ocean stopped", 0) == 0) {
            ocean = i;
        }
        if (lines[i].message.rfind("quit: ", 0) == 0) {
            quit = i;
        }
    }
    ASSERT_TRUE(ocean && quit);
    EXPECT_LT(*ocean, *quit) << "the exit's account comes once both are done";
    EXPECT_NE(lines[*quit].message.find(", bridge "), std::string::npos) << lines[*quit].message;
    EXPECT_NE(lines[*quit].message.find(", stop "), std::string::npos) << lines[*quit].message;
}

// The ocean on a real (headless) GPU whose share-group worker is stuck in a job that never ends: the stop
// returns within its bound instead of waiting for the worker, says so, and leaves the group to end with the
// process. The stuck job is let go afterwards (or by a watchdog, which then fails the test).
TEST(ProgramQuitOrder, AGpuWorkerThatNeverFinishesDoesNotHoldTheExit)
{
    const std::shared_ptr<kit::GpuShareGroup> group = kit::GpuShareGroup::headless();
    kit::LogCapture log;
    program_test::ProgramHarness harness("zh_CN.UTF-8", [group](velmora::SorelleServices& services) {
        services.gpu = [group] { return group; };
    });
    ASSERT_TRUE(harness.program->ocean().hasGpu());
    HeldWorker stuck(*group);

    std::mutex mutex;
    std::condition_variable changed;
    bool returned = false, watchdogLetGo = false;
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (!changed.wait_for(lock, std::chrono::seconds(30), [&] { return returned; })) {
            watchdogLetGo = true;
            stuck.release();
        }
    });
    harness.program->stop();
    {
        std::lock_guard lock(mutex);
        returned = true;
    }
    changed.notify_all();
    watchdog.join();
    stuck.release();
    EXPECT_FALSE(watchdogLetGo) << "the exit waited for the stuck GPU worker until it was let go";
    EXPECT_TRUE(harness.program->leftGpuWork());
    EXPECT_FALSE(log.matching("worker did not finish within its bound").empty());
    // The worker goes on once let go; what it finishes reaches the main queue while the program still lives.
    waitForTheWorker(*group);
    harness.update();
}

// The shared set is still being built when the program stops (its worker is held behind another job until
// after the stop): the ocean is kept to the process's end, but the set that arrives later must not reach its
// world. Installed there, it would drive a view whose application is about to go (and in one process with a
// later program, did so after it had gone).
TEST(ProgramQuitOrder, ASharedSetFinishedAfterTheStopNeverReachesTheStoppedWorld)
{
    const std::shared_ptr<kit::GpuShareGroup> group = kit::GpuShareGroup::headless();
    HeldWorker building(*group); // the program's shared set waits behind it

    program_test::ProgramHarness harness("zh_CN.UTF-8", [group](velmora::SorelleServices& services) {
        services.gpu = [group] { return group; };
    });
    ASSERT_TRUE(harness.program->ocean().hasGpu());
    velmora::MainWindowWorld& world = harness.program->ocean().world();
    ASSERT_FALSE(world.view().renderer()) << "the set was ready before the worker was let go";
    harness.program->stop();

    building.release();
    waitForTheWorker(*group);
    harness.update();
    EXPECT_FALSE(world.view().renderer()) << "the set that arrived after the stop was installed";
}

} // namespace
