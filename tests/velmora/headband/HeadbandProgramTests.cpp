// The program with the headband switched on: it starts the bridge by itself, and when it is asked to end it
// stops a hung bridge on the stop schedule instead of leaving it running with the headband.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <poll.h>
#include <thread>
#include <unistd.h>

#include "kit/foundation/ChildProcess.hpp"
#include "kit/foundation/Defaults.hpp"
#include "kit_foundation/TemporaryFolder.hpp"
#include "TestPaths.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// Sets process variables for the program about to start and puts the old values back afterwards.
class ScopedVariables {
  public:
    explicit ScopedVariables(const std::map<std::string, std::string>& values)
    {
        for (const auto& [name, value] : values) {
            const char* old = std::getenv(name.c_str());
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
            ::setenv(name.c_str(), value.c_str(), 1);
        }
    }
    ~ScopedVariables()
    {
        for (const auto& [name, value] : saved_) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
    }

  private:
    std::map<std::string, std::optional<std::string>> saved_;
};

// Reads and drops the program's output so it never blocks on a full pipe.
void drainUntilClosed(int output, int errors)
{
    pollfd entries[2] = {{output, POLLIN, 0}, {errors, POLLIN, 0}};
    char chunk[4096];
    while (entries[0].fd >= 0 || entries[1].fd >= 0) {
        if (::poll(entries, 2, 200) < 0 && errno != EINTR) {
            return;
        }
        for (auto& entry : entries) {
            if (entry.fd >= 0 && (entry.revents & (POLLIN | POLLHUP | POLLERR)) != 0 &&
                ::read(entry.fd, chunk, sizeof chunk) <= 0) {
                entry.fd = -1;
            }
        }
    }
}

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
    std::shared_ptr<kit::ChildProcess> program;
    {
        ScopedVariables variables(
            {{"XDG_DATA_HOME", (folder.path() / "data").string()},
             {"XDG_CONFIG_HOME", (folder.path() / "config").string()},
             {"VELMORA_DEFAULTS_SUITE", "headband-program-test"},
             {"QT_QPA_PLATFORM", "offscreen"},
             {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (folder.path() / "no-bus").string()},
             {"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + (folder.path() / "no-bus").string()},
             {"VELMORA_MUSE_BRIDGE", SORELLE_FAKE_MUSE_BRIDGE},
             {"FAKE_MUSE_BRIDGE_SCRIPT", "hang"},
             {"FAKE_MUSE_BRIDGE_PID_FILE", pidFile.string()}});
        program = kit::ChildProcess::start(SORELLE_PROGRAM);
    }
    std::thread reader(drainUntilClosed, program->standardOutput(), program->standardError());

    pid_t bridge = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline && bridge == 0) {
        std::ifstream file(pidFile);
        file >> bridge;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_GT(bridge, 0) << "the program did not start the bridge";
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the bridge ignores SIGTERM from here on
    EXPECT_TRUE(alive(bridge));

    const auto asked = Clock::now();
    program->signal(SIGTERM);
    const bool ended = program->waitForExit(15);
    const double took = std::chrono::duration<double>(Clock::now() - asked).count();
    if (!ended) {
        program->signal(SIGKILL);
        program->waitForExit(5);
    }
    reader.join();
    ASSERT_TRUE(ended);
    EXPECT_GE(took, 3.9); // quit, SIGTERM after 2 s, SIGKILL after 4 s
    EXPECT_FALSE(alive(bridge));
    if (alive(bridge)) {
        ::kill(bridge, SIGKILL);
    }
}

} // namespace
