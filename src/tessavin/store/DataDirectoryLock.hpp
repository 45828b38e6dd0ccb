#pragma once

#include "kit/foundation/FileSystem.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

namespace tessavin {

/// The single-writer lock of a data folder: an advisory whole-file `flock` on the hidden file
/// ".velmora.lock". The lock belongs to the open file description, so a second lock object, in this
/// process or another, fails to take it while the first holds it, and the system drops it when the
/// holding process ends for any reason. While held, the file holds the holder's process id and a line
/// feed; it is emptied on release, and at a clean end of the process for a lock still held then, and
/// never deleted. Not synchronised: one owner uses it.
class DataDirectoryLock {
  public:
    static constexpr std::string_view fileName = ".velmora.lock";

    /// The call that takes or drops the lock on an open file, `flock`'s contract: 0, or -1 with errno.
    using LockCall = std::function<int(int descriptor, int operation)>;

    /// Opens nothing. The file system creates the folder when the lock is acquired; the lock call
    /// defaults to the system's `flock`.
    explicit DataDirectoryLock(const std::filesystem::path& directory,
                               std::shared_ptr<kit::FileSystem> fileSystem = nullptr, LockCall lockCall = {});
    DataDirectoryLock(const DataDirectoryLock&) = delete;
    DataDirectoryLock& operator=(const DataDirectoryLock&) = delete;
    /// Releases a held lock.
    ~DataDirectoryLock();

    /// True when this object now holds the lock, false when another holder has it (the lock call says
    /// EWOULDBLOCK, and only then). Throws kit::FileError when the folder cannot be made, the lock file
    /// cannot be opened, or the lock fails for any other reason: no lock service on the mount (ENOLCK),
    /// no memory for it, interrupted again and again (the errno of the failing call, with the lock
    /// file's path). Nobody else holds the lock in those cases.
    bool acquire();
    /// Empties the file, unlocks and closes it; nothing happens when the lock is not held.
    void release();

    bool isHeld() const { return descriptor_ >= 0; }
    int descriptor() const { return descriptor_; }
    const std::filesystem::path& url() const { return url_; }

    /// Whether someone holds the lock of the folder. Never creates anything and never throws: a
    /// missing or unopenable file and any failure but "would block" mean no one holds it.
    static bool isHeldElsewhere(const std::filesystem::path& directory);

  private:
    std::filesystem::path url_;
    std::shared_ptr<kit::FileSystem> fileSystem_;
    LockCall lockCall_;
    int descriptor_ = -1;
};

} // namespace tessavin
