// The order of the program's exit: a bridge that ignores its quit holds the exit for up to 4 s on its stop
// schedule, so everything the user could see or click is gone before the program waits for it.
#include "ProgramHarness.hpp"
#include "velmora/headband/FakeMuseTransport.hpp"

#include <gtest/gtest.h>

namespace {

TEST(ProgramQuitOrder, TheWindowsAndTheTrayAreWithdrawnBeforeTheBridgeIsWaitedFor)
{
    testing_support::FakeMuseTransport* transport = nullptr;
    program_test::ProgramHarness harness("zh_CN.UTF-8", [&](velmora::SorelleServices& services) {
        services.headbandTransport = [&transport] {
            auto made = std::make_unique<testing_support::FakeMuseTransport>();
            transport = made.get();
            return made;
        };
    });
    ASSERT_NE(transport, nullptr);
    ASSERT_FALSE(harness.app->registry().visible().empty());
    ASSERT_TRUE(harness.app->statusItem().isVisible());
    std::optional<std::size_t> windowsWhileWaiting;
    bool trayWhileWaiting = true;
    transport->onAwaitRelease = [&] {
        windowsWhileWaiting = harness.app->registry().visible().size();
        trayWhileWaiting = harness.app->statusItem().isVisible();
    };
    harness.program->stop();
    ASSERT_TRUE(windowsWhileWaiting) << "the exit did not wait for the bridge";
    EXPECT_EQ(*windowsWhileWaiting, 0u);
    EXPECT_FALSE(trayWhileWaiting);
}

} // namespace
