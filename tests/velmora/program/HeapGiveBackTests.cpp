// The give-back after large surfaces close: when it runs (once the program has been quiet after the last
// close), where (on the worker, never on the main thread), and how often (one at a time, one for a burst of
// closes, one more for a close that came while one ran).
#include "velmora/program/HeapGiveBack.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace {

using velmora::HeapGiveBack;

// The main loop's timers on a virtual clock, the worker and the main thread's later turns as queues the
// test runs by hand, and the give-backs counted.
struct GiveBackRig {
    double now = 0;
    long nextTimer = 1;
    std::map<long, std::pair<double, std::function<void()>>> timers;
    std::deque<std::function<void()>> worker;
    std::deque<std::function<void()>> main;
    int givenBack = 0;
    bool onWorker = false;
    std::vector<bool> givenBackOnWorker;
    // For each release of the drawing caches: whether on the worker, and how many give-backs came before it.
    std::vector<std::pair<bool, int>> cachesReleased;
    std::vector<std::string> lines;
    HeapGiveBack heap{HeapGiveBack::Services{
        .schedule =
            [this](double seconds, std::function<void()> fire) {
                timers[nextTimer] = {now + seconds, std::move(fire)};
                return nextTimer++;
            },
        .cancel = [this](long id) { timers.erase(id); },
        .offMain = [this](std::function<void()> job) { worker.push_back(std::move(job)); },
        .toMain = [this](std::function<void()> job) { main.push_back(std::move(job)); },
        .giveBack =
            [this] {
                ++givenBack;
                givenBackOnWorker.push_back(onWorker);
                return true;
            },
        .releaseCaches = [this] { cachesReleased.emplace_back(onWorker, givenBack); },
        .residentBytes = [] { return std::size_t{500} << 20; },
        .log = [this](const std::string& line) { lines.push_back(line); },
    }};

    void advance(double seconds)
    {
        const double until = now + seconds;
        while (!timers.empty()) {
            auto due = std::min_element(timers.begin(), timers.end(), [](const auto& a, const auto& b) {
                return a.second.first < b.second.first;
            });
            if (due->second.first > until) {
                break;
            }
            now = due->second.first;
            auto fire = std::move(due->second.second);
            timers.erase(due);
            fire();
        }
        now = until;
    }
    // Runs what was handed to `queue` (the worker's when `worker`), and what those jobs hand on to it.
    void run(std::deque<std::function<void()>>& queue, bool worker)
    {
        while (!queue.empty()) {
            auto job = std::move(queue.front());
            queue.pop_front();
            onWorker = worker;
            job();
            onWorker = false;
        }
    }
    void runWorker() { run(worker, true); }
    void runMain() { run(main, false); }
};

TEST(HeapGiveBack, GoesOnTheWorkerOnceTheProgramIsQuietAfterTheLastClose)
{
    GiveBackRig rig;
    rig.advance(60);
    rig.runWorker();
    EXPECT_EQ(rig.givenBack, 0) << "nothing closed, nothing given back";

    // A cover's world, its panels and the preview close close together: one give-back, after the last.
    rig.heap.surfaceClosed();
    rig.advance(2);
    rig.heap.surfaceClosed();
    rig.advance(HeapGiveBack::quietSeconds - 0.5);
    rig.runWorker();
    EXPECT_EQ(rig.givenBack, 0) << "the program is not quiet yet after the second close";
    EXPECT_TRUE(rig.worker.empty());
    EXPECT_TRUE(rig.cachesReleased.empty())
        << "the windows' drawing caches went before the program was quiet";
    rig.advance(1);
    EXPECT_EQ(rig.givenBack, 0) << "the main thread only hands it to the worker";
    // What the windows keep only to paint faster goes first, on the main thread, so the give-back finds it
    // freed.
    EXPECT_EQ(rig.cachesReleased, (std::vector<std::pair<bool, int>>{{false, 0}}));
    rig.runWorker();
    EXPECT_EQ(rig.givenBack, 1);
    EXPECT_EQ(rig.givenBackOnWorker, std::vector<bool>{true});
    rig.runMain();
    EXPECT_EQ(rig.heap.finished(), 1);
    ASSERT_EQ(rig.lines.size(), 1u);
    EXPECT_NE(rig.lines[0].find("resident 500 -> 500 MB"), std::string::npos) << rig.lines[0];

    // One more pass once the world beneath has settled (it frees what it used to draw again), and then
    // no more.
    rig.advance(HeapGiveBack::settleSeconds - 0.5);
    rig.runWorker();
    EXPECT_EQ(rig.givenBack, 1) << "the settled pass came before the world beneath could settle";
    rig.advance(1);
    rig.runWorker();
    EXPECT_EQ(rig.givenBack, 2) << "no pass once the world beneath has settled";
    EXPECT_EQ(rig.givenBackOnWorker, (std::vector<bool>{true, true}));
    rig.runMain();
    ASSERT_EQ(rig.lines.size(), 2u);
    EXPECT_NE(rig.lines[1].find("settled"), std::string::npos) << rig.lines[1];
    rig.advance(600);
    rig.runWorker();
    rig.runMain();
    EXPECT_EQ(rig.givenBack, 2) << "never again without a close: not per frame, not per second";
    EXPECT_EQ(rig.cachesReleased.size(), 1u) << "the caches went again without a close";
}

