#pragma once

// A helper process for tests whose standard output is read line by line; stopped (SIGTERM, then
// reaped) when it goes away. And a program run to its end, with what it printed.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace sorelle_test {

/// A child process whose standard output is read line by line.
class ChildWithOutput {
  public:
    ChildWithOutput(const std::string& program, const std::vector<std::string>& arguments,
                    const std::vector<std::string>& extraEnvironment = {})
    {
        int out[2];
        if (::pipe(out) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<std::string> words{program};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (auto& word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        std::vector<std::string> environment = extraEnvironment;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            environment.emplace_back(*entry);
        }
        std::vector<char*> envp;
        for (auto& entry : environment) {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);
        if (posix_spawnp(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        out_ = out[0];
    }
    ChildWithOutput(const ChildWithOutput&) = delete;
    ChildWithOutput& operator=(const ChildWithOutput&) = delete;
    ~ChildWithOutput()
    {
        stop();
        if (out_ >= 0) {
            ::close(out_);
        }
    }
    /// The next line of output, empty at the end.
    std::string readLine() { return *readLineBefore(std::nullopt); }
    /// The next line of output, empty at the end; nothing when no whole line came within `limit` (what
    /// came of it is kept for the next read).
    std::optional<std::string> readLineWithin(std::chrono::milliseconds limit)
    {
        return readLineBefore(std::chrono::steady_clock::now() + limit);
    }
    void stop()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }
    int pid() const { return pid_; }
    /// The read end of the child's standard output, for a reader of its own.
    int output() const { return out_; }
    /// Waits for the child to end by itself; its wait status (see WIFEXITED), -1 when there is none.
    int waitForExit()
    {
        int status = -1;
        if (pid_ > 0 && ::waitpid(pid_, &status, 0) == pid_) {
            pid_ = -1;
            return status;
        }
        return -1;
    }

  private:
    std::optional<std::string> readLineBefore(std::optional<std::chrono::steady_clock::time_point> deadline)
    {
        char byte = 0;
        while (pid_ > 0) {
            int timeout = -1;
            if (deadline) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    *deadline - std::chrono::steady_clock::now());
                if (left.count() <= 0) {
                    return std::nullopt;
                }
                timeout = int(left.count());
            }
            pollfd ready{out_, POLLIN, 0};
            const int polled = ::poll(&ready, 1, timeout);
            if (polled < 0 && errno == EINTR) {
                continue;
            }
            if (polled == 0) {
                return std::nullopt;
            }
            if (polled < 0 || ::read(out_, &byte, 1) != 1 || byte == '\n') {
                break;
            }
            pending_.push_back(byte);
        }
        std::string line = std::move(pending_);
        pending_.clear();
        return line;
    }

    pid_t pid_ = -1;
    int out_ = -1;
    std::string pending_;
};

/// The first of `paths` that exists: where a program is installed, of the places it may be.
inline std::optional<std::string> firstExisting(const std::vector<std::string>& paths)
{
    for (const auto& path : paths)
        if (std::filesystem::exists(path))
            return path;
    return std::nullopt;
}

/// A child run to its end, with everything it printed.
struct Ran {
    int status = -1;
    std::string output;
    bool succeeded() const { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }
};

inline Ran run(const std::string& program, const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment)
{
    ChildWithOutput child(program, arguments, environment);
    Ran ran;
    for (std::string line = child.readLine(); !line.empty(); line = child.readLine())
        ran.output += line + "\n";
    ran.status = child.waitForExit();
    return ran;
}

} // namespace sorelle_test
