/*
 * Carries out file operations through direct POSIX calls; the operations that throw report a
 * FileError with the operation, the path and errno. Whole-file writes run in two steps:
 * writeTemporary() fills and syncs a hidden file beside the target, then publish() renames it into
 * place and syncs the folder, so a reader finds either the old content or the complete new one.
 * copy() is a read followed by such a write, while move() and moveNew() rename directly. The only
 * changing state that calls share is the counter behind temporary names.
 */
#include "kit/foundation/LocalFileSystem.hpp"

#include "kit/foundation/FileError.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kit {

namespace fs = std::filesystem;

namespace {

constexpr mode_t folderMode = 0700;
constexpr mode_t fileMode = 0600;

// Closes a descriptor when it goes out of scope.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    // Two owners would close the same number twice, and the second close could hit a descriptor
    // opened meanwhile.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { close(); }
    int get() const { return fd_; }
    // Closes now and reports the error close() gave (a delayed write error shows up here).
    int close()
    {
        if (fd_ < 0) {
            return 0;
        }
        int result = ::close(fd_);
        // Forgotten even when close() failed, because Linux releases the number anyway and the
        // destructor must not close it again.
        fd_ = -1;
        return result == 0 ? 0 : errno;
    }

  private:
    int fd_;
};

fs::path folderOf(const fs::path& path)
{
    fs::path parent = path.parent_path();
    // A bare name such as "a.txt" has an empty parent, which open() would reject; "/x/a.txt" gives
    // "/x".
    return parent.empty() ? fs::path(".") : parent;
}

// A rename survives a crash only once the folder holding the entry is synced. Callers come here
// after the rename, so an exception from here means the new name is already in place.
void fsyncFolder(const fs::path& folder)
{
    Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0) {
        throw FileError("open folder", folder, errno);
    }
    if (::fsync(fd.get()) != 0 && errno != EINVAL) { // some file systems cannot sync a folder
        throw FileError("fsync folder", folder, errno);
    }
}

std::atomic<unsigned> temporaryCounter{0};

} // namespace

std::shared_ptr<LocalFileSystem> LocalFileSystem::shared()
{
    static const std::shared_ptr<LocalFileSystem> instance = std::make_shared<LocalFileSystem>();
    return instance;
}

bool LocalFileSystem::exists(const fs::path& path) const
{
    // lstat() does not follow links, so a dangling link exists. Any failure, a denied lookup
    // included, reads as absent.
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

bool LocalFileSystem::isDirectory(const fs::path& path) const
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::vector<std::string> LocalFileSystem::list(const fs::path& folder) const
{
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        throw FileError("list", folder, errno);
    }
    std::vector<std::string> names;
    // readdir() returns null both at the end and on an error; only errno tells them apart, so it
    // is cleared before each call.
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(std::move(name));
        }
        errno = 0;
    }
    int error = errno;
    ::closedir(dir);
    if (error != 0) {
        throw FileError("list", folder, error);
    }
    // The system returns entries in no set order; sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

void LocalFileSystem::createDirectories(const fs::path& folder)
{
    if (folder.empty() || isDirectory(folder)) {
        return;
    }
    fs::path parent = folder.parent_path();
    // The parent of "/" is "/" itself, so without the second test the recursion would not end. For
    // "a/b/" it creates "a/b" first, and mkdir() then answers EEXIST, which is accepted below.
    if (!parent.empty() && parent != folder) {
        createDirectories(parent);
    }
    if (::mkdir(folder.c_str(), folderMode) != 0) {
        int error = errno;
        if (error == EEXIST && isDirectory(folder)) { // made by someone else meanwhile
            return;
        }
        throw FileError("create folder", folder, error);
    }
}

std::string LocalFileSystem::read(const fs::path& path) const
{
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        throw FileError("open", path, errno);
    }
    std::string bytes;
    char buffer[65536];
    for (;;) {
        ssize_t count = ::read(fd.get(), buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw FileError("read", path, errno);
        }
        if (count == 0) {
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
    return bytes;
}

fs::path LocalFileSystem::writeTemporary(const fs::path& target, std::string_view bytes)
{
    const fs::path folder = folderOf(target);
    fs::path temporary;
    int raw = -1;
    // O_EXCL refuses a name already taken, perhaps left by an earlier process with the same id,
    // and the next round takes the next counter value. For "a.txt", process 42 and counter 7 the
    // name is ".a.txt.tmp-42-7".
    for (int attempt = 0; raw < 0; ++attempt) {
        temporary = folder / ("." + target.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
                              std::to_string(temporaryCounter.fetch_add(1)));
        raw = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, fileMode);
        if (raw < 0 && (errno != EEXIST || attempt > 100)) {
            throw FileError("create temporary", temporary, errno);
        }
    }
    Descriptor fd(raw);
    // Always throws. The error arrives by value because close() and unlink() may overwrite errno.
    auto fail = [&](const char* operation, int error) {
        fd.close();
        ::unlink(temporary.c_str());
        throw FileError(operation, temporary, error);
    };
    if (::fchmod(fd.get(), fileMode) != 0) { // the umask must not widen or narrow it
        fail("chmod", errno);
    }
    std::size_t written = 0;
    // write() may take fewer bytes than asked: if 4 of 10 go out, the next call starts at offset 4
    // with 6 left. Empty input skips the loop and leaves an empty file.
    while (written < bytes.size()) {
        ssize_t count = ::write(fd.get(), bytes.data() + written, bytes.size() - written);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail("write", errno);
        }
        written += static_cast<std::size_t>(count);
    }
    // The data must reach the disk before publish() renames the file, or a crash could leave the
    // target name on incomplete content.
    if (::fsync(fd.get()) != 0) {
        fail("fsync", errno);
    }
    if (int error = fd.close(); error != 0) {
        fail("close", error);
    }
    return temporary;
}

