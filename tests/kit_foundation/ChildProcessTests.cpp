#include "kit/foundation/ChildProcess.hpp"

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace {

using kit::ChildExit;
using kit::ChildProcess;

std::shared_ptr<ChildProcess> shell(const std::string& script)
{
    return ChildProcess::start("/bin/sh", {"-c", script});
}

// Everything the child writes on `descriptor` until it closes it.
std::string readAll(int descriptor)
{
    std::string text;
    char chunk[4096];
    for (;;) {
        pollfd readable{descriptor, POLLIN, 0};
        if (::poll(&readable, 1, 5000) <= 0) {
            return text + "<timeout>";
        }
        ssize_t count = ::read(descriptor, chunk, sizeof chunk);
        if (count <= 0) {
            return text;
        }
        text.append(chunk, static_cast<std::size_t>(count));
    }
}

// The first line the child writes on `descriptor` (without waiting for the descriptor to close).
std::string readLine(int descriptor)
{
    std::string text;
    char byte = 0;
    for (;;) {
        pollfd readable{descriptor, POLLIN, 0};
        if (::poll(&readable, 1, 5000) <= 0 || ::read(descriptor, &byte, 1) != 1 || byte == '\n') {
            return text;
        }
        text.push_back(byte);
    }
}

// Gone from the process table, or ended and waiting for whoever adopted it to reap it.
bool ended(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string number, name, state;
    return !(stat >> number >> name >> state) || state == "Z";
}

TEST(ChildProcess, PassesInputThroughAndSeparatesOutputFromErrors)
{
    auto child = shell("read line; echo \"out:$line\"; echo \"err:$line\" >&2; exit 3");
    ASSERT_TRUE(child->writeInput("hello\n"));
    EXPECT_EQ(readAll(child->standardOutput()), "out:hello\n");
    EXPECT_EQ(readAll(child->standardError()), "err:hello\n");
    ASSERT_TRUE(child->waitForExit(5));
    EXPECT_FALSE(child->isRunning());
    EXPECT_EQ(child->exit(), (ChildExit{false, 3}));
}

TEST(ChildProcess, TheChildHoldsOnlyItsThreeDescriptors)
{
    int leaked = ::open("/dev/null", O_RDONLY); // neither close-on-exec nor meant for the child
    ASSERT_GE(leaked, 3);
    auto child = shell("ls /proc/self/fd");
    std::string listing = readAll(child->standardOutput());
    ::close(leaked);
    // 0, 1, 2 and the descriptor ls opens to read the folder itself.
    EXPECT_EQ(listing, "0\n1\n2\n3\n");
}

TEST(ChildProcess, TheChildDoesNotInheritTheIgnoredBrokenPipeSignal)
{
    ChildProcess::start("/bin/true")->waitForExit(5); // this process now ignores SIGPIPE
    ASSERT_EQ(std::signal(SIGPIPE, SIG_IGN), SIG_IGN);
    auto child = shell("grep SigIgn /proc/self/status | cut -f2");
    std::string mask = readAll(child->standardOutput());
    ASSERT_EQ(mask.size(), 17u);
    unsigned long long ignored = std::stoull(mask, nullptr, 16);
    EXPECT_EQ(ignored & (1ull << (SIGPIPE - 1)), 0u);
}

TEST(ChildProcess, AChildThatStopsReadingIsAFailedWriteNotAFreeze)
{
    auto child = shell("sleep 30");
    std::string block(65536, 'x');
    int accepted = 0;
    while (child->writeInput(block) && accepted < 64) {
        ++accepted;
    }
    EXPECT_LT(accepted, 64); // the pipe filled and the write returned at once
    child->signal(SIGKILL);
    ASSERT_TRUE(child->waitForExit(5));
    EXPECT_EQ(child->exit(), (ChildExit{true, SIGKILL}));
}

TEST(ChildProcess, WritingToAChildThatClosedItsInputFailsWithoutEndingUs)
{
    // The child closes its input and then its output: the end of its output tells us its input is closed.
    auto child = shell("exec 0<&-; exec 1>&-; sleep 30");
    ASSERT_EQ(readAll(child->standardOutput()), "");
    EXPECT_FALSE(child->writeInput("quit\n"));
    child->signal(SIGTERM);
    ASSERT_TRUE(child->waitForExit(5));
    EXPECT_EQ(child->exit(), (ChildExit{true, SIGTERM}));
}

TEST(ChildProcess, AReapedChildIsNeverSignalled)
{
    auto child = shell("exit 0");
    ASSERT_TRUE(child->waitForExit(5));
    EXPECT_EQ(child->exit(), (ChildExit{false, 0}));
    EXPECT_FALSE(child->signal(SIGKILL));
    EXPECT_FALSE(child->writeInput("x\n"));
}

TEST(ChildProcess, AMissingProgramIsAnErrorWithItsPath)
{
    try {
        ChildProcess::start("/nonexistent/bridge");
        FAIL() << "started a missing program";
    } catch (const kit::ChildProcessError& error) {
        EXPECT_NE(std::string(error.what()).find("/nonexistent/bridge"), std::string::npos);
    }
}

TEST(ChildProcess, WaitingGivesUpAtItsDeadline)
{
    auto child = shell("sleep 30");
    EXPECT_FALSE(child->waitForExit(0.2));
    EXPECT_TRUE(child->isRunning());
    EXPECT_TRUE(child->signal(SIGKILL));
    EXPECT_TRUE(child->waitForExit(5));
}

TEST(ChildProcess, AChildWithAGroupOfItsOwnIsStoppedWithWhatItLeftBehind)
{
    struct Case {
        kit::ProcessGroup group;
        bool helperCounts; // the helper keeps the group running and receives the group's signals
    } cases[] = {{kit::ProcessGroup::own, true}, {kit::ProcessGroup::inherited, false}};
    for (const Case& item : cases) {
        // The child starts a helper that ignores SIGTERM as it does, says its number and leaves; the
        // helper keeps the child's output open.
        auto child = ChildProcess::start("/bin/sh", {"-c", "trap '' TERM; sleep 300 & echo $!"}, item.group);
        const pid_t helper = std::stoi(readLine(child->standardOutput()));
        ASSERT_TRUE(child->waitForExit(5));
        EXPECT_EQ(child->groupIsRunning(), item.helperCounts);
        if (item.helperCounts) {
            EXPECT_TRUE(child->signalGroup(SIGTERM));
            EXPECT_FALSE(child->waitForGroupExit(0.3)) << "SIGTERM is ignored";
            EXPECT_TRUE(child->signalGroup(SIGKILL));
            EXPECT_TRUE(child->waitForGroupExit(10));
            EXPECT_FALSE(child->groupIsRunning());
        } else {
            EXPECT_FALSE(child->signalGroup(SIGKILL)) << "the child alone counts, and it has ended";
            EXPECT_TRUE(child->waitForGroupExit(1));
        }
        EXPECT_EQ(ended(helper), item.helperCounts);
        ::kill(helper, SIGKILL);
    }
}

} // namespace
