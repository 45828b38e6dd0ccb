#include "tessavin/store/DataDirectoryLock.hpp"

#include "kit/foundation/FileError.hpp"
#include "kit/foundation/LocalFileSystem.hpp"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessavin {

namespace {

// The lock files this process holds. The program keeps its record store, and so its lock, until the
// process ends; a clean end (returning from main, exit(), quick_exit()) empties their files here, so that
// only a process that ended abruptly leaves its id behind. Never destroyed: the exit handler runs after
// static objects may be gone.
struct HeldLockFiles {
    std::mutex mutex;
    std::set<int> descriptors;
    pid_t owner = ::getpid(); // a forked child that exits must not empty its parent's files
};

void emptyHeldLockFiles();

HeldLockFiles& heldLockFiles()
{
    static HeldLockFiles* const files = [] {
        auto* made = new HeldLockFiles;
        std::atexit(emptyHeldLockFiles);
        // A process that ends at once (leaving GPU work to the driver's threads) still ends cleanly.
        std::at_quick_exit(emptyHeldLockFiles);
        return made;
    }();
    return *files;
}

void emptyHeldLockFiles()
{
    HeldLockFiles& files = heldLockFiles();
    std::lock_guard lock(files.mutex);
    if (files.owner != ::getpid()) {
        return;
    }
    for (const int descriptor : files.descriptors) {
        [[maybe_unused]] const int truncated = ::ftruncate(descriptor, 0);
    }
}

} // namespace

DataDirectoryLock::DataDirectoryLock(const std::filesystem::path& directory,
                                     std::shared_ptr<kit::FileSystem> fileSystem, LockCall lockCall)
    : url_(directory / std::string(fileName)),
      fileSystem_(fileSystem ? std::move(fileSystem) : kit::LocalFileSystem::shared()),
      lockCall_(lockCall ? std::move(lockCall) : LockCall([](int descriptor, int operation) {
          return ::flock(descriptor, operation);
      }))
{
}

DataDirectoryLock::~DataDirectoryLock()
{
    release();
}

bool DataDirectoryLock::acquire()
{
    if (isHeld()) {
        return true;
    }
    if (!fileSystem_->isDirectory(url_.parent_path())) {
        fileSystem_->createDirectories(url_.parent_path());
    }
    int descriptor = -1;
    do {
        descriptor = ::open(url_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
        throw kit::FileError("open lock file", url_, errno);
    }
    // A non-blocking flock is rarely interrupted; one that keeps being interrupted is a failure like
    // any other, not a holder.
    constexpr int attempts = 8;
    int locked = -1;
    int error = 0;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        locked = lockCall_(descriptor, LOCK_EX | LOCK_NB);
        error = locked == 0 ? 0 : errno;
        if (error != EINTR) {
            break;
        }
    }
    if (locked != 0) {
        ::close(descriptor);
        if (error == EWOULDBLOCK) {
            return false; // another open file description holds it: another instance
        }
        throw kit::FileError("lock", url_, error);
    }
    descriptor_ = descriptor;
    {
        HeldLockFiles& files = heldLockFiles();
        std::lock_guard lock(files.mutex);
        files.descriptors.insert(descriptor_);
    }
    // The holder's id is only a hint for a person looking at the folder; the lock is the flock.
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(descriptor_, 0) == 0) {
        [[maybe_unused]] const auto written = ::pwrite(descriptor_, pid.data(), pid.size(), 0);
    }
    return true;
}

void DataDirectoryLock::release()
{
    if (!isHeld()) {
        return;
    }
    {
        HeldLockFiles& files = heldLockFiles();
        std::lock_guard lock(files.mutex);
        files.descriptors.erase(descriptor_);
    }
    [[maybe_unused]] const int truncated = ::ftruncate(descriptor_, 0);
    lockCall_(descriptor_, LOCK_UN);
    ::close(descriptor_);
    descriptor_ = -1;
}

bool DataDirectoryLock::isHeldElsewhere(const std::filesystem::path& directory)
{
    const std::filesystem::path path = directory / std::string(fileName);
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        return false;
    }
    int descriptor = -1;
    do {
        descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
        return false;
    }
    bool held = false;
    int locked = -1;
    do {
        locked = ::flock(descriptor, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked == 0) {
        ::flock(descriptor, LOCK_UN);
    } else {
        held = errno == EWOULDBLOCK;
    }
    ::close(descriptor);
    return held;
}

} // namespace tessavin
