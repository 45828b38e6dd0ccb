#pragma once

#include "kit/foundation/FileSystem.hpp"
#include "kit/foundation/Outcome.hpp"
#include "tessavin/collection/CollectionKeepsake.hpp"

#include <filesystem>
#include <string_view>
#include <vector>

/// Reads the keepsake store's index ("keepsakes/index.json"), read-only, into the collection's own
/// keepsake values. What it cannot use it skips; it never writes, repairs or moves the file.
namespace tessavin::CollectionKeepsakeIndex {

std::filesystem::path directory(const std::filesystem::path& dataDirectory);
std::filesystem::path url(const std::filesystem::path& dataDirectory);
/// The keepsakes in file order; none yet when there is no file. When the file cannot be read or is not an
/// index of version 1, the reason in place of keepsakes, and in the log.
kit::Outcome<std::vector<CollectionKeepsake>> read(const std::filesystem::path& dataDirectory,
                                                   const kit::FileSystem& fileSystem);
/// The same from the file's bytes, without a log line. Never throws.
kit::Outcome<std::vector<CollectionKeepsake>> decode(std::string_view bytes);

} // namespace tessavin::CollectionKeepsakeIndex
