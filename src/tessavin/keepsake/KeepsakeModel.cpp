/*
 * Checks model bytes and file names without allocating or throwing. The two byte checks build on
 * each other: the chunk walk starts only after the header check has shown that the fixed header
 * fields can be read.
 */
#include "tessavin/keepsake/KeepsakeModel.hpp"

#include <cstdint>

namespace tessavin {

namespace {

constexpr std::size_t headerBytes = 12;
constexpr std::size_t chunkHeaderBytes = 8;
constexpr std::uint32_t jsonChunk = 0x4E4F534A;   // "JSON"
constexpr std::uint32_t binaryChunk = 0x004E4942; // "BIN\0"

// Has no bounds check of its own: the caller must know that offset + 4 lies within data. The bytes
// 02 00 00 00 give 2.
std::uint32_t littleEndian32(std::string_view data, std::size_t offset)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(data[offset + i])) << (8 * i);
    }
    return value;
}

} // namespace

bool KeepsakeModel::isValidGLB(std::string_view data)
{
    // 20 is the 12-byte header plus one 8-byte chunk header, which also keeps the reads at offsets
    // 4 and 8 in range.
    if (data.size() < 20 || data.size() > maximumBytes) {
        return false;
    }
    if (data.substr(0, 4) != "glTF" || littleEndian32(data, 4) != 2) {
        return false;
    }
    return littleEndian32(data, 8) <= data.size();
}

bool KeepsakeModel::hasSoundChunks(std::string_view data)
{
    if (!isValidGLB(data) || littleEndian32(data, 8) != data.size()) {
        return false;
    }
    std::size_t offset = headerBytes;
    int chunkCount = 0;
    while (offset < data.size()) {
        if (data.size() - offset < chunkHeaderBytes) {
            return false;
        }
        const std::uint32_t length = littleEndian32(data, offset);
        const std::uint32_t type = littleEndian32(data, offset + 4);
        offset += chunkHeaderBytes;
        const bool expectedType =
            chunkCount == 0 ? type == jsonChunk : (chunkCount == 1 && type == binaryChunk);
        // The length is compared with what remains, not added to offset first, so a huge declared
        // length cannot wrap around and pass.
        if (!expectedType || length % 4 != 0 || length > data.size() - offset) {
            return false;
        }
        offset += length;
        ++chunkCount;
    }
    return chunkCount >= 1;
}

bool KeepsakeModel::isPlainFileName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

} // namespace tessavin
