#pragma once

#include "velmora/world/planet/DazirGeometry.hpp"

#include <cstdint>

namespace dazir_content {

// Appends a triangle turned so that it faces away from `inside` (the planet's centre for ground, a
// boulder's middle for rock).
inline void appendFacingAway(velmora::DazirGeometry::Builder& builder, std::uint32_t a, std::uint32_t b,
                             std::uint32_t c, kit::Float3 inside = {0, 0, 0})
{
    const kit::Float3 p0 = builder.vertices[a].position.xyz(), p1 = builder.vertices[b].position.xyz(),
                      p2 = builder.vertices[c].position.xyz();
    if (kit::dot(kit::cross(p1 - p0, p2 - p0), p0 + p1 + p2 - inside * 3) < 0) {
        builder.indices.insert(builder.indices.end(), {a, c, b});
    } else {
        builder.indices.insert(builder.indices.end(), {a, b, c});
    }
}

} // namespace dazir_content
