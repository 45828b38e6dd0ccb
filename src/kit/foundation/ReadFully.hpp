#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace kit {

/// Reads `count` bytes from an open descriptor into `into`: at `offset` when one is given (the descriptor's
/// own position stays), else from where the descriptor stands. An interrupted call is made again and a large
/// count is read in pieces of at most 1 GiB. Returns how many bytes it read; fewer than asked means the file
/// ended. A failed read is thrown as a FileError naming `path`.
std::size_t readFully(int descriptor, void* into, std::size_t count, std::optional<std::uint64_t> offset,
                      const std::filesystem::path& path);

} // namespace kit
