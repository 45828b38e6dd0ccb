#pragma once

// The program under test as a child process with a home of its own: its data and preferences under
// `home`, no session or system bus, its standard output and error in `log`. Killed and reaped when it
// goes away unless it ended before.
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace sorelle_test {

class SorelleChild {
  public:
    /// `variables` ("NAME=value") replace the inherited ones of the same name; the platform is Qt's
    /// offscreen one unless they name another. The child starts in `workingFolder` when one is given.
    SorelleChild(const std::filesystem::path& program, const std::filesystem::path& home,
                 const std::filesystem::path& log, std::vector<std::string> variables = {},
                 const std::filesystem::path& workingFolder = {})
    {
        const std::filesystem::path noBus = home / "no-bus";
        variables.push_back("XDG_DATA_HOME=" + (home / "data").string());
        variables.push_back("XDG_CONFIG_HOME=" + (home / "config").string());
        variables.push_back("QT_QPA_PLATFORM=offscreen");
        variables.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" + noBus.string());
        variables.push_back("DBUS_SYSTEM_BUS_ADDRESS=unix:path=" + noBus.string());
        std::vector<std::string> environment;
        const auto named = [&environment](const std::string& entry) {
            const std::string name = entry.substr(0, entry.find('=') + 1);
            for (const auto& kept : environment) {
                if (kept.starts_with(name)) {
                    return true;
                }
            }
            return false;
        };
        for (const auto& entry : variables) {
            if (!named(entry)) { // the first of a name wins
                environment.push_back(entry);
            }
        }
        for (char** entry = environ; *entry != nullptr; ++entry) {
            if (!named(*entry)) {
                environment.emplace_back(*entry);
            }
        }
        std::vector<char*> envp;
        for (auto& text : environment) {
            envp.push_back(text.data());
        }
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (!workingFolder.empty()) {
            posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
        }
        std::string path = program.string();
        char* argv[] = {path.data(), nullptr};
        if (posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv, envp.data()) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    SorelleChild(const SorelleChild&) = delete;
    SorelleChild& operator=(const SorelleChild&) = delete;
    ~SorelleChild()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    int pid() const { return pid_; }
    /// Sends the signal and waits for the end. The program finishes the ocean frame it is drawing before it
    /// saves and ends, which on a software rasteriser under the sanitizer takes tens of seconds.
    int terminate(int signal)
    {
        ::kill(pid_, signal);
        return waitForEnd(std::chrono::seconds(90));
    }
    /// The wait status once the child ended within `limit`; -1 while it runs on.
    int waitForEnd(std::chrono::milliseconds limit)
    {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (pid_ > 0) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return status;
            }
            if (std::chrono::steady_clock::now() >= until) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }

  private:
    pid_t pid_ = -1;
};

} // namespace sorelle_test
