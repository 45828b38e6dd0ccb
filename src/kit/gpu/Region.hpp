#pragma once

#include <cstdint>

namespace kit {

// A box of texels: origin and extent. For 2D textures z is 0 and depth 1; cube faces and array slices are
// addressed by the separate slice argument, never by z.
struct Region {
    std::uint32_t x = 0, y = 0, z = 0;
    std::uint32_t width = 1, height = 1, depth = 1;
    friend bool operator==(const Region&, const Region&) = default;
};

} // namespace kit
