#pragma once

#include "kit/simd/Simd.hpp"
#include "velmora/world/catalog/CatalogAsset.hpp"

#include <array>

namespace velmora {

// Where a catalog asset is at a moment: its model matrix from asset space (x, y horizontal, z up) to planet
// space. Its fourth column is the asset's position.
struct CatalogPose {
    kit::Float4x4 model = kit::Float4x4::identity();
};

// The catalog's motion: floating things ride the sea's long swells, swimmers circle, the leaper jumps, sky
// and space things orbit, grounded things stand on their ground normal. Pure and allocation-free.
namespace CatalogMotion {

// The three swell directions of the sea shader's wave table, used as listed (not renormalised).
inline constexpr std::array<kit::Float3, 3> waterDirections = {kit::Float3{0.21f, -0.89f, 0.414f},
                                                               kit::Float3{0.39f, -0.84f, 0.376f},
                                                               kit::Float3{0.045f, -0.93f, 0.365f}};

struct Water {
    float height = 0;     // along the sphere's normal
    kit::Float3 gradient; // tangential
};

// The sea's three long swells at a point at a wave time: the same surface the sea shader draws.
Water water(kit::Float3 point, float time);

// The asset's pose at catalog time `time`, wave time `waterTime` and zoom blend `zoom` (0...1).
CatalogPose pose(const CatalogAsset& asset, float time, float waterTime, float zoom);

} // namespace CatalogMotion

} // namespace velmora
