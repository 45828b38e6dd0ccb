// The program with the headband switched on: it starts the bridge by itself, and when it is asked to end it
// stops a hung bridge on the stop schedule instead of leaving it running with the headband.
#include <chrono>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>

#include "helpers/FileContents.hpp"
#include "helpers/SorelleChild.hpp"
#include "kit/foundation/Defaults.hpp"
#include "kit_foundation/TemporaryFolder.hpp"
#include "TestPaths.hpp"

namespace {

using Clock = std::chrono::steady_clock;

bool alive(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string pidText, name, state;
    return stat >> pidText >> name >> state && state != "Z";
}

TEST(HeadbandProgram, TheHeadbandSwitchStartsTheBridgeAndTheExitStopsAHungOne)
{
    testing_support::TemporaryFolder folder;
    const auto pidFile = folder.path() / "bridge.pid";
    kit::Defaults("headband-program-test", folder.path() / "config" / "Velmora").setBool("useMuse", true);
    sorelle_test::SorelleChild program(SORELLE_PROGRAM, folder.path(), folder.path() / "log.txt",
                                       {"VELMORA_DEFAULTS_SUITE=headband-program-test",
                                        std::string("VELMORA_MUSE_BRIDGE=") + SORELLE_FAKE_MUSE_BRIDGE,
                                        "FAKE_MUSE_BRIDGE_SCRIPT=hang",
                                        "FAKE_MUSE_BRIDGE_PID_FILE=" + pidFile.string()});
    ASSERT_GT(program.pid(), 0);

    // The bridge names its process once it ignores SIGTERM.
    pid_t bridge = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(90);
    while (Clock::now() < deadline && bridge == 0) {
        std::ifstream(pidFile) >> bridge;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_GT(bridge, 0) << "the program did not start the bridge";
    EXPECT_TRUE(alive(bridge));

    // The exit waits for the launch work under way, the final save and the ocean's own stop besides the
    // bridge's schedule: near a minute for an instrumented build on a loaded machine. The limit only ends
    // a test whose program hangs.
    const auto asked = Clock::now();
    ::kill(program.pid(), SIGTERM);
    const int status = program.waitForEnd(std::chrono::minutes(5));
    const double took = std::chrono::duration<double>(Clock::now() - asked).count();
    ASSERT_NE(status, -1) << "the program ran on after SIGTERM";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << status << ": " << sorelle_test::contents(folder.path() / "log.txt");
    EXPECT_GE(took, 3.9); // quit, SIGTERM after 2 s, SIGKILL after 4 s
    EXPECT_FALSE(alive(bridge));
    if (alive(bridge)) {
        ::kill(bridge, SIGKILL);
    }
}

} // namespace
