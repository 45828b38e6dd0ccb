#include "kit/foundation/SteadyRead.hpp"

#include "kit/foundation/FileError.hpp"

#include <cerrno>

namespace kit {

namespace {

// A failure that may pass when the read is tried again at once.
bool isPassingReadError(int code)
{
    return code == EIO || code == EINTR || code == EAGAIN;
}

} // namespace

std::string readSteadily(const FileSystem& fileSystem, const std::filesystem::path& path)
{
    constexpr int attempts = 4;
    for (int attempt = 1;; ++attempt) {
        try {
            return fileSystem.read(path);
        } catch (const FileError& error) {
            if (!isPassingReadError(error.code()) || attempt == attempts) {
                throw;
            }
        }
    }
}

} // namespace kit
