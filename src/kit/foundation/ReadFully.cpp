/*
 * Makes one full read out of the short counts that read and pread may return, looping until the
 * count is met, the file ends or an error other than an interruption is thrown.
 */
#include "kit/foundation/ReadFully.hpp"

#include "kit/foundation/FileError.hpp"

#include <algorithm>
#include <cerrno>
#include <sys/types.h>
#include <unistd.h>

namespace kit {

std::size_t readFully(int descriptor, void* into, std::size_t count, std::optional<std::uint64_t> offset,
                      const std::filesystem::path& path)
{
    auto* out = static_cast<char*>(into);
    std::size_t done = 0;
    while (done < count) {
        // A count of 2.5 GiB is asked for in pieces of 1, 1 and 0.5 GiB.
        const std::size_t chunk = std::min<std::size_t>(count - done, std::size_t(1) << 30);
        const ::ssize_t n = offset
                                ? ::pread(descriptor, out + done, chunk, static_cast<off_t>(*offset + done))
                                : ::read(descriptor, out + done, chunk);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw FileError("read", path, errno);
        }
        if (n == 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return done;
}

} // namespace kit
