// The program as the user runs it: a termination signal saves before the process ends, and a second copy
// on the same record runs read-only beside the first.
#include "kit_foundation/TemporaryFolder.hpp"
#include "tessavin/store/VelmoraInstance.hpp"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

class Child {
  public:
    Child(const fs::path& home, const fs::path& log)
    {
        std::vector<std::string> variables;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            std::string text = *entry;
            if (!text.starts_with("XDG_DATA_HOME=") && !text.starts_with("XDG_CONFIG_HOME=") &&
                !text.starts_with("QT_QPA_PLATFORM=") && !text.starts_with("DBUS_SESSION_BUS_ADDRESS=")) {
                variables.push_back(text);
            }
        }
        variables.push_back("XDG_DATA_HOME=" + (home / "data").string());
        variables.push_back("XDG_CONFIG_HOME=" + (home / "config").string());
        variables.push_back("QT_QPA_PLATFORM=offscreen");
        // No buses: the program must run without them.
        variables.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" + (home / "no-bus").string());
        variables.push_back("DBUS_SYSTEM_BUS_ADDRESS=unix:path=" + (home / "no-bus").string());
        std::vector<char*> envp;
        for (auto& text : variables) {
            envp.push_back(text.data());
        }
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        char program[] = SORELLE_PROGRAM;
        char* argv[] = {program, nullptr};
        EXPECT_EQ(posix_spawn(&pid_, program, &actions, nullptr, argv, envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Child()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    /// Sends the signal and waits up to 10 s; the wait status, or -1 when the child did not end.
    int terminate(int signal)
    {
        ::kill(pid_, signal);
        for (int i = 0; i < 1000; ++i) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return status;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }

  private:
    pid_t pid_ = -1;
};

bool waitForFile(const fs::path& path)
{
    for (int i = 0; i < 1000 && !fs::exists(path); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return fs::exists(path);
}

std::string contents(const fs::path& path)
{
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// The record the program under test writes: the data folder of this build's instance (a development
// build never writes into the released program's folder).
static fs::path recordIn(const testing_support::TemporaryFolder& home)
{
    const auto identifier = tessavin::VelmoraInstance::runningIdentifier(
        tessavin::VelmoraInstance::builtAsReleased(), kit::Environment::process());
    return home / "data" / tessavin::VelmoraInstance::directoryName(identifier) / "session.json";
}

TEST(SorelleProcess, EachTerminationSignalSavesAndEndsNormally)
{
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        testing_support::TemporaryFolder home;
        const fs::path record = recordIn(home);
        Child child(home.path(), home / "log.txt");
        ASSERT_TRUE(waitForFile(record)) << contents(home / "log.txt");
        const int status = child.terminate(signal);
        ASSERT_NE(status, -1);
        EXPECT_TRUE(WIFEXITED(status)) << "signal " << signal << ": " << contents(home / "log.txt");
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_NE(contents(record).find("\"phase\""), std::string::npos);
    }
}

TEST(SorelleProcess, ASecondCopyRunsReadOnlyBesideTheFirst)
{
    testing_support::TemporaryFolder home;
    const fs::path record = recordIn(home);
    Child first(home.path(), home / "first.txt");
    ASSERT_TRUE(waitForFile(record));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::string before = contents(record);
    {
        Child second(home.path(), home / "second.txt");
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        const int status = second.terminate(SIGTERM);
        EXPECT_TRUE(WIFEXITED(status)) << contents(home / "second.txt");
    }
    EXPECT_EQ(contents(home / "second.txt").find("writer lock acquired"), std::string::npos);
    EXPECT_EQ(contents(record), before); // the read-only copy wrote nothing
    const int status = first.terminate(SIGTERM);
    EXPECT_TRUE(WIFEXITED(status));
}

} // namespace
