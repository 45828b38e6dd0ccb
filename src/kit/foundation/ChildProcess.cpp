#include "kit/foundation/ChildProcess.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace kit {

namespace {

// Through the system calls: this glibc's <sys/pidfd.h> declares its wrappers without C linkage.
int openProcessDescriptor(pid_t pid)
{
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

bool sendThroughProcessDescriptor(int pidfd, int number)
{
    return ::syscall(SYS_pidfd_send_signal, pidfd, number, nullptr, 0) == 0;
}

void closeQuietly(int& descriptor)
{
    if (descriptor >= 0) {
        ::close(descriptor);
        descriptor = -1;
    }
}

// A child that stops reading must not end this program through SIGPIPE on the next write.
void ignoreBrokenPipes()
{
    static std::once_flag once;
    std::call_once(once, [] { std::signal(SIGPIPE, SIG_IGN); });
}

struct Pipe {
    int read = -1;
    int write = -1;
    Pipe()
    {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            throw ChildProcessError(std::string("cannot create a pipe: ") + std::strerror(errno));
        }
        read = ends[0];
        write = ends[1];
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    ~Pipe()
    {
        closeQuietly(read);
        closeQuietly(write);
    }
    int takeRead() { return std::exchange(read, -1); }
    int takeWrite() { return std::exchange(write, -1); }
};

// The child's descriptors 0, 1 and 2 are the pipe ends (dup2 clears close-on-exec on the copies); every
// descriptor from 3 up is closed, whatever flags it carries.
struct SpawnActions {
    posix_spawn_file_actions_t actions{};
    SpawnActions(const Pipe& input, const Pipe& output, const Pipe& errors)
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input.read, STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output.write, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, errors.write, STDERR_FILENO);
        posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions); }
};

// The ignored SIGPIPE and any blocked signals stay with this process; the child starts with defaults.
struct SpawnAttributes {
    posix_spawnattr_t attributes{};
    explicit SpawnAttributes(ProcessGroup group)
    {
        posix_spawnattr_init(&attributes);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        sigset_t empty;
        sigemptyset(&empty);
        posix_spawnattr_setsigmask(&attributes, &empty);
        short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
        if (group == ProcessGroup::own) {
            posix_spawnattr_setpgroup(&attributes, 0); // a group numbered after the child itself
            flags |= POSIX_SPAWN_SETPGROUP;
        }
        posix_spawnattr_setflags(&attributes, flags);
    }
    ~SpawnAttributes() { posix_spawnattr_destroy(&attributes); }
};

void makeNonBlocking(int descriptor)
{
    int flags = ::fcntl(descriptor, F_GETFL);
    ::fcntl(descriptor, F_SETFL, flags | O_NONBLOCK);
}

ChildExit exitFromStatus(int status)
{
    if (WIFSIGNALED(status)) {
        return {true, WTERMSIG(status)};
    }
    return {false, WIFEXITED(status) ? WEXITSTATUS(status) : status};
}

// A process of the group that has not ended. Signals reach a process that has ended but is not yet reaped
// (an orphan waits for whoever adopted it), so the process table tells the two apart.
bool groupHasLiveMember(pid_t group)
{
    if (::kill(-group, 0) != 0 && errno == ESRCH) {
        return false;
    }
    DIR* folder = ::opendir("/proc");
    if (folder == nullptr) {
        return true; // no process table to ask: the signal's answer stands
    }
    bool found = false;
    while (dirent* entry = ::readdir(folder)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') {
            continue;
        }
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string line;
        if (!std::getline(stat, line)) {
            continue; // ended while we looked
        }
        // "pid (name) state parent group ...": the name may hold spaces and parentheses, so read after the
        // last closing one.
        const auto close = line.rfind(')');
        char state = 0;
        int parent = 0;
        int member = 0;
        if (close == std::string::npos ||
            std::sscanf(line.c_str() + close + 1, " %c %d %d", &state, &parent, &member) != 3) {
            continue;
        }
        if (member == group && state != 'Z' && state != 'X') {
            found = true;
            break;
        }
    }
    ::closedir(folder);
    return found;
}

} // namespace

