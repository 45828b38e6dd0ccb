/*
 * Opens a path once and serves its bytes from that one descriptor until destruction. The
 * constructor records file type and size; later reads use the type to refuse what is not a regular
 * file. Reads go through pread with explicit offsets, so they share no file position and can come
 * in any order.
 */
#include "velmora/world/DazirFileBytes.hpp"

#include "kit/foundation/FileError.hpp"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

DazirFileBytes::DazirFileBytes(const std::filesystem::path& path) : path_(path)
{
    // O_NONBLOCK keeps the open from waiting on a FIFO without a writer.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) {
        throw kit::FileError("open", path, errno);
    }
    struct stat info {};
    if (::fstat(fd_, &info) != 0) {
        // Saved first because close may overwrite errno; the destructor doesn't run when a
        // constructor throws.
        const int code = errno;
        ::close(fd_);
        throw kit::FileError("stat", path, code);
    }
    regular_ = S_ISREG(info.st_mode);
    directory_ = S_ISDIR(info.st_mode);
    size_ = info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

DazirFileBytes::~DazirFileBytes()
{
    ::close(fd_);
}

std::vector<std::uint8_t> DazirFileBytes::readAll() const
{
    // Size 10 requests 11 bytes, so growth since opening shows as an extra byte.
    return read(0, static_cast<std::size_t>(size_ + 1));
}

std::vector<std::uint8_t> DazirFileBytes::read(std::uint64_t offset, std::size_t length) const
{
    if (!regular_) {
        throw kit::FileError("read", path_, directory_ ? EISDIR : EINVAL);
    }
    std::vector<std::uint8_t> bytes(length);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::size_t chunk = std::min<std::size_t>(bytes.size() - done, std::size_t(1) << 30);
        const ::ssize_t n = ::pread(fd_, bytes.data() + done, chunk, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw kit::FileError("read", path_, errno);
        }
        // End of file: the result is shorter than requested, or empty.
        if (n == 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return bytes;
}

} // namespace velmora
