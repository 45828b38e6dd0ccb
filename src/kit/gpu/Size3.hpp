#pragma once

#include <cstdint>

namespace kit {

// A three-dimensional count: a dispatch grid, a threadgroup, an extent.
struct Size3 {
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    std::uint32_t depth = 1;
    friend bool operator==(const Size3&, const Size3&) = default;
};

} // namespace kit
