#pragma once

#include "kit/foundation/Sha256.hpp"
#include "velmora/world/core/DazirMesh.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <span>
#include <string>

namespace testing_support {

// SHA-256 of the vertex bytes followed by the index bytes, as they would be uploaded.
inline std::string meshHash(std::span<const velmora::DazirVertex> vertices,
                            std::span<const std::uint32_t> indices)
{
    kit::Sha256 hasher;
    hasher.update({reinterpret_cast<const std::uint8_t*>(vertices.data()), vertices.size_bytes()});
    hasher.update({reinterpret_cast<const std::uint8_t*>(indices.data()), indices.size_bytes()});
    return kit::Sha256::hex(hasher.finish());
}

inline bool finite(const kit::Float4& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

// Every lane of every vertex is a number and every triangle's indices name vertices of the mesh.
inline void expectWellFormed(std::span<const velmora::DazirVertex> vertices,
                             std::span<const std::uint32_t> indices)
{
    std::size_t badVertices = 0;
    for (const auto& v : vertices) {
        if (!finite(v.position) || !finite(v.normal) || !finite(v.color) || !finite(v.properties) ||
            !finite(v.anchor)) {
            ++badVertices;
        }
    }
    EXPECT_EQ(badVertices, 0u) << "vertices with a non-finite lane";
    EXPECT_EQ(indices.size() % 3, 0u);
    std::size_t outOfRange = 0;
    for (std::uint32_t i : indices) {
        outOfRange += i >= vertices.size() ? 1 : 0;
    }
    EXPECT_EQ(outOfRange, 0u) << "indices past the vertices";
}

// How the triangles of an index list face their corners' normals: how many turn counter-clockwise towards
// them (front), away from them (back), or are slivers whose turn means nothing (the sine of their angle at
// the first corner below 1e-5: the rings that close a sphere at its poles).
struct Facing {
    std::size_t front = 0, back = 0, flat = 0;
};

inline Facing facing(std::span<const velmora::DazirVertex> vertices, std::span<const std::uint32_t> indices)
{
    Facing result;
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        const auto& a = vertices[indices[t]];
        const auto& b = vertices[indices[t + 1]];
        const auto& c = vertices[indices[t + 2]];
        const kit::Float3 e1 = b.position.xyz() - a.position.xyz();
        const kit::Float3 e2 = c.position.xyz() - a.position.xyz();
        const kit::Float3 g = kit::cross(e1, e2);
        const kit::Float3 n = a.normal.xyz() + b.normal.xyz() + c.normal.xyz();
        if (kit::lengthSquared(g) <= 1e-10f * kit::lengthSquared(e1) * kit::lengthSquared(e2)) {
            ++result.flat;
        } else if (kit::dot(g, n) >= 0) {
            ++result.front;
        } else {
            ++result.back;
        }
    }
    return result;
}

} // namespace testing_support
