/*
 * Builds, reads, writes and hashes 128-bit identifiers held as 16 bytes, most significant first.
 * Random words pass through one function that stamps the version and variant bits, whereas parsed
 * text keeps its bits as given.
 */
#include "kit/foundation/Uuid.hpp"

namespace kit {

UUID UUID::random()
{
    // With one device per thread, concurrent callers share no generator state and need no lock.
    thread_local std::random_device device;
    auto word = [] {
        return (static_cast<std::uint64_t>(device()) << 32) ^ static_cast<std::uint64_t>(device());
    };
    const std::uint64_t high = word();
    const std::uint64_t low = word();
    return fromRandomWords(high, low);
}

UUID UUID::fromRandomWords(std::uint64_t high, std::uint64_t low)
{
    Bytes bytes{};
    for (std::size_t i = 0; i < 8; ++i) {
        // The shift runs from 56 down to 0, so byte 0 takes the top of high and byte 8 the top of
        // low, whatever the machine's byte order.
        bytes[i] = static_cast<std::uint8_t>(high >> (56 - 8 * i));
        bytes[8 + i] = static_cast<std::uint8_t>(low >> (56 - 8 * i));
    }
    // Only the marked bits change: 0xFF becomes 0x4F here and 0xBF in byte 8, which leaves 122
    // random bits.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    return UUID(bytes);
}

namespace {
int hexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

bool isHyphenPosition(std::size_t i)
{
    return i == 8 || i == 13 || i == 18 || i == 23;
}
} // namespace

std::optional<UUID> UUID::parse(std::string_view text)
{
    if (text.size() != 36) {
        return std::nullopt;
    }
    Bytes bytes{};
    std::size_t byte = 0;
    // Digit pairs start at 0, 2, 4, 6, then 9, 11, and so on up to 34, so a pair never straddles a
    // hyphen and i + 1 stays within the 36 characters. The 32 digits fill exactly 16 bytes.
    for (std::size_t i = 0; i < text.size();) {
        if (isHyphenPosition(i)) {
            if (text[i] != '-') {
                return std::nullopt;
            }
            ++i;
            continue;
        }
        const int high = hexValue(text[i]);
        const int low = hexValue(text[i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        bytes[byte++] = static_cast<std::uint8_t>(high << 4 | low);
        i += 2;
    }
    return UUID(bytes);
}

std::string UUID::uuidString() const
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < bytes_.size(); ++i) {
        // Hyphens before these bytes land at text positions 8, 13, 18 and 23, where parse expects
        // them.
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            text.push_back('-');
        }
        text.push_back(digits[bytes_[i] >> 4]);
        text.push_back(digits[bytes_[i] & 0x0F]);
    }
    return text;
}

} // namespace kit

std::size_t std::hash<kit::UUID>::operator()(const kit::UUID& id) const noexcept
{
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        high = high << 8 | id.bytes()[i];
        low = low << 8 | id.bytes()[8 + i];
    }
    // Both halves matter; the multiplier spreads the high half before mixing.
    return static_cast<std::size_t>(low ^ (high * 0x9E3779B97F4A7C15ULL));
}
