/*
 * Converts bytes to base64 and back in groups of three bytes and four characters, each group
 * passing through one 24-bit number. Decoding looks characters up in a table built from the
 * encoding alphabet at compile time, so the two directions cannot disagree. Empty input gives
 * empty output both ways.
 */
#include "kit/foundation/Base64.hpp"

#include <array>

namespace kit {

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int, 256> makeReverse()
{
    std::array<int, 256> table{};
    for (auto& entry : table) {
        // Marks characters outside the alphabet, "=" among them; 0 would not do, as it is the
        // value of 'A'.
        entry = -1;
    }
    for (int i = 0; i < 64; ++i) {
        table[static_cast<unsigned char>(alphabet[i])] = i;
    }
    return table;
}

constexpr std::array<int, 256> reverse = makeReverse();

} // namespace

std::string base64Encode(std::string_view bytes)
{
    std::string out;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        unsigned n = static_cast<unsigned char>(bytes[i]) << 16 |
                     static_cast<unsigned char>(bytes[i + 1]) << 8 | static_cast<unsigned char>(bytes[i + 2]);
        out += alphabet[n >> 18 & 63];
        out += alphabet[n >> 12 & 63];
        out += alphabet[n >> 6 & 63];
        out += alphabet[n & 63];
    }
    std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        // A lone byte fills two characters: "A" is 0x41, so n is 0x410000 and the result "QQ==".
        unsigned n = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2) {
            n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        }
        out += alphabet[n >> 18 & 63];
        out += alphabet[n >> 12 & 63];
        out += rest == 2 ? alphabet[n >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::string> base64Decode(std::string_view text)
{
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        int padding = 0;
        // Padding is recognised only at the end of the last group; elsewhere "=" fails the table
        // lookup.
        if (last && text[i + 3] == '=') {
            padding = text[i + 2] == '=' ? 2 : 1;
        }
        unsigned n = 0;
        for (int k = 0; k < 4; ++k) {
            int value = 0;
            if (k >= 4 - padding) {
                value = 0;
            } else {
                value = reverse[static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)])];
                if (value < 0) {
                    return std::nullopt; // also a "=" that is not final padding
                }
            }
            n = n << 6 | static_cast<unsigned>(value);
        }
        // "QQ==" gives 0x410000 and passes; "QR==" gives 0x411000, whose low 16 bits are not zero,
        // and is refused.
        if ((padding == 1 && (n & 0xFF) != 0) || (padding == 2 && (n & 0xFFFF) != 0)) {
            return std::nullopt; // non-canonical: unused bits set
        }
        out += static_cast<char>(n >> 16 & 0xFF);
        if (padding < 2) {
            out += static_cast<char>(n >> 8 & 0xFF);
        }
        if (padding < 1) {
            out += static_cast<char>(n & 0xFF);
        }
    }
    return out;
}

} // namespace kit
