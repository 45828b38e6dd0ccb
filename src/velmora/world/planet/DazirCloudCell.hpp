#pragma once

#include <array>

namespace velmora {

// One cloud cell as the cloud shaders read it (three vec4, 48 bytes).
// centerDensity: xyz centre in the cloud frame of the planet's model space, w density (below 0.003 the cell
// adds
//   nothing; below 0.015 it casts no shadow and the cheaper passes skip it).
// shape: xyz half-extents along tangent, radial and second tangent; w kind (below 0.5 heaped, 0.5 … 1.5 high
// and
//   fibrous, above 1.5 towering with a spreading top).
// detail: x noise seed, y evolution time, z bounding radius for ray tests; w unused.
struct DazirCloudCell {
    std::array<float, 4> centerDensity{};
    std::array<float, 4> shape{};
    std::array<float, 4> detail{};
};
static_assert(sizeof(DazirCloudCell) == 48);

} // namespace velmora
