#pragma once

#include "kit/foundation/FileSystem.hpp"

#include <filesystem>
#include <string>

namespace kit {

/// Reads a whole file, trying again a few times when the read fails in a way that may pass (EIO,
/// EINTR, EAGAIN), so one bad moment of the disk is not taken for an unreadable file. Any other failure,
/// or the last of the tries, is thrown as the file system reported it (FileError).
std::string readSteadily(const FileSystem& fileSystem, const std::filesystem::path& path);

} // namespace kit
