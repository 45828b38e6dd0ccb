#include "kit/foundation/FileError.hpp"
#include "support/doubles/LogCapture.hpp"
#include "kit/foundation/Log.hpp"
#include "tessavin/store/DataDirectoryLock.hpp"
#include "tessavin/store/SessionStore.hpp"
#include "tessavin/store/SessionStoreError.hpp"
#include "tessavin/store/StoreTestSupport.hpp"

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include "TestPaths.hpp"

extern char** environ;

namespace {

using store_test::StoreFixture;
using store_test::TemporaryFolder;
using tessavin::DataDirectoryLock;
using tessavin::SessionSnapshot;
using tessavin::SessionStore;

// Another process that takes the lock of a folder and keeps it until it is told to end.
class LockHolder {
  public:
    /// `ending` "returns": the child ends by returning from main, its lock object still alive.
    explicit LockHolder(const std::filesystem::path& directory, std::string ending = {})
    {
        int toChild[2];
        int fromChild[2];
        if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe");
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
        std::string program = SORELLE_STORE_LOCK_HOLDER;
        std::string folder = directory.string();
        char* argv[] = {program.data(), folder.data(), ending.empty() ? nullptr : ending.data(), nullptr};
        const int spawned = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(toChild[0]);
        ::close(fromChild[1]);
        input_ = toChild[1];
        output_ = fromChild[0];
        if (spawned != 0) {
            throw std::runtime_error("posix_spawn failed");
        }
        char c = 0;
        while (::read(output_, &c, 1) == 1 && c != '\n') {
            answer_ += c;
        }
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;
    ~LockHolder() { end(); }

    const std::string& answer() const { return answer_; }
    pid_t pid() const { return pid_; }

    // Closes the child's input; it exits without releasing, and the system drops its lock.
    void end()
    {
        if (input_ >= 0) {
            ::close(input_);
            input_ = -1;
        }
        if (pid_ > 0) {
            int status = 0;
            ::waitpid(pid_, &status, 0);
            pid_ = -1;
        }
        if (output_ >= 0) {
            ::close(output_);
            output_ = -1;
        }
    }

  private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string answer_;
};

TEST(DataDirectoryLock, ASecondProcessFindsTheLockHeldUntilTheFirstEnds)
{
    TemporaryFolder folder;
    const std::filesystem::path lockFile = folder / ".velmora.lock";
    LockHolder first(folder.path());
    ASSERT_EQ(first.answer(), "acquired");
    EXPECT_EQ(TemporaryFolder::read(lockFile), std::to_string(first.pid()) + "\n");
    EXPECT_EQ(std::filesystem::status(lockFile).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    DataDirectoryLock second(folder.path());
    EXPECT_FALSE(second.acquire());
    EXPECT_FALSE(second.isHeld());
    EXPECT_TRUE(DataDirectoryLock::isHeldElsewhere(folder.path()));

    // A store in this process opens the record read-only, and one reopened from it stays so.
    SessionStore store(folder / "session.json");
    EXPECT_FALSE(store.claimWriterLock());
    EXPECT_TRUE(store.isReadOnly());
    EXPECT_TRUE(store.reopened()->isReadOnly());

    first.end(); // exits without releasing: the system drops the lock with the process
    EXPECT_FALSE(DataDirectoryLock::isHeldElsewhere(folder.path()));
    EXPECT_TRUE(second.acquire());
    EXPECT_EQ(TemporaryFolder::read(lockFile), std::to_string(::getpid()) + "\n");
    second.release();
    EXPECT_EQ(TemporaryFolder::read(lockFile), "");
    EXPECT_TRUE(std::filesystem::exists(lockFile));

    EXPECT_TRUE(store.claimWriterLock());
    EXPECT_FALSE(store.isReadOnly());
}

// The file names the holder only while the lock is held: a release, the lock's destruction and the clean
// end of a process whose lock object is still alive (the program keeps its record store to the very
// end) all empty it. Only an abrupt end leaves the id behind; the system drops the lock itself then.
TEST(DataDirectoryLock, TheFileIsEmptiedWhenTheLockIsGivenUp)
{
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path& folder)> holdAndGiveUp;
        bool emptied;
    };
    const Case cases[] = {
        {"release",
         [](const std::filesystem::path& folder) {
             DataDirectoryLock lock(folder);
             ASSERT_TRUE(lock.acquire());
             ASSERT_EQ(TemporaryFolder::read(lock.url()), std::to_string(::getpid()) + "\n");
             lock.release();
         },
         true},
        {"destruction",
         [](const std::filesystem::path& folder) {
             auto lock = std::make_unique<DataDirectoryLock>(folder);
             ASSERT_TRUE(lock->acquire());
             ASSERT_FALSE(TemporaryFolder::read(lock->url()).empty());
         },
         true},
        {"a process that returns from main",
         [](const std::filesystem::path& folder) {
             LockHolder holder(folder, "returns");
             ASSERT_EQ(holder.answer(), "acquired");
             ASSERT_FALSE(TemporaryFolder::read(folder / ".velmora.lock").empty());
         },
         true},
        {"a process that ends abruptly",
         [](const std::filesystem::path& folder) {
             LockHolder holder(folder);
             ASSERT_EQ(holder.answer(), "acquired");
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder;
        c.holdAndGiveUp(folder.path());
        const std::filesystem::path lockFile = folder / ".velmora.lock";
        EXPECT_TRUE(std::filesystem::exists(lockFile));
        EXPECT_EQ(TemporaryFolder::read(lockFile).empty(), c.emptied) << TemporaryFolder::read(lockFile);
        EXPECT_FALSE(DataDirectoryLock::isHeldElsewhere(folder.path()));
        DataDirectoryLock next(folder.path());
        EXPECT_TRUE(next.acquire());
    }
}

TEST(DataDirectoryLock, TheLockBelongsToTheOpenFileNotTheProcess)
{
    TemporaryFolder folder;
    DataDirectoryLock first(folder.path());
    ASSERT_TRUE(first.acquire());
    const std::string content = TemporaryFolder::read(first.url());
    EXPECT_TRUE(first.acquire()); // again: true, file untouched
    EXPECT_EQ(TemporaryFolder::read(first.url()), content);

    DataDirectoryLock second(folder.path());
    EXPECT_FALSE(second.acquire());
    EXPECT_TRUE(DataDirectoryLock::isHeldElsewhere(folder.path()));
    {
        LockHolder other(folder.path());
        EXPECT_EQ(other.answer(), "held");
    }
    first.release();
    EXPECT_FALSE(DataDirectoryLock::isHeldElsewhere(folder.path()));
    EXPECT_TRUE(second.acquire());
}

TEST(DataDirectoryLock, TheProbeCreatesNothingAndAcquireMakesTheFolder)
{
    TemporaryFolder folder;
    EXPECT_FALSE(DataDirectoryLock::isHeldElsewhere(folder.path()));
    EXPECT_FALSE(DataDirectoryLock::isHeldElsewhere(folder / "missing"));
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));

