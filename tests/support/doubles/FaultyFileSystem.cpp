/*
 * Puts planned failures in front of real file operations. Operations pass through check(), which
 * throws if a matching fault is planned, and otherwise go on to LocalFileSystem. Atomic writes,
 * new files and copies share write(), which splits the work into temporary file, rename and folder
 * sync so that each step can fail by itself. The mutex guards the plans and is not held during the
 * file work.
 */
#include "support/doubles/FaultyFileSystem.hpp"

#include "kit/foundation/FileError.hpp"

#include <cerrno>
#include <unistd.h>

namespace kit {

namespace fs = std::filesystem;

namespace {

const char* nameOf(FaultyFileSystem::Operation operation)
{
    switch (operation) {
    case FaultyFileSystem::Operation::list:
        return "list";
    case FaultyFileSystem::Operation::createDirectories:
        return "create folder";
    case FaultyFileSystem::Operation::read:
        return "read";
    case FaultyFileSystem::Operation::writeTemporary:
        return "write";
    case FaultyFileSystem::Operation::publish:
    case FaultyFileSystem::Operation::move:
        return "rename";
    case FaultyFileSystem::Operation::syncFolder:
        return "sync folder";
    case FaultyFileSystem::Operation::remove:
        return "remove";
    case FaultyFileSystem::Operation::attributes:
        return "attributes";
    }
    return "operation";
}

} // namespace

void FaultyFileSystem::fail(Operation operation, int error, int times)
{
    std::lock_guard lock(mutex_);
    // One fault is kept per operation: a later fail() or failAt() for the same operation replaces
    // the earlier plan, its path included.
    faults_[operation] = Fault{error, times, std::nullopt};
}

void FaultyFileSystem::failAt(Operation operation, const fs::path& path, int error, int times)
{
    std::lock_guard lock(mutex_);
    faults_[operation] = Fault{error, times, path};
}

void FaultyFileSystem::failAfter(Operation trigger, Operation operation, int error, int times)
{
    std::lock_guard lock(mutex_);
    // Stays dormant here until check() throws a fault for the trigger, and only then moves into
    // faults_.
    followUps_[trigger] = {operation, Fault{error, times, std::nullopt}};
}

void FaultyFileSystem::crashBeforeRename()
{
    std::lock_guard lock(mutex_);
    crashPending_ = true;
}

void FaultyFileSystem::heal()
{
    std::lock_guard lock(mutex_);
    faults_.clear();
    followUps_.clear();
    crashPending_ = false;
}

// Counts down and throws a planned fault. With times = 2 the count goes 2, 1, 0: two matching
// calls throw and the third passes. A negative count is never lowered, so it keeps failing. A call
// on another path returns before the count is touched.
void FaultyFileSystem::check(Operation operation, const fs::path& path) const
{
    std::lock_guard lock(mutex_);
    auto found = faults_.find(operation);
    if (found == faults_.end() || found->second.remaining == 0 ||
        (found->second.at && *found->second.at != path)) {
        return;
    }
    if (found->second.remaining > 0) {
        --found->second.remaining;
    }
    if (auto followUp = followUps_.find(operation); followUp != followUps_.end()) {
        Fault next = followUp->second.second;
        // The follow-up was planned without a path; it is pinned to the one that has just failed,
        // so the same operation on other files still works.
        next.at = path;
        faults_[followUp->second.first] = next;
        followUps_.erase(followUp);
    }
    throw FileError(nameOf(operation), path, found->second.error);
}

void FaultyFileSystem::write(const fs::path& path, std::string_view bytes, bool replace)
{
    check(Operation::writeTemporary, path);
    fs::path temporary = writeTemporary(path, bytes);
    bool crash = false;
    {
        // Reading and clearing the flag under one lock lets a planned crash hit a single write.
        // The block ends the lock before check() below, which takes the same non-recursive mutex.
        // A write that already failed at its temporary file never gets here and leaves the crash
        // planned for the next one.
        std::lock_guard lock(mutex_);
        crash = crashPending_;
        crashPending_ = false;
    }
    if (crash) {
        // Thrown outside the try block, so the unlink below does not run and the temporary file
        // remains.
        throw SimulatedCrash(temporary);
    }
    try {
        check(Operation::publish, path);
    } catch (...) {
        // A failed rename leaves no temporary behind, as in the real publish step.
        ::unlink(temporary.c_str());
        throw;
    }
    publish(temporary, path, replace);
    check(Operation::syncFolder, path);
}

std::vector<std::string> FaultyFileSystem::list(const fs::path& folder) const
{
    check(Operation::list, folder);
    return LocalFileSystem::list(folder);
}

void FaultyFileSystem::createDirectories(const fs::path& folder)
{
    check(Operation::createDirectories, folder);
    LocalFileSystem::createDirectories(folder);
}

std::string FaultyFileSystem::read(const fs::path& path) const
{
    check(Operation::read, path);
    return LocalFileSystem::read(path);
}

void FaultyFileSystem::writeAtomically(const fs::path& path, std::string_view bytes)
{
    write(path, bytes, true);
}

void FaultyFileSystem::writeNew(const fs::path& path, std::string_view bytes)
{
    // Tested before write(), so a refused call creates no temporary file and uses up no planned
    // write fault.
    if (exists(path)) {
        throw FileError("write new", path, EEXIST);
    }
    write(path, bytes, false);
}

void FaultyFileSystem::copy(const fs::path& from, const fs::path& to)
{
    // Goes through this class's read(), so a read fault planned for the source stops the copy
    // before the target is touched.
    write(to, read(from), true);
}

void FaultyFileSystem::move(const fs::path& from, const fs::path& to)
{
    // A path given to failAt() is compared with the source for the move itself, but with the
    // destination for the folder sync after it.
    check(Operation::move, from);
    LocalFileSystem::move(from, to);
    check(Operation::syncFolder, to);
}

void FaultyFileSystem::moveNew(const fs::path& from, const fs::path& to)
{
    check(Operation::move, from);
    LocalFileSystem::moveNew(from, to);
    check(Operation::syncFolder, to);
}

void FaultyFileSystem::remove(const fs::path& path)
{
    check(Operation::remove, path);
    LocalFileSystem::remove(path);
}

std::optional<FileAttributes> FaultyFileSystem::attributes(const fs::path& path) const
{
    check(Operation::attributes, path);
    return LocalFileSystem::attributes(path);
}

} // namespace kit
