#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace velmora {

// One resource file read whole into memory. Files are never mapped: a mapped file truncated by another
// program while we read it would kill the process. The file is opened once, non-blocking (a pipe at the path
// cannot hang us), and its kind and size are taken from the open descriptor, so the file checked is the file
// read.
class DazirFileBytes {
  public:
    // Opens the path; throws kit::FileError when it cannot be opened or examined.
    explicit DazirFileBytes(const std::filesystem::path& path);
    ~DazirFileBytes();
    DazirFileBytes(const DazirFileBytes&) = delete;
    DazirFileBytes& operator=(const DazirFileBytes&) = delete;

    bool isRegularFile() const { return regular_; }
    bool isDirectory() const { return directory_; }
    // The size the descriptor reported when the file was opened.
    std::uint64_t size() const { return size_; }

    // Reads the file to its end, but never more than size() + 1 bytes: a file that grew meanwhile shows as
    // one byte too long, one that shrank as too short, and the format's own length check refuses both. Throws
    // kit::FileError on a read error.
    std::vector<std::uint8_t> readAll() const;
    // Reads `length` bytes from `offset`, fewer when the file ends sooner (a file that shrank meanwhile
    // gives a short block, never a fault). Throws kit::FileError on a read error or when the path is not a
    // regular file.
    std::vector<std::uint8_t> read(std::uint64_t offset, std::size_t length) const;
    // Reads up to `count` bytes from `offset` into `into`, as read() does; returns how many it read.
    std::size_t read(std::uint64_t offset, void* into, std::size_t count) const;
    // Throws the kit::FileError a read gives when the path is not a regular file (a directory, a pipe).
    void requireRegularFile() const;

  private:
    std::filesystem::path path_;
    int fd_ = -1;
    bool regular_ = false;
    bool directory_ = false;
    std::uint64_t size_ = 0;
};

} // namespace velmora
