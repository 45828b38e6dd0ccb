#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace kit {

// Why a child could not be started; the text is meant to be shown.
class ChildProcessError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// How a child ended: its exit status, or the signal that ended it.
struct ChildExit {
    bool bySignal = false;
    int status = 0;

    bool operator==(const ChildExit&) const = default;
};

// Whether a child shares this process's group or leads one of its own, which then holds whatever the child
// starts in turn, so that stopping the group stops them too.
enum class ProcessGroup { inherited, own };

// A started program with three pipes on its standard input, output and error. The child gets nothing else:
// every other descriptor is closed before it runs, so it holds no socket or file a library left open here.
// Writing to standard input never blocks (a full pipe is a failed write), and SIGPIPE is ignored in this
// process so a child that closed its input is a failed write, not the end of the program. Signals go through
// a pidfd, so a child already reaped is never confused with a process that got its number later.
// Safe to query and signal from several threads.
class ChildProcess {
  public:
    // Starts `path` with `arguments` (argv[1...]) in this process's environment and working folder.
    static std::shared_ptr<ChildProcess> start(const std::string& path,
                                               const std::vector<std::string>& arguments = {},
                                               ProcessGroup group = ProcessGroup::inherited);

    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    // Closes what is still open; a running child is left running (stop it first when that matters).
    ~ChildProcess();

    pid_t pid() const { return pid_; }
    int standardOutput() const { return output_; }
    int standardError() const { return errors_; }

    // The whole text in one write, or false: a child that stopped reading (pipe full), closed its input,
    // or ended, or input already closed. A refused write may have left part of the text in the pipe.
    bool writeInput(std::string_view text);
    void closeInput();
    void closeOutputs();

    // Reaps the child without waiting when it has ended.
    bool isRunning();
    std::optional<ChildExit> exit();
    // False when the child has already ended (and is reaped or about to be).
    bool signal(int number);
    // Waits up to `seconds` for the child to end; true when it has.
    bool waitForExit(double seconds);

    // For a child with a group of its own: the child or anything left in its group still runs (a process
    // that has ended but is not yet reaped by its parent counts as ended). With an inherited group, the
    // child alone counts.
    bool groupIsRunning();
    // Sends the signal to every process of the child's own group (to the child alone with an inherited
    // group); false when none was left to receive it.
    bool signalGroup(int number);
    // Waits up to `seconds` until nothing of the group runs; true when so.
    bool waitForGroupExit(double seconds);

  private:
    ChildProcess() = default;
    void reapWithoutWaiting();

    pid_t pid_ = -1;
    ProcessGroup group_ = ProcessGroup::inherited;
    int pidfd_ = -1;
    int input_ = -1;
    int output_ = -1;
    int errors_ = -1;
    std::mutex mutex_;
    std::optional<ChildExit> exit_;
};

} // namespace kit
