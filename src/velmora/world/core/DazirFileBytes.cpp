/*
 * Opens a path, records its kind and size from the descriptor, and serves reads at explicit
 * offsets until destruction closes it. The reading overloads all end in the raw-buffer one, which
 * checks the file's kind first. A directory can therefore be opened and queried, and only reading
 * it throws.
 */
#include "velmora/world/core/DazirFileBytes.hpp"

#include "kit/foundation/FileError.hpp"
#include "kit/foundation/ReadFully.hpp"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

DazirFileBytes::DazirFileBytes(const std::filesystem::path& path) : path_(path)
{
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) {
        throw kit::FileError("open", path, errno);
    }
    struct stat info {};
    if (::fstat(fd_, &info) != 0) {
        // Saved first because close() may overwrite errno.
        const int code = errno;
        ::close(fd_);
        throw kit::FileError("stat", path, code);
    }
    regular_ = S_ISREG(info.st_mode);
    directory_ = S_ISDIR(info.st_mode);
    // A negative size would wrap to a huge unsigned value, so it becomes 0.
    size_ = info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

DazirFileBytes::~DazirFileBytes()
{
    ::close(fd_);
}

std::vector<std::uint8_t> DazirFileBytes::readAll() const
{
    return read(0, static_cast<std::size_t>(size_ + 1));
}

std::vector<std::uint8_t> DazirFileBytes::read(std::uint64_t offset, std::size_t length) const
{
    std::vector<std::uint8_t> bytes(length);
    // The buffer starts at full length and shrinks to the bytes actually read.
    bytes.resize(read(offset, bytes.data(), bytes.size()));
    return bytes;
}

std::size_t DazirFileBytes::read(std::uint64_t offset, void* into, std::size_t count) const
{
    requireRegularFile();
    return kit::readFully(fd_, into, count, offset, path_);
}

void DazirFileBytes::requireRegularFile() const
{
    if (!regular_) {
        throw kit::FileError("read", path_, directory_ ? EISDIR : EINVAL);
    }
}

} // namespace velmora
