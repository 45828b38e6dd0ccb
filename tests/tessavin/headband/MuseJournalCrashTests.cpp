/*
 * Kills a separate process while it writes a journal and checks that the file still reads up to
 * its last complete line. Each run starts the looping writer, waits for its ready line, lets it
 * write for a random moment, sends SIGKILL and reaps it. The reader's result is then compared with
 * a plain count of line feeds in the raw bytes.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "HeadbandSynthetic.hpp"
#include "JournalSynthetic.hpp"
#include "kit_foundation/TemporaryFolder.hpp"
#include "TestPaths.hpp"

extern char** environ;

namespace {

// The looping journal writer as a child process; returns once it says the header is on disk, however long a
// loaded machine takes to start it (it fails only when the child ends without saying so).
pid_t startLooper(const std::filesystem::path& journal)
{
    int pipeEnds[2];
    // Close-on-exec keeps the child from holding either pipe end. The copy made onto its standard
    // output does not carry the flag and stays open.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    std::string program = SORELLE_MUSE_JOURNAL_LOOPER;
    std::string argument = journal.string();
    // posix_spawn takes mutable argument pointers, so both strings are held in locals that outlive
    // the call.
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    std::string said;
    char buffer[16];
    pollfd entry{pipeEnds[0], POLLIN, 0};
    // The parent's write end is closed by now, so a child that dies early gives end of file here
    // instead of an endless wait.
    while (spawned == 0 && said.find('\n') == std::string::npos && ::poll(&entry, 1, -1) > 0) {
        const ssize_t n = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        said.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeEnds[0]);
    if (spawned != 0 || said != "ready\n")
        throw std::runtime_error("the journal looper did not start");
    return pid;
}

} // namespace

TEST(MuseJournalCrash, AJournalKilledAtAnyMomentReadsUpToItsLastCompleteLine)
{
    testing_support::TemporaryFolder folder;
    // The fixed seed repeats the same delays on every execution, though where the kill lands still
    // depends on the machine.
    synthetic::Random random(2026);
    int partialTails = 0;
    for (int run = 0; run < 12; ++run) {
        const auto journal = folder / ("Muse-" + std::to_string(run) + ".jsonl");
        const pid_t pid = startLooper(journal);
        std::this_thread::sleep_for(std::chrono::microseconds(static_cast<int>(random.uniform() * 150'000)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        // A looper that exited by itself would leave a file that was not cut by the kill, and the
        // run would prove nothing.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the looper stopped on its own: " << status;

        const auto read = journal_test::readAll(journal);
        EXPECT_EQ(read.error, "") << run;
        EXPECT_FALSE(read.complete) << run;
        const auto bytes = journal_test::readFile(journal);
        const auto lines = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
        EXPECT_EQ(read.entries.size(), lines - 1) << run; // every complete line but the header
        EXPECT_EQ(read.partialTail, bytes.back() != '\n') << run;
        partialTails += read.partialTail ? 1 : 0;
    }
    // Whether a kill lands inside a line is chance, so the number is recorded for information and
    // not asserted.
    RecordProperty("partialTails", partialTails);
}