    const std::filesystem::path nested = folder / "a" / "b";
    {
        DataDirectoryLock lock(nested);
        EXPECT_TRUE(lock.acquire());
        EXPECT_EQ(std::filesystem::status(nested).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_all);
    } // destroyed: released
    EXPECT_EQ(TemporaryFolder::read(nested / ".velmora.lock"), "");
    EXPECT_FALSE(DataDirectoryLock::isHeldElsewhere(nested));
}

TEST(SessionStoreLock, ClaimingTwiceKeepsTheLockAndReopenedStoresShareIt)
{
    StoreFixture fixture;
    SessionStore& store = *fixture.store;
    ASSERT_TRUE(store.claimWriterLock());
    const DataDirectoryLock* lock = store.writerLock().get();
    ASSERT_TRUE(lock && lock->isHeld());
    EXPECT_TRUE(store.claimWriterLock());
    EXPECT_EQ(store.writerLock().get(), lock);

    auto reopened = store.reopened();
    EXPECT_EQ(reopened->writerLock().get(), lock);
    EXPECT_FALSE(reopened->isReadOnly());
    EXPECT_TRUE(reopened->claimWriterLock()); // shares, does not take again
    EXPECT_EQ(reopened->writerLock().get(), lock);

    // The lock lives until the last store that shares it is gone.
    fixture.store.reset();
    EXPECT_TRUE(DataDirectoryLock::isHeldElsewhere(fixture.folder.path()));
    reopened.reset();
    EXPECT_FALSE(DataDirectoryLock::isHeldElsewhere(fixture.folder.path()));
}

// A lock file this user cannot open used to make the whole session read-only ("another Sorelle is
// using this record") while nobody held the lock, and every change was lost at quit. The store now
// writes without the lock, as the only writer; only a lock another process really holds blocks it.
TEST(SessionStoreLock, AnUnopenableLockFileLeavesTheStoreWritingUnlocked)
{
    // A folder where the lock file should be: it cannot be opened for writing (also as root).
    StoreFixture fixture;
    std::filesystem::create_directory(fixture.folder / ".velmora.lock");
    kit::LogCapture log;
    SessionStore& store = *fixture.store;
    EXPECT_TRUE(store.claimWriterLock());
    EXPECT_FALSE(store.isReadOnly());
    EXPECT_EQ(store.writerLock(), nullptr);
    EXPECT_EQ(log.matching("lock file unavailable; continuing unlocked").size(), 1u);
    EXPECT_FALSE(DataDirectoryLock::isHeldElsewhere(fixture.folder.path()));
    EXPECT_FALSE(store.reopened()->isReadOnly());
    store.save(store_test::documentWithHistory());
    EXPECT_TRUE(std::filesystem::exists(fixture.folder / "session.json"));
    EXPECT_TRUE(std::filesystem::is_directory(fixture.folder / ".velmora.lock"));

    // A second writer on the same files is still caught by the byte comparison, not overwritten.
    auto other = fixture.makeStore();
    EXPECT_TRUE(other->claimWriterLock());
    other->load();
    SessionSnapshot mine = store_test::documentWithHistory();
    mine.intention = "mine";
    store.save(mine);
    SessionSnapshot theirs = store_test::documentWithHistory();
    theirs.intention = "theirs";
    EXPECT_THROW(other->save(theirs), tessavin::SessionStoreError);
    ASSERT_TRUE(other->conflictCopyURL());

    // A lock file that is a symbolic link is not followed (truncating its target would destroy a file).
    StoreFixture linked;
    TemporaryFolder::write(linked.folder / "precious.txt", "keep me");
    std::filesystem::create_symlink(linked.folder / "precious.txt", linked.folder / ".velmora.lock");
    EXPECT_TRUE(linked.store->claimWriterLock());
    EXPECT_FALSE(linked.store->isReadOnly());
    EXPECT_EQ(TemporaryFolder::read(linked.folder / "precious.txt"), "keep me");

    // A lock another process really holds still makes the store read-only.
    StoreFixture held;
    DataDirectoryLock holder(held.folder.path());
    ASSERT_TRUE(holder.acquire());
    EXPECT_FALSE(held.store->claimWriterLock());
    EXPECT_TRUE(held.store->isReadOnly());
    EXPECT_THROW(held.store->archive(store_test::documentWithHistory()), tessavin::SessionStoreError);
}

// A flock that failed for any reason but another holder (ENOLCK on a mount without a lock service,
// ENOMEM, an interruption that keeps coming) used to make the session read-only for good: "Another
// Sorelle is still using this record." with nobody else running. Only "would block" means a holder;
// any other failure leaves the store writing without the lock, as the only writer, and says so.
TEST(SessionStoreLock, AFlockThatFailsForAnyReasonButAHolderLeavesTheStoreWritingUnlocked)
{
    const auto failingWith = [](int error) {
        return [error](int, int) {
            errno = error;
            return -1;
        };
    };
    for (const int error : {ENOLCK, ENOMEM, EINTR}) {
        SCOPED_TRACE(error);
        StoreFixture fixture;
        DataDirectoryLock lock(fixture.folder.path(), nullptr, failingWith(error));
        try {
            lock.acquire();
            ADD_FAILURE() << "acquired";
        } catch (const kit::FileError& failure) {
            EXPECT_EQ(failure.code(), error);
        }
        EXPECT_FALSE(lock.isHeld());

        kit::LogCapture log;
        fixture.store->setLockCall(failingWith(error));
        EXPECT_TRUE(fixture.store->claimWriterLock());
        EXPECT_FALSE(fixture.store->isReadOnly());
        EXPECT_EQ(log.matching("continuing unlocked").size(), 1u);
        EXPECT_FALSE(fixture.store->reopened()->isReadOnly());
        fixture.store->save(store_test::documentWithHistory());
        EXPECT_TRUE(std::filesystem::exists(fixture.folder / "session.json"));
    }

    // One interruption is only tried again, and the lock is taken. The count outlives the store, whose
    // release calls the lock call once more.
    int calls = 0;
    StoreFixture interrupted;
    interrupted.store->setLockCall([&](int descriptor, int operation) {
        if (++calls == 1) {
            errno = EINTR;
            return -1;
        }
        return ::flock(descriptor, operation);
    });
    EXPECT_TRUE(interrupted.store->claimWriterLock());
    ASSERT_TRUE(interrupted.store->writerLock());
    EXPECT_TRUE(interrupted.store->writerLock()->isHeld());

    // "Would block" is another holder: read-only, as before.
    StoreFixture held;
    held.store->setLockCall(failingWith(EWOULDBLOCK));
    EXPECT_FALSE(held.store->claimWriterLock());
    EXPECT_TRUE(held.store->isReadOnly());
}

} // namespace
