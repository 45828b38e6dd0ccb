#include "kit/foundation/FileError.hpp"

#include <cstring>

namespace kit {

namespace {

std::string describe(int code)
{
    char buffer[256];
    // The GNU strerror_r returns the text, which may or may not live in our buffer.
    return ::strerror_r(code, buffer, sizeof buffer);
}

} // namespace

FileError::FileError(std::string operation, std::filesystem::path path, int code)
    : std::runtime_error(operation + " " + path.string() + ": " + describe(code)),
      operation_(std::move(operation)), path_(std::move(path)), code_(code)
{
}

std::string FileError::reason() const
{
    return describe(code_);
}

} // namespace kit