void LocalFileSystem::publish(const fs::path& temporary, const fs::path& target, bool replace)
{
    int result = 0;
    if (replace) {
        // Source and target share a folder, so the rename stays within one file system and
        // replaces the target in one step.
        result = ::rename(temporary.c_str(), target.c_str());
    } else {
        result = ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
        if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // The file system cannot rename without replacing: a hard link fails the same way on EEXIST.
            result = ::link(temporary.c_str(), target.c_str());
            if (result == 0) {
                ::unlink(temporary.c_str());
            }
        }
    }
    if (result != 0) {
        // Saved before unlink() can overwrite it.
        int error = errno;
        ::unlink(temporary.c_str());
        throw FileError(replace ? "rename" : "rename without replacing", target, error);
    }
    fsyncFolder(folderOf(target));
}

void LocalFileSystem::writeAtomically(const fs::path& path, std::string_view bytes)
{
    publish(writeTemporary(path, bytes), path, true);
}

void LocalFileSystem::writeNew(const fs::path& path, std::string_view bytes)
{
    if (exists(path)) { // fail early; publish() still refuses atomically if one appears meanwhile
        throw FileError("write new", path, EEXIST);
    }
    publish(writeTemporary(path, bytes), path, false);
}

void LocalFileSystem::copy(const fs::path& from, const fs::path& to)
{
    // Holds the whole content in memory. The copy gets mode 0600 whatever the source had, and an
    // existing target is replaced.
    writeAtomically(to, read(from));
}

void LocalFileSystem::move(const fs::path& from, const fs::path& to)
{
    // Replaces an existing target file. Between two file systems rename() fails with EXDEV, and
    // there is no fallback to copying.
    if (::rename(from.c_str(), to.c_str()) != 0) {
        throw FileError("rename", from, errno);
    }
    fsyncFolder(folderOf(to));
}

void LocalFileSystem::moveNew(const fs::path& from, const fs::path& to)
{
    int result = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // Both names exist until the unlink. Folders cannot be hard-linked, so moving one fails on
        // such a file system.
        result = ::link(from.c_str(), to.c_str());
        if (result == 0) {
            ::unlink(from.c_str());
        }
    }
    if (result != 0) {
        throw FileError("rename without replacing", to, errno);
    }
    fsyncFolder(folderOf(to));
}

void LocalFileSystem::remove(const fs::path& path)
{
    struct stat info {};
    // A link is examined itself, so a link to a folder is unlinked and the folder stays. A missing
    // path counts as removed.
    if (::lstat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) {
            return;
        }
        throw FileError("remove", path, errno);
    }
    // rmdir() takes only an empty folder; one with entries ends in the exception below.
    int result = S_ISDIR(info.st_mode) ? ::rmdir(path.c_str()) : ::unlink(path.c_str());
    if (result != 0 && errno != ENOENT) {
        throw FileError("remove", path, errno);
    }
}

std::optional<FileAttributes> LocalFileSystem::attributes(const fs::path& path) const
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        // ENOTDIR means a parent in the path is not a folder, so nothing can exist there.
        if (errno == ENOENT || errno == ENOTDIR) {
            return std::nullopt;
        }
        throw FileError("attributes", path, errno);
    }
    FileAttributes attributes;
    attributes.size = static_cast<std::uintmax_t>(info.st_size);
    attributes.modifiedSeconds = info.st_mtim.tv_sec;
    attributes.modifiedNanoseconds = info.st_mtim.tv_nsec;
    attributes.isRegularFile = S_ISREG(info.st_mode);
    attributes.isDirectory = S_ISDIR(info.st_mode);
    attributes.isSymbolicLink = S_ISLNK(info.st_mode);
    // Drops the file type bits and keeps the permissions with setuid, setgid and sticky: 0100644
    // becomes 0644.
    attributes.permissions = info.st_mode & 07777;
    attributes.device = info.st_dev;
    attributes.inode = info.st_ino;
    return attributes;
}

} // namespace kit