TEST(HeapGiveBack, ACloseBeforeTheSettledPassStartsTheQuietWaitAgainWithOnePassAfterIt)
{
    GiveBackRig rig;
    rig.heap.surfaceClosed();
    rig.advance(HeapGiveBack::quietSeconds);
    rig.runWorker();
    rig.runMain();
    ASSERT_EQ(rig.givenBack, 1);
    // Another surface opens and closes while the settled pass waits: the wait after a close comes first.
    rig.advance(HeapGiveBack::settleSeconds / 2);
    rig.heap.surfaceClosed();
    rig.advance(HeapGiveBack::settleSeconds / 2 + 0.5);
    rig.runWorker();
    rig.runMain();
    EXPECT_EQ(rig.givenBack, 2) << "one pass for the close, not the settled one of the close before";
    EXPECT_EQ(rig.cachesReleased.size(), 2u) << "a close's pass lets the caches go first";
    rig.advance(HeapGiveBack::settleSeconds);
    rig.runWorker();
    rig.runMain();
    EXPECT_EQ(rig.givenBack, 3) << "the settled pass follows the last close's";
    EXPECT_EQ(rig.cachesReleased.size(), 2u) << "a settled pass keeps the caches made since";
    rig.advance(600);
    rig.runWorker();
    EXPECT_EQ(rig.givenBack, 3);
}

TEST(HeapGiveBack, ACloseWhileOneRunsGetsOneMorePassAfterItNeverTwoAtOnce)
{
    GiveBackRig rig;
    rig.heap.surfaceClosed();
    rig.advance(HeapGiveBack::quietSeconds);
    ASSERT_EQ(rig.worker.size(), 1u);
    // The worker is still at it when two more surfaces close and the program goes quiet again.
    rig.heap.surfaceClosed();
    rig.heap.surfaceClosed();
    rig.advance(HeapGiveBack::quietSeconds);
    EXPECT_EQ(rig.worker.size(), 1u) << "a second give-back is not queued beside the running one";
    rig.runWorker();
    EXPECT_EQ(rig.givenBack, 1);
    rig.runMain();
    EXPECT_EQ(rig.worker.size(), 1u) << "the first one's end starts the pass the later closes asked for";
    rig.runWorker();
    rig.runMain();
    EXPECT_EQ(rig.givenBack, 2);
    EXPECT_EQ(rig.heap.finished(), 2);
    EXPECT_TRUE(rig.worker.empty());
}

TEST(HeapGiveBack, GoneBeforeItsQuietWaitEndsItLeavesNoTimerBehind)
{
    GiveBackRig rig;
    {
        HeapGiveBack heap{HeapGiveBack::Services{
            .schedule =
                [&rig](double seconds, std::function<void()> fire) {
                    rig.timers[rig.nextTimer] = {rig.now + seconds, std::move(fire)};
                    return rig.nextTimer++;
                },
            .cancel = [&rig](long id) { rig.timers.erase(id); },
            .offMain = [&rig](std::function<void()> job) { rig.worker.push_back(std::move(job)); },
            .toMain = [&rig](std::function<void()> job) { rig.main.push_back(std::move(job)); },
            .giveBack = [] { return true; },
        }};
        heap.surfaceClosed();
        EXPECT_EQ(rig.timers.size(), 1u);
    }
    EXPECT_TRUE(rig.timers.empty());
}

} // namespace
