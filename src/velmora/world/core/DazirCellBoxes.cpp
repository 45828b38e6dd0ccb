/*
 * Sorts triangles into cubic grid cells by centroid and keeps one growing box per cell. Mesh input
 * is filtered first, by index range and by the margin callback, and what remains goes through the
 * same add() as single triangles. A box can reach beyond its cell, since it covers whole triangles
 * plus their margin.
 */
#include "velmora/world/core/DazirCellBoxes.hpp"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// Floor, not a plain cast, keeps cells equally wide across zero: with size 10, -5 gives -1, where
// truncation would merge it into cell 0.
int cellOf(float coordinate, float size)
{
    return static_cast<int>(std::floor(coordinate / size));
}

kit::Float3 lowest(kit::Float3 a, kit::Float3 b)
{
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}

kit::Float3 highest(kit::Float3 a, kit::Float3 b)
{
    return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}

} // namespace

void DazirCellBoxes::addMesh(std::span<const DazirVertex> vertices, std::span<const std::uint32_t> indices,
                             const Margin& margin)
{
    // Stopping at i + 2 drops a trailing incomplete triangle.
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        if (indices[i] >= vertices.size() || indices[i + 1] >= vertices.size() ||
            indices[i + 2] >= vertices.size()) {
            continue;
        }
        const DazirVertex& first = vertices[indices[i]];
        if (const auto grow = margin(first)) {
            add(first.position.xyz(), vertices[indices[i + 1]].position.xyz(),
                vertices[indices[i + 2]].position.xyz(), *grow);
        }
    }
}

void DazirCellBoxes::add(kit::Float3 a, kit::Float3 b, kit::Float3 c, float margin)
{
    const kit::Float3 centroid = (a + b + c) / 3;
    const auto cell = std::tuple{cellOf(centroid.x, cellSize_), cellOf(centroid.y, cellSize_),
                                 cellOf(centroid.z, cellSize_)};
    const kit::Float3 room{margin, margin, margin};
    const kit::Float3 lower = lowest(lowest(a, b), c) - room;
    const kit::Float3 upper = highest(highest(a, b), c) + room;
    // try_emplace leaves an existing box untouched, so a cell already present is widened below.
    auto [entry, fresh] = cells_.try_emplace(cell, lower, upper);
    if (!fresh) {
        entry->second.first = lowest(entry->second.first, lower);
        entry->second.second = highest(entry->second.second, upper);
    }
}

} // namespace velmora