std::shared_ptr<ChildProcess>
ChildProcess::start(const std::string& path, const std::vector<std::string>& arguments, ProcessGroup group)
{
    ignoreBrokenPipes();
    Pipe input, output, errors;
    SpawnActions actions(input, output, errors);
    SpawnAttributes attributes(group);

    std::vector<char*> argv;
    std::string program = path;
    argv.push_back(program.data());
    std::vector<std::string> copies = arguments;
    for (auto& argument : copies) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    pid_t pid = -1;
    int result =
        ::posix_spawn(&pid, path.c_str(), &actions.actions, &attributes.attributes, argv.data(), environ);
    if (result != 0) {
        throw ChildProcessError("cannot start " + path + ": " + std::strerror(result));
    }
    std::shared_ptr<ChildProcess> child(new ChildProcess());
    child->pid_ = pid;
    child->group_ = group;
    child->pidfd_ = openProcessDescriptor(pid);
    child->input_ = input.takeWrite();
    child->output_ = output.takeRead();
    child->errors_ = errors.takeRead();
    makeNonBlocking(child->input_);
    return child;
}

ChildProcess::~ChildProcess()
{
    closeInput();
    closeOutputs();
    reapWithoutWaiting();
    closeQuietly(pidfd_);
}

bool ChildProcess::writeInput(std::string_view text)
{
    std::lock_guard guard(mutex_);
    if (input_ < 0) {
        return false;
    }
    while (!text.empty()) {
        ssize_t written = ::write(input_, text.data(), text.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false; // EAGAIN: the child stopped reading; EPIPE: it closed its input
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

void ChildProcess::closeInput()
{
    std::lock_guard guard(mutex_);
    closeQuietly(input_);
}

void ChildProcess::closeOutputs()
{
    std::lock_guard guard(mutex_);
    closeQuietly(output_);
    closeQuietly(errors_);
}

void ChildProcess::reapWithoutWaiting()
{
    if (exit_ || pid_ <= 0) {
        return;
    }
    int status = 0;
    pid_t result;
    do {
        result = ::waitpid(pid_, &status, WNOHANG);
    } while (result < 0 && errno == EINTR);
    if (result == pid_) {
        exit_ = exitFromStatus(status);
    } else if (result < 0) {
        exit_ = ChildExit{false, -1}; // reaped elsewhere; it is gone either way
    }
}

bool ChildProcess::isRunning()
{
    std::lock_guard guard(mutex_);
    reapWithoutWaiting();
    return !exit_;
}

std::optional<ChildExit> ChildProcess::exit()
{
    std::lock_guard guard(mutex_);
    reapWithoutWaiting();
    return exit_;
}

bool ChildProcess::signal(int number)
{
    std::lock_guard guard(mutex_);
    reapWithoutWaiting();
    if (exit_) {
        return false;
    }
    if (pidfd_ >= 0) {
        return sendThroughProcessDescriptor(pidfd_, number);
    }
    return ::kill(pid_, number) == 0; // not reaped yet, so the number is still this child's
}

bool ChildProcess::waitForExit(double seconds)
{
    using Clock = std::chrono::steady_clock;
    auto deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (isRunning()) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            return false;
        }
        if (pidfd_ >= 0) {
            pollfd ended{pidfd_, POLLIN, 0};
            ::poll(&ended, 1, static_cast<int>(std::min<long long>(left, 1000)));
        } else {
            ::usleep(10'000);
        }
    }
    return true;
}

bool ChildProcess::groupIsRunning()
{
    if (isRunning()) {
        return true;
    }
    // The child is reaped by now, and its number stays in use while anything of its group lives.
    return group_ == ProcessGroup::own && groupHasLiveMember(pid_);
}

bool ChildProcess::signalGroup(int number)
{
    if (group_ != ProcessGroup::own) {
        return signal(number);
    }
    std::lock_guard guard(mutex_);
    if (pid_ <= 0) {
        return false;
    }
    return ::kill(-pid_, number) == 0;
}

bool ChildProcess::waitForGroupExit(double seconds)
{
    using Clock = std::chrono::steady_clock;
    auto deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    if (!waitForExit(seconds)) {
        return false;
    }
    // What the child left behind has no descriptor to wait on: look again every 20 ms.
    while (groupIsRunning()) {
        if (Clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

} // namespace kit
