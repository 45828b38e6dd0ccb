#pragma once

#include <cstddef>
#include <string_view>

namespace tessavin {

/// The checks every keepsake model file passes before it is written or used.
namespace KeepsakeModel {

/// The largest model accepted anywhere (8 MiB).
inline constexpr std::size_t maximumBytes = 8'388'608;

/// A plausible glTF 2.0 binary of bounded size: the 12-byte header's magic, container version 2 and a
/// declared length within the bytes. Chunks are left to the reader that loads the model.
bool isValidGLB(std::string_view data);

/// Stricter: `isValidGLB`, the declared length equal to the byte count, and chunks that tile the rest of
/// the file exactly (a JSON chunk first, lengths multiples of 4, at most one binary chunk after it).
bool hasSoundChunks(std::string_view data);

/// A name that stays inside its folder: not empty, not "." or "..", without "/" or NUL.
bool isPlainFileName(std::string_view name);

} // namespace KeepsakeModel

} // namespace tessavin
