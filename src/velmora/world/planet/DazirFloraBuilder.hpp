#pragma once

#include "kit/simd/Simd.hpp"
#include "velmora/world/core/DazirVertex.hpp"

#include <cstdint>
#include <vector>

namespace velmora::DazirContinents {

// Builds the continents' low-polygon plants in the world vertex format, each in a local frame on the ground
// (y up). Material 3 with a negative properties.y keeps plants out of the grow-in animation and out of the
// continent ground shading.
struct FloraBuilder {
    std::vector<DazirVertex> vertices;
    std::vector<std::uint32_t> indices;
    kit::Float3 origin{0, 0, 0};
    kit::Float3 right{1, 0, 0};
    kit::Float3 up{0, 1, 0};
    kit::Float3 forward{0, 0, 1};

    void vertex(kit::Float3 point, kit::Float3 normal, kit::Float3 colour);
    void ellipsoid(kit::Float3 center, kit::Float3 scale, kit::Float3 colour, int segments, int rings);
    // An open seven-sided tube tapering from radius r0 at a to r1 at b.
    void branch(kit::Float3 a, kit::Float3 b, float r0, float r1, kit::Float3 colour);
    void tree(float height, float seed, bool savanna);
    void shrub(float size, float seed, bool flowering);
};

} // namespace velmora::DazirContinents
