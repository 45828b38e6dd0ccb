// Which closes in the running program lead to a give-back of freed memory: the window's large sheets as well
// as the collection, each only when it had been shown, and a rest in the window once it ends.
#include "ProgramHarness.hpp"

#include "kit/foundation/MainQueue.hpp"
#include "velmora/app/AppModel.hpp"
#include "tessavin/records/SessionPhase.hpp"
#include "velmora/program/HeapGiveBack.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace {

using velmora::AppModel;
using velmora::HeapGiveBack;

// Jobs the program hands to a later turn (the give-back's answer from its worker among them) go to the main
// queue as the desktop's do, and are counted, so the test can wait for one to arrive.
struct LaterTurns {
    std::mutex mutex;
    std::condition_variable posted;
    std::uint64_t count = 0;

    void post(std::function<void()> job)
    {
        kit::MainQueue::shared().post(std::move(job));
        std::lock_guard lock(mutex);
        ++count;
        posted.notify_all();
    }
    // Blocks until a job beyond the first `seen` has been posted; returns how many have been.
    std::uint64_t waitBeyond(std::uint64_t seen)
    {
        std::unique_lock lock(mutex);
        posted.wait(lock, [&] { return count > seen; });
        return count;
    }
    std::uint64_t posts()
    {
        std::lock_guard lock(mutex);
        return count;
    }
};

struct GiveBackProgram : LaterTurns, program_test::ProgramHarness {
    GiveBackProgram()
        : ProgramHarness("zh_CN.UTF-8", [this](velmora::SorelleServices& s) {
              s.postLater = [this](std::function<void()> job) { post(std::move(job)); };
          })
    {
    }
    int finished() const { return program->heapGiveBack().finished(); }
    // Lets the quiet wait pass; whether a give-back started then. One that did is waited for: the later turns
    // run as they come until its answer from the worker has come back to the main thread.
    bool givesBackOnceQuiet(int before)
    {
        advance(HeapGiveBack::quietSeconds + 1);
        if (finished() == before && !program->heapGiveBack().givingBack()) {
            return false;
        }
        // Counted before the queue is run, so an answer posted in between is either run here or waited for.
        std::uint64_t seen = posts();
        update();
        while (finished() == before) {
            seen = waitBeyond(seen);
            update();
        }
        return true;
    }
};

TEST(HeapGiveBackProgram, EachLargeSheetThatClosesGivesItsMemoryBackAndOneNeverShownDoesNot)
{
    const struct {
        const char* name;
        velmora::ModelValue<bool> AppModel::*shown;
    } sheets[] = {{"settings", &AppModel::showSettings},
                  {"footprints", &AppModel::showFootprints},
                  {"review", &AppModel::showReview},
                  {"lab", &AppModel::showLab}};
    GiveBackProgram h;
    h.advance(HeapGiveBack::quietSeconds + 1);
    h.update();
    const int atStart = h.finished();
    for (const auto& sheet : sheets) {
        // Set to what it already is: nothing closed.
        h.model().*sheet.shown = false;
        h.advance(HeapGiveBack::quietSeconds + 1);
        EXPECT_EQ(h.finished(), atStart) << sheet.name << ": a give-back for a sheet that never showed";
    }
    for (const auto& sheet : sheets) {
        const int before = h.finished();
        h.model().*sheet.shown = true;
        h.advance(1);
        h.model().*sheet.shown = false;
        EXPECT_TRUE(h.givesBackOnceQuiet(before)) << sheet.name << ": no give-back after it closed";
        EXPECT_EQ(h.finished(), before + 1) << sheet.name;
    }
}

// Without the full-screen cover a rest is the window's own panels over the world for minutes; the user ends
// it early with the rest's own button, and what it used goes back then, not while it lasts.
TEST(HeapGiveBackProgram, ARestInTheWindowGivesItsMemoryBackOnceItEndsAndNotWhileItLasts)
{
    GiveBackProgram h;
    h.advance(HeapGiveBack::quietSeconds + 1);
    h.update();
    const int atStart = h.finished();
    h.model().start("写作", "一段", "打开文档", 25, std::nullopt);
    h.model().rest();
    h.advance(1);
    ASSERT_EQ(h.model().snapshot.get().phase, tessavin::SessionPhase::resting);
    ASSERT_EQ(h.app->registry().byIdentifier("velmora.protection.1"), nullptr)
        << "the rest covers the screen: this test is of a rest in the window";
    EXPECT_FALSE(h.givesBackOnceQuiet(atStart)) << "a give-back while the rest goes on";

    const auto exit = h.find("protectionEmergencyExit");
    ASSERT_TRUE(exit) << "the rest in the window offers no way to end it";
    h.click(*exit);
    ASSERT_NE(h.model().snapshot.get().phase, tessavin::SessionPhase::resting) << "the rest did not end";
    EXPECT_TRUE(h.givesBackOnceQuiet(atStart)) << "no give-back after the rest in the window ended";
    EXPECT_EQ(h.finished(), atStart + 1);
}

} // namespace
