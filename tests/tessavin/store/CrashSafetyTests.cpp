#include "kit/foundation/Calendar.hpp"
#include "support/doubles/LogCapture.hpp"
#include "kit/foundation/Log.hpp"
#include "kit/foundation/Sha256.hpp"
#include "kit/foundation/TimeZone.hpp"
#include "kit_foundation/TemporaryFolder.hpp"
#include "tessavin/store/SessionStore.hpp"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <poll.h>
#include <random>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include "TestPaths.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using tessavin::SessionStore;

std::string contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

/// The saver as a child process with its standard output on a pipe.
struct Saver {
    pid_t pid = -1;
    int output = -1;
    std::string received;

    explicit Saver(const fs::path& record)
    {
        int pipeEnds[2];
        if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe");
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0); // its log
        std::string program = SORELLE_STORE_CRASH_SAVER;
        std::string argument = record.string();
        char* argv[] = {program.data(), argument.data(), nullptr};
        const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeEnds[1]);
        output = pipeEnds[0];
        if (spawned != 0) {
            throw std::runtime_error("spawn");
        }
    }
    ~Saver()
    {
        if (output >= 0) {
            ::close(output);
        }
    }

    /// Waits until the child has printed `count` lines (the first says it loaded the record), or has ended.
    /// However long a loaded machine takes to start it: a kill before its lines would count a save it was
    /// never given the time to make.
    void waitForLines(std::size_t count)
    {
        while (static_cast<std::size_t>(std::count(received.begin(), received.end(), '\n')) < count) {
            pollfd entry{output, POLLIN, 0};
            if (::poll(&entry, 1, -1) <= 0 || !readSome()) {
                return;
            }
        }
    }
    bool readSome()
    {
        char buffer[4096];
        const ssize_t n = ::read(output, buffer, sizeof buffer);
        if (n <= 0) {
            return false;
        }
        received.append(buffer, static_cast<std::size_t>(n));
        return true;
    }
    void kill()
    {
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        while (readSome()) {
        }
    }
    /// The last save the child reported as finished (complete lines only); none when it reported none.
    std::optional<long> lastFinished() const
    {
        std::optional<long> last;
        std::size_t start = 0;
        for (std::size_t end; (end = received.find('\n', start)) != std::string::npos; start = end + 1) {
            const std::string line = received.substr(start, end - start);
            if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0]))) {
                last = std::stol(line);
            }
        }
        return last;
    }
};

long sequenceOf(const tessavin::SessionSnapshot& document)
{
    return document.intention.starts_with("save ") ? std::stol(document.intention.substr(5)) : 0;
}

// Every rule that keeps the user's bytes, checked on the folder after a kill. Returns how many daily
// snapshots there are: old ones are pruned right after a new day's snapshot is written, so a kill between
// the two leaves one extra until the next new day's snapshot is written whole.
std::size_t expectNothingLost(const fs::path& folder, SessionStore& store, std::size_t allowedSnapshots)
{
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(name.find(".corrupt"), std::string::npos) << name;
        EXPECT_EQ(name.find(".world-preserved-"), std::string::npos) << name;
        EXPECT_EQ(name.find(".conflict-"), std::string::npos) << name;
        EXPECT_EQ(name.find(".migration-"), std::string::npos) << name;
    }
    for (int index = 1; index <= 3; ++index) {
        const fs::path backup = store.backupURL(index);
        if (fs::exists(backup)) {
            EXPECT_NO_THROW(store.decode(contents(backup))) << backup;
        }
    }
    // History files are content-addressed: every file's bytes match its name, nothing was quarantined.
    if (fs::exists(folder / "life-history")) {
        for (const auto& entry : fs::directory_iterator(folder / "life-history")) {
            const std::string name = entry.path().filename().string();
            if (entry.is_directory()) {
                EXPECT_TRUE(fs::is_empty(entry.path())) << name;
                continue;
            }
            if (name.starts_with(".")) {
                continue; // a temporary file the kill left behind; never referenced
            }
            if (name.size() < 10u + 1 + 64 + 5) {
                ADD_FAILURE() << "history file name too short: " << name;
                continue;
            }
            EXPECT_EQ(name.substr(11, 64), kit::Sha256::hexDigest(contents(entry.path()))) << name;
        }
    }
    std::size_t snapshots = 0;
    if (fs::exists(folder / "snapshots")) {
        for (const auto& entry : fs::directory_iterator(folder / "snapshots")) {
            if (!entry.path().filename().string().starts_with(".")) {
                ++snapshots;
                EXPECT_NO_THROW(store.decode(contents(entry.path()))) << entry.path();
            }
        }
    }
    EXPECT_LE(snapshots, allowedSnapshots);
    return snapshots;
}

// A saver is killed at random moments, hundreds of times. After every kill a fresh load succeeds without
// falling back, and holds the last save the saver finished or the one it was in the middle of.
TEST(StoreCrashSafety, AKillAtAnyMomentLeavesTheLastOrTheNextSave)
{
    testing_support::TemporaryFolder folder;
    const fs::path record = folder / "session.json";
    std::mt19937 random(20240510);
    std::uniform_int_distribution<int> delay(0, 50'000); // microseconds after the saver has loaded
    const kit::Calendar calendar(kit::TimeZone::utc());
    // The count of kills, not the time, is what the test is about: on a loaded machine it takes longer.
    kit::LogCapture quiet;

    long known = 0;
    std::size_t snapshots = 0;
    int kills = 0;
    int killedMidway = 0;
    for (; kills < 220; ++kills) {
        Saver saver(record);
        // Every other saver is let finish one save first, so the record keeps growing through weeks of
        // days whatever the machine's load; the others may also die during their load.
        saver.waitForLines(kills % 2 == 0 ? 1 : 2);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        saver.kill();
        ASSERT_EQ(saver.received.find("error"), std::string::npos) << saver.received;
        const long finished = saver.lastFinished().value_or(known);

        SessionStore store(
            record, [] { return kit::Date{737'000'000.0}; }, nullptr, calendar);
        ASSERT_TRUE(store.claimWriterLock());
        std::optional<tessavin::SessionSnapshot> loaded;
        ASSERT_NO_THROW(loaded = store.load()) << "after kill " << kills;
        if (known == 0 && !loaded) {
            continue; // killed before its first save
        }
        ASSERT_TRUE(loaded) << "after kill " << kills;
        const long found = sequenceOf(*loaded);
        EXPECT_TRUE(found == finished || found == finished + 1)
            << "kill " << kills << ": finished " << finished << ", found " << found;
        killedMidway += found == finished + 1 ? 1 : 0;
        EXPECT_TRUE(store.recoveryNotices().empty()) << store.recoveryNotice().value_or("");
        EXPECT_FALSE(store.isWriteBlocked());
        // Fourteen kept, one more while a new day's snapshot waits for its pruning; a further kill in the
        // same window can add one each time, and the next whole write prunes them all.
        snapshots = expectNothingLost(folder.path(), store, std::max<std::size_t>(15, snapshots + 1));
        if (HasFailure()) {
            break;
        }
        known = found;
    }
    EXPECT_GE(kills, 200);
    EXPECT_GT(known, 8 * 15); // over fifteen days: tiers rotated, snapshots pruned
    RecordProperty("kills", kills);
    RecordProperty("savesLandedButUnreported", killedMidway);
}

} // namespace
