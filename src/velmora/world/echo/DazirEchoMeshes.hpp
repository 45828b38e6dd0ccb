#pragma once

#include "kit/simd/Simd.hpp"
#include "velmora/world/catalog/CatalogVertex.hpp"

#include <array>
#include <cstdint>
#include <vector>

namespace velmora {

// The stand-ins for the authored glass float at a distance: a bead, a coarse and a fine ball, the hemp net
// and the inner glass, all in one vertex and one index list so every proxy draw is an instanced draw over a
// range. Coordinates are in the float's own frame: +z up out of the water, the ball's centre at (0, 0, 0.04).
namespace DazirEchoMeshes {

// A half-open range of indices into the proxy index list.
struct Range {
    std::uint32_t lower = 0;
    std::uint32_t upper = 0;

    std::uint32_t count() const { return upper - lower; }
    friend bool operator==(const Range&, const Range&) = default;
};

struct Icosphere {
    std::vector<kit::Float3> vertices; // unit length
    std::vector<std::uint32_t> indices;
};

struct Proxies {
    std::vector<CatalogVertex> vertices;
    std::vector<std::uint32_t> indices;
    Range bead, coarseBall, ball, net, inner;
};

// The material vector of every glass proxy vertex: the echo programs read z above 0.1 as sea-glass body.
inline constexpr kit::Float4 body{0.08f, 0.02f, 0.22f, 0};
inline constexpr kit::Float3 glass{0.10f, 0.30f, 0.22f};
inline constexpr kit::Float3 hemp{0.24f, 0.18f, 0.11f};
inline constexpr kit::Float4 netMaterial{0.72f, 0, 0, 0};

// Level L has 10·4^L + 2 vertices and 60·4^L indices.
Icosphere icosphere(int level);
// A tube of three vertices per path point, appended to `into` with indices offset by the vertices already
// there.
void appendTube(Proxies& into, const std::vector<kit::Float3>& path, float radius, bool closed);
// Built once; every call returns the same lists.
const Proxies& make();

} // namespace DazirEchoMeshes
} // namespace velmora
