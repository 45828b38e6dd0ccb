/*
 * Builds the whole file in memory and then writes it in one go. encode puts a filter byte before
 * each pixel row, wraps the rows in a zlib stream of stored blocks closed by an Adler-32 sum, and
 * frames header, data and end as chunks; chunk adds each length and CRC through put32 and crc32.
 */
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// A minimal PNG writer for pictures the tests leave for a person to look at and for image fixtures: 8-bit RGB
// or RGBA, stored (uncompressed) deflate blocks.
namespace png {

inline std::uint32_t crc32(const std::string& bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : bytes) {
        crc ^= c;
        for (int k = 0; k < 8; ++k) {
            // The subtraction gives a mask of all ones when the low bit is set and zero otherwise,
            // so the polynomial is applied without a branch.
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return crc ^ 0xFFFFFFFFu;
}

inline void put32(std::string& out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>((v >> shift) & 0xFF));
    }
}

inline void chunk(std::string& out, const char* type, const std::string& data)
{
    // The length counts the data alone, while the CRC also covers the four type bytes.
    put32(out, static_cast<std::uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    out += body;
    put32(out, crc32(body));
}

// The PNG bytes of 8-bit pixels with `channels` 3 (RGB) or 4 (RGBA), rows top to bottom.
inline std::string encode(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& pixels,
                          std::uint32_t channels)
{
    std::string raw;
    for (std::uint32_t y = 0; y < height; ++y) {
        // Filter type 0: the row's bytes follow unchanged.
        raw.push_back('\0');
        raw.append(reinterpret_cast<const char*>(pixels.data()) + std::size_t{y} * width * channels,
                   std::size_t{width} * channels);
    }
    std::string zlib = "\x78\x01";
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    // A stored block's length has 16 bits, so 70000 bytes become blocks of 65535 and 4465, the
    // last with its final bit set.
    for (std::size_t at = 0; at < raw.size(); at += 65535) {
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
        zlib.push_back(at + n == raw.size() ? '\1' : '\0');
        // The length and its complement go low byte first: 14 gives 0E 00 F1 FF.
        zlib.push_back(static_cast<char>(n & 0xFF));
        zlib.push_back(static_cast<char>(n >> 8));
        zlib.push_back(static_cast<char>(~n & 0xFF));
        zlib.push_back(static_cast<char>((~n >> 8) & 0xFF));
        zlib.append(raw, at, n);
    }
    put32(zlib, (b << 16) | a);
    std::string out = "\x89PNG\r\n\x1a\n";
    std::string header;
    put32(header, width);
    put32(header, height);
    // The explicit 5 keeps the zero bytes, which would end a plain literal.
    header += channels == 4 ? std::string("\x08\x06\x00\x00\x00", 5) : std::string("\x08\x02\x00\x00\x00", 5);
    chunk(out, "IHDR", header);
    chunk(out, "IDAT", zlib);
    chunk(out, "IEND", "");
    return out;
}

// `rgb` holds width × height × 3 bytes, rows top to bottom.
inline bool write(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height,
                  const std::vector<std::uint8_t>& rgb)
{
    const std::string out = encode(width, height, rgb, 3);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    return static_cast<bool>(file);
}

} // namespace png
