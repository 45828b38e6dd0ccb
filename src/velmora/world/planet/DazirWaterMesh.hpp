#pragma once

#include "kit/simd/Simd.hpp"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace velmora {

// The sea sphere (256 × 512 cells, the first 131,841 vertices of the world mesh) cut into 512 tiles, each
// with its index list at three densities, so a frame draws only the tiles the camera can see, at a density
// that suits its distance, and only the sun-facing tiles into the shadow map.
class DazirWaterMesh {
  public:
    struct Tile {
        kit::Float3 direction;   // towards the tile's centre
        float angularRadius = 0; // largest angle from direction to a grid point
        kit::Float3 boundCenter; // mean of the grid points
        float boundRadius = 0;   // largest distance from boundCenter, plus room for the waves
    };

    // A run of the index list: [start, end).
    struct Range {
        std::uint32_t start = 0;
        std::uint32_t end = 0;
        bool operator==(const Range&) const = default;
    };

    // The frame's selection. Kept by the caller between frames so the lists reuse their storage.
    struct Ranges {
        std::vector<Range> camera;
        std::vector<Range> light;
    };

    static constexpr std::array<int, 3> strides = {1, 2, 4};

    DazirWaterMesh();

    const std::vector<Tile>& tiles() const { return tiles_; }
    const std::array<std::uint32_t, 3>& tileIndexCounts() const { return tileIndexCounts_; }
    const std::array<std::uint32_t, 3>& levelOffsets() const { return levelOffsets_; }
    const std::vector<std::uint32_t>& indices() const { return indices_; }
    // Hands the index list over (to be uploaded) and keeps none: the tiles and offsets are all a frame reads
    // afterwards, and the list is 4 MB.
    std::vector<std::uint32_t> takeIndices() { return std::exchange(indices_, {}); }

    // The six planes (normal xyz, offset w) of a view-projection matrix with a 0…1 depth range.
    static std::array<kit::Float4, 6> frustumPlanes(const kit::Float4x4& viewProjection);
    static bool cameraMaySee(const Tile& tile, kit::Float3 eye, const std::array<kit::Float4, 6>* planes);
    // The density level for a camera at distance d from the centre, given the level last chosen (hysteresis).
    static int level(float distance, int previous);

    // Fills `out` with the tiles to draw for the camera and for the sun; returns the level chosen. `model`
    // takes the sea's local space to world space; `camera` and `sun` are in world space. Allocates nothing
    // once the lists have grown to their working size.
    int ranges(const kit::Float4x4& model, const kit::Float4x4& viewProjection, kit::Float3 camera,
               kit::Float3 sun, int previousLevel, Ranges& out) const;

  private:
    std::vector<Tile> tiles_;
    std::array<std::uint32_t, 3> tileIndexCounts_{};
    std::array<std::uint32_t, 3> levelOffsets_{};
    std::vector<std::uint32_t> indices_;
};

} // namespace velmora
