#pragma once

#include "kit/simd/Simd.hpp"
#include "velmora/world/core/DazirVertex.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <tuple>
#include <vector>

namespace velmora {

// Merges triangle boxes per cell of a cubic grid: each triangle's box, grown by a margin, joins the box of
// the cell that holds its centroid. The world's obstacle and coast boxes are made this way.
class DazirCellBoxes {
  public:
    // The margin for a triangle from its first vertex, or none to leave the triangle out.
    using Margin = std::function<std::optional<float>(const DazirVertex& first)>;

    explicit DazirCellBoxes(float cellSize) : cellSize_(cellSize) {}

    // Every whole triangle whose indices name vertices of the list.
    void addMesh(std::span<const DazirVertex> vertices, std::span<const std::uint32_t> indices,
                 const Margin& margin);
    void add(kit::Float3 a, kit::Float3 b, kit::Float3 c, float margin);

    // The merged boxes in cell order, as any type built from (lower, upper).
    template <typename Box> std::vector<Box> boxes() const
    {
        std::vector<Box> result;
        result.reserve(cells_.size());
        for (const auto& [cell, box] : cells_) {
            result.push_back(Box{box.first, box.second});
        }
        return result;
    }

  private:
    float cellSize_;
    std::map<std::tuple<int, int, int>, std::pair<kit::Float3, kit::Float3>> cells_;
};

} // namespace velmora
