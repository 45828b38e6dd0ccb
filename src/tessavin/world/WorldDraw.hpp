#pragma once

#include <cstdint>
#include <string_view>

namespace tessavin {

/// The world's only source of randomness: pure functions of a 64-bit value, so a world replays
/// identically from its document.
namespace WorldDraw {

/// The first output of a SplitMix64 generator whose state is `x`.
constexpr std::uint64_t draw(std::uint64_t x)
{
    std::uint64_t z = x + 0x9e3779b97f4a7c15ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

/// A float in [0, 1) made of the top 53 bits of `draw(x)`.
constexpr double unit(std::uint64_t x)
{
    return static_cast<double>(draw(x) >> 11) * 0x1.0p-53;
}

/// A short text tag as the integer whose big-endian bytes are its letters ("found" is 0x666f756e64).
/// Tags longer than eight letters keep only their last eight.
constexpr std::uint64_t tag(std::string_view letters)
{
    std::uint64_t value = 0;
    for (char letter : letters)
        value = (value << 8) | static_cast<unsigned char>(letter);
    return value;
}

} // namespace WorldDraw
} // namespace tessavin
