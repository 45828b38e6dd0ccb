#pragma once

#include "kit/foundation/Date.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// What the file system says about one entry, read without following a symbolic link.
struct FileAttributes {
    std::uintmax_t size = 0;
    // Modification time, seconds since 1970-01-01T00:00:00Z, split so nothing is rounded away.
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    bool isRegularFile = false;
    bool isDirectory = false;
    bool isSymbolicLink = false;
    unsigned permissions = 0; // the mode's permission bits, e.g. 0600
    std::uintmax_t device = 0;
    std::uintmax_t inode = 0;

    // Seconds since 1970 as one number (sub-microsecond detail is lost).
    double modificationTime() const
    {
        return static_cast<double>(modifiedSeconds) + static_cast<double>(modifiedNanoseconds) * 1e-9;
    }
    Date modificationDate() const { return Date::fromUnixTime(modificationTime()); }
};

// The file operations the program needs, behind an interface so tests can inject faults.
// Every failure throws FileError with the path and the errno.
class FileSystem {
  public:
    virtual ~FileSystem() = default;

    // Something (of any kind, a dangling link too) is at the path.
    virtual bool exists(const std::filesystem::path& path) const = 0;
    // The path is a folder, following symbolic links.
    virtual bool isDirectory(const std::filesystem::path& path) const = 0;
    // Names of the entries in a folder, sorted by byte value, without "." and "..".
    virtual std::vector<std::string> list(const std::filesystem::path& folder) const = 0;
    // Creates the folder and any missing parents, each with mode 0700. An existing folder is fine.
    virtual void createDirectories(const std::filesystem::path& folder) = 0;
    // The whole content of a file.
    virtual std::string read(const std::filesystem::path& path) const = 0;
    // Replaces the file so that a reader sees either the old or the new bytes, also after a crash or a
    // power loss: temporary file in the same folder, write, fsync, rename, fsync of the folder.
    // The file ends with mode 0600. On failure the old file is untouched and the temporary is removed.
    virtual void writeAtomically(const std::filesystem::path& path, std::string_view bytes) = 0;
    // Like writeAtomically, but fails with EEXIST when anything already is at the path, so a copy that
    // must never be overwritten is not.
    virtual void writeNew(const std::filesystem::path& path, std::string_view bytes) = 0;
    // Copies the bytes of a file to another path, atomically, replacing what is there.
    virtual void copy(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    // Renames within one file system, replacing the target.
    virtual void move(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    // Renames within one file system; fails with EEXIST when anything is at the target.
    virtual void moveNew(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    // Removes a file, a symbolic link or an empty folder. Nothing at the path is no error.
    virtual void remove(const std::filesystem::path& path) = 0;
    // Attributes without following a symbolic link; nullopt when nothing is at the path.
    virtual std::optional<FileAttributes> attributes(const std::filesystem::path& path) const = 0;
};

} // namespace kit
