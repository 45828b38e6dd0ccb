#pragma once

#include "velmora/world/core/DazirVertex.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace velmora {

// Fewer triangles for one patch of a larger mesh, made of the mesh's own vertices: the patch's open edges
// (those with a triangle on one side only, where a neighbouring patch takes over) keep every vertex where
// it is, so a simplified patch meets an unsimplified neighbour without a crack.
namespace DazirPatchSimplifier {

struct Result {
    std::vector<std::uint32_t> indices; // triangles naming vertices of the whole mesh, as the patch's did
    float error = 0;                    // the largest distance a surface point moved, in the mesh's units
};

// Collapses edges of the patch `indices` (whole triangles over `vertices`) until it holds no more than
// `targetIndexCount` indices or the next collapse would move the surface more than `maxError`.
Result simplify(std::span<const DazirVertex> vertices, std::span<const std::uint32_t> indices,
                std::size_t targetIndexCount, float maxError);

} // namespace DazirPatchSimplifier

} // namespace velmora
