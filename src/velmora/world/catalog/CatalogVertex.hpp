#pragma once

#include "kit/simd/Simd.hpp"

#include <cstddef>
#include <type_traits>

namespace velmora {

// One vertex of the asset pack and of the catalog's GPU vertex buffer: six lanes of four 32-bit floats.
//   position      xyz rest position in asset space (before scale and pose); w not read
//   normal        xyz asset-space normal; w ambient visibility 0...1
//   color         rgb linear base colour; w pigment code
//   material      x roughness, y metalness, z emission strength; w transparency (above 0.2: glass or
//   membrane) articulation  xyz pivot of the part's motion; w articulation code (0 rigid, 1–17 a motion)
//   parameters    x reach, y amplitude, z angular frequency; w phase in radians
struct CatalogVertex {
    kit::Float4 position;
    kit::Float4 normal;
    kit::Float4 color;
    kit::Float4 material;
    kit::Float4 articulation;
    kit::Float4 parameters;

    bool operator==(const CatalogVertex&) const = default;
};

static_assert(sizeof(CatalogVertex) == 96, "the pack's vertex records are 96 packed bytes");
static_assert(offsetof(CatalogVertex, parameters) == 80);
static_assert(std::is_trivially_copyable_v<CatalogVertex>);

} // namespace velmora
