#pragma once

#include "kit/foundation/FileSystem.hpp"
#include "tessavin/collection/CollectionKeepsake.hpp"

#include <filesystem>
#include <string_view>
#include <vector>

/// Reads the keepsake store's index ("keepsakes/index.json"), read-only, into the collection's own
/// keepsake values. What it cannot use it skips; it never writes, repairs or moves the file.
namespace tessavin::CollectionKeepsakeIndex {

std::filesystem::path directory(const std::filesystem::path& dataDirectory);
std::filesystem::path url(const std::filesystem::path& dataDirectory);
/// The keepsakes in file order; empty when the file is missing, unreadable or not an index of version 1.
std::vector<CollectionKeepsake> read(const std::filesystem::path& dataDirectory,
                                     const kit::FileSystem& fileSystem);
/// The same from the file's bytes. Never throws.
std::vector<CollectionKeepsake> decode(std::string_view bytes);

} // namespace tessavin::CollectionKeepsakeIndex
