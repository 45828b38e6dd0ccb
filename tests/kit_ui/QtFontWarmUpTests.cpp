// The fonts' first use, made on a thread of its own while the program starts.
#include "kit/ui/qt/QtFontWarmUp.hpp"
#include "kit/ui/qt/QtTextEngine.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// An owner that goes at once (the program quitting as it starts) waits for the warm-up, which ran on a
// thread of its own: nothing of it is left running under the application's teardown.
TEST(QtFontWarmUp, RunsBesideItsOwnerAndIsOverWhenItsOwnerGoes)
{
    kit::qt::ensureGuiApplication();
    std::atomic<bool> done{false};
    std::thread::id ranOn;
    {
        const kit::qt::QtFontWarmUp warmUp([&] {
            ranOn = std::this_thread::get_id();
            done = true;
        });
    }
    EXPECT_TRUE(done) << "the warm-up still ran when its owner had gone";
    EXPECT_NE(ranOn, std::this_thread::get_id()) << "the warm-up held up the thread that started it";
}

} // namespace
