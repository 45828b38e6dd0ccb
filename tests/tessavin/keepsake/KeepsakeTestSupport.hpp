/*
 * Builds the fixed sample values that the keepsake tests share: ids, times, records and a minimal
 * model file, derived from small numbers so that expected values can be written out by hand.
 */
#pragma once

#include "tessavin/keepsake/KeepsakeRecord.hpp"

#include "kit/foundation/Date.hpp"
#include "kit/foundation/Uuid.hpp"

#include <cstdint>
#include <string>

namespace keepsake_testing {

// A small but complete glTF binary: header, a JSON chunk and nothing else.
inline std::string tinyGlb(std::size_t totalBytes = 28)
{
    std::string bytes = "glTF";
    auto put32 = [&bytes](std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
        }
    };
    put32(2);
    put32(static_cast<std::uint32_t>(totalBytes));
    // The chunk's length is what follows the 12-byte file header and the 8-byte chunk header: 28 -
    // 20 = 8. totalBytes has to be at least 22, or the braces written below fall outside the
    // string.
    put32(static_cast<std::uint32_t>(totalBytes - 20));
    bytes += "JSON";
    bytes.resize(totalBytes, ' ');
    bytes[20] = '{';
    bytes[21] = '}';
    return bytes;
}

inline kit::UUID uuid(int n)
{
    return kit::UUID::fromRandomWords(0x1234567800000000ULL + static_cast<std::uint64_t>(n),
                                      0xABCDEF0000000000ULL);
}

// 2025-03-01T09:00:00Z plus seconds.
inline kit::Date at(double seconds)
{
    // Seconds count from the start of 2001, UTC.
    return kit::Date{762512400.0 + seconds};
}

inline tessavin::KeepsakeRecord record(int n,
                                       tessavin::KeepsakeState state = tessavin::KeepsakeState::pending)
{
    tessavin::KeepsakeRecord r;
    r.id = uuid(n);
    r.dayKey = "2025-03-01";
    r.createdAt = at(n);
    r.sentence = "read a book";
    r.lang = "en";
    r.state = state;
    r.ordinal = n;
    return r;
}

} // namespace keepsake_testing
