#pragma once
// What the director's sources share: its time ceiling, the constant that spreads its serials, and the
// helpers built on them. One definition here keeps the parts agreeing when they compile together.
#include "tessavin/world/WorldDirector.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

namespace tessavin {

namespace {

constexpr double T = WorldDirector::timeCeiling;
/// The SplitMix64 increment: spreads a serial counter over all 64 bits before it meets the seed.
constexpr std::uint64_t golden = 0x9e3779b97f4a7c15ULL;

/// The earlier of `value` and the time ceiling; a NaN value counts as beyond the ceiling.
inline double capped(double value)
{
    return std::isnan(value) ? T : std::min(value, T);
}

/// `value` in lower-case hexadecimal without leading zeros, as the ids of generated events spell it.
inline std::string hex(std::uint64_t value)
{
    char text[17];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
    return text;
}

} // namespace

} // namespace tessavin
