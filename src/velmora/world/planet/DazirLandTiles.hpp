#pragma once

#include "velmora/world/core/DazirVertex.hpp"
#include "velmora/world/planet/DazirWaterMesh.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace velmora {

// The land's still triangles (those the vertex program leaves where they were authored) grouped by where on
// the globe they lie, in a 64 × 128 grid of bands and sectors, so a frame on a software rasteriser
// hands the driver only the groups the camera may see: the far side of the planet lies behind the sea, and
// its vertices cost the driver's single vertex thread as much as the near side's. Each group also has a
// coarse list of the same vertices, its border kept where it is, for frames that see it too small to tell;
// and each block of 4 × 4 groups a coarse list of its own, whose border is only the block's, for the
// overview. The reef on the sea floor is grouped the same way, its horizon further off since it is seen
// through the water.
class DazirLandTiles {
  public:
    struct Tile {
        kit::Float3 direction;   // towards the group's centre
        float angularRadius = 0; // largest angle from direction to one of its vertices
        float height = 0;        // the largest distance of one of its vertices from the centre
        kit::Float3 boundCenter; // middle of its vertices' box
        float boundRadius = 0;   // largest distance from boundCenter
        DazirWaterMesh::Range range;
        // The coarse list: in `coarseIndices()`, counted from the end of `indices()` (the buffer holds the
        // two one after the other); the full range itself where simplifying gained nothing.
        DazirWaterMesh::Range coarse;
        float coarseError = 0; // how far the coarse surface lies from the full one at most
    };

    // A block of the grid's tiles: `whole` covers them all (its `range` is theirs, one after the other).
    struct Cluster {
        Tile whole;
        std::uint32_t firstTile = 0; // in `tiles()`
        std::uint32_t endTile = 0;
    };
    static constexpr int clusterSide = 4;

    // How far a coarse list may move the land's surface (the sea's sphere has radius 1).
    static constexpr float coarseErrorLimit = 0.0025f;
    // The largest on-screen shift, in drawn pixels, at which a tile's coarse list stands in for its full one.
    static constexpr float unnoticedPixels = 0.5f;

    // Groups the triangles of `indices` (a whole number of triangles, each index naming a vertex);
    // `indices()` holds the same triangles, tile after tile; `coarseIndices()` the tiles' and the blocks'
    // coarse lists. `pastHorizon` is how far round the centre (radians) past the sea's horizon the
    // triangles may still show: 0 for land, which the sea hides, more for what is seen through the water.
    DazirLandTiles(std::span<const DazirVertex> vertices, std::span<const std::uint32_t> indices,
                   float pastHorizon = 0);

    const std::vector<Tile>& tiles() const { return tiles_; }
    const std::vector<Cluster>& clusters() const { return clusters_; }
    const std::vector<std::uint32_t>& indices() const { return indices_; }
    const std::vector<std::uint32_t>& coarseIndices() const { return coarseIndices_; }

    // Whether a camera at `eye` (the sea's local space) may see the tile: it lies within the frustum's planes
    // (none: any) and before the horizon that the sea's lowest surface makes for the tile's highest vertex,
    // or no more than `pastHorizon` round the centre past it.
    static bool cameraMaySee(const Tile& tile, kit::Float3 eye, const std::array<kit::Float4, 6>* planes,
                             float pastHorizon = 0);

    // Whether `mvp` (the sea's local space to clip space) shows the tile's coarse list shifted by no more
    // than `unnoticedPixels` in a picture of `drawnSize` pixels.
    static bool coarseUnnoticed(const Tile& tile, const kit::Float4x4& mvp, kit::Float2 drawnSize);

    // Fills `out` with the runs of the index buffer (`indices()` then `coarseIndices()`) to draw for the
    // camera, each tile at the level the picture of `drawnSize` pixels cannot tell from the full one;
    // adjacent runs make one. `model` takes the sea's local space to world space. Allocates nothing once
    // `out` has grown to its working size.
    void ranges(const kit::Float4x4& model, const kit::Float4x4& viewProjection, kit::Float3 camera,
                kit::Float2 drawnSize, std::vector<DazirWaterMesh::Range>& out) const;

  private:
    // The tile of the triangles from `start` to the end of `indices_`, its coarse list still the full one.
    Tile bound(std::span<const DazirVertex> vertices, std::uint32_t start) const;
    // Gives every tile and every block of more than one tile its coarse list.
    void simplifyAll(std::span<const DazirVertex> vertices);

    float pastHorizon_;
    std::vector<Tile> tiles_;
    std::vector<Cluster> clusters_;
    std::vector<std::uint32_t> indices_;
    std::vector<std::uint32_t> coarseIndices_;
};

} // namespace velmora
