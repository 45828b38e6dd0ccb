/*
 * Exercises two job queues: one runs its jobs away from the calling thread, the other holds posted
 * jobs until a thread drains it. The serial queue's tests hand over work with async or sync, then
 * wait on flush or shutdown before they read what the jobs wrote. The main queue's tests post from
 * a worker or from inside a running job, then call drain and compare its count with the jobs'
 * effects.
 */
#include "kit/foundation/Log.hpp"
#include "support/doubles/LogCapture.hpp"
#include "kit/foundation/MainQueue.hpp"
#include "kit/foundation/SerialQueue.hpp"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

TEST(SerialQueue, JobsRunOneAtATimeInOrderOffTheCallingThread)
{
    kit::SerialQueue queue("org.sorelle.tests.writer");
    // Needs no lock: only the jobs push, one at a time, and the test reads it after the flush.
    std::vector<int> order;
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    const auto caller = std::this_thread::get_id();
    for (int i = 0; i < 200; ++i) {
        queue.async([&, i] {
            // fetch_add returns the count before this job, so a job running alongside another
            // would see 1 here.
            if (running.fetch_add(1) != 0) {
                overlapped = true;
            }
            EXPECT_NE(std::this_thread::get_id(), caller);
            order.push_back(i);
            running.fetch_sub(1);
        });
    }
    queue.flush().wait();
    EXPECT_FALSE(overlapped);
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
    }
}

TEST(SerialQueue, SyncReturnsResultsPassesExceptionsAndDoesNotDeadlockFromInside)
{
    kit::SerialQueue queue("q");
    EXPECT_EQ(queue.sync([] { return 42; }), 42);
    EXPECT_THROW(queue.sync([]() -> int { throw std::runtime_error("disk full"); }), std::runtime_error);
    // The outer job occupies the queue, so an inner sync that queued itself and waited would never
    // return.
    int nested = queue.sync([&] {
        EXPECT_TRUE(queue.isCurrent());
        return queue.sync([] { return 7; }); // from its own job: runs at once
    });
    EXPECT_EQ(nested, 7);
    EXPECT_FALSE(queue.isCurrent());
}

TEST(SerialQueue, AFailingJobIsLoggedAndTheQueueGoesOn)
{
    kit::LogCapture log;
    kit::SerialQueue queue("q");
    bool ran = false;
    queue.async([] { throw std::runtime_error("boom"); });
    queue.async([&] { ran = true; });
    queue.flush().wait();
    EXPECT_TRUE(ran);
    EXPECT_EQ(log.matching("boom").size(), 1u);
}

TEST(SerialQueue, ShutdownRunsWhatWasQueuedThenRefusesMore)
{
    std::atomic<int> done{0};
    {
        kit::SerialQueue queue("q");
        // The sleep holds the queue busy, so the ten jobs below are still waiting when shutdown is
        // called: 1 + 10 = 11.
        queue.async([&] {
            std::this_thread::sleep_for(20ms);
            ++done;
        });
        for (int i = 0; i < 10; ++i) {
            queue.async([&] { ++done; });
        }
        queue.shutdown();
        EXPECT_EQ(done, 11);
        EXPECT_FALSE(queue.async([&] { ++done; }));
        // A flush after shutdown is ready at once, so its caller does not hang.
        EXPECT_EQ(queue.flush().wait_for(0s), std::future_status::ready);
        EXPECT_THROW(queue.sync([] { return 1; }), std::logic_error);
        queue.shutdown(); // twice is fine
    }
    EXPECT_EQ(done, 11);

    std::atomic<int> counted{0};
    {
        kit::SerialQueue queue("q");
        for (int i = 0; i < 50; ++i) {
            queue.async([&] { ++counted; });
        }
    } // destruction drains too
    EXPECT_EQ(counted, 50);
}

TEST(MainQueue, PostsFromOtherThreadsRunOnTheDrainingThreadInOrder)
{
    kit::MainQueue main;
    EXPECT_TRUE(main.isMainThread());
    std::atomic<int> wakes{0};
    main.setWaker([&] { ++wakes; });
    std::vector<int> seen;
    std::thread worker([&] {
        EXPECT_FALSE(main.isMainThread());
        for (int i = 0; i < 100; ++i) {
            main.post([&, i] {
                EXPECT_TRUE(main.isMainThread());
                seen.push_back(i);
            });
        }
    });
    worker.join();
    // One wake per post, and no job has run yet.
    EXPECT_EQ(wakes, 100);
    EXPECT_EQ(main.pending(), 100u);
    EXPECT_EQ(main.drain(), 100u);
    ASSERT_EQ(seen.size(), 100u);
    EXPECT_EQ(seen.front(), 0);
    EXPECT_EQ(seen.back(), 99);
}

TEST(MainQueue, JobsPostedWhileDrainingWaitAndFailuresDoNotStopTheOthers)
{
    kit::MainQueue main;
    kit::LogCapture log;
    int ran = 0;
    main.post([&] {
        ++ran;
        main.post([&] { ++ran; });
    });
    main.post([] { throw std::runtime_error("bad job"); });
    main.post([&] { ++ran; });
    // The drain takes the three jobs present at its start, counting the one that throws. Two of
    // them raise ran to 2; the nested post is left for the second drain, which makes it 3.
    EXPECT_EQ(main.drain(), 3u);
    EXPECT_EQ(ran, 2);
    EXPECT_EQ(main.drain(), 1u);
    EXPECT_EQ(ran, 3);
    EXPECT_EQ(log.matching("bad job").size(), 1u);
}

} // namespace
