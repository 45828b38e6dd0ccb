#include "velmora/world/DazirLandTiles.hpp"
#include "velmora/world/DazirWaterMesh.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace {

using namespace velmora;
using kit::Float3;
using kit::Float4x4;

const DazirWaterMesh& mesh()
{
    static const DazirWaterMesh built;
    return built;
}

// Sees the whole neighbourhood of the planet: x, y, z in −10…10 map into the clip volume.
Float4x4 wideView()
{
    Float4x4 m = Float4x4::identity();
    m.columns[0][0] = 0.1f;
    m.columns[1][1] = 0.1f;
    m.columns[2][2] = 0.05f;
    m.columns[3][2] = 0.5f;
    return m;
}

TEST(DazirWaterMeshTest, TilesAndIndexLists)
{
    EXPECT_EQ(mesh().tiles().size(), 512u);
    EXPECT_EQ(mesh().indices().size(), 1'032'192u);
    EXPECT_EQ(mesh().tileIndexCounts(), (std::array<std::uint32_t, 3>{1536, 384, 96}));
    EXPECT_EQ(mesh().levelOffsets(), (std::array<std::uint32_t, 3>{0, 786'432, 983'040}));
    for (const std::uint32_t index : mesh().indices()) {
        ASSERT_LT(index, 257u * 513u);
    }
    // A tile's first triangle at level 2 spans four grid steps.
    const auto& indices = mesh().indices();
    EXPECT_EQ(indices[983'040 + 1] - indices[983'040], 4u);
}

TEST(DazirWaterMeshTest, LevelHysteresis)
{
    struct Row {
        float distance;
        int previous;
        int expected;
    };
    const std::vector<Row> rows = {{2.4f, 0, 0},  {2.5f, 0, 0},  {2.51f, 0, 1}, {2.39f, 1, 1}, {2.38f, 1, 0},
                                   {3.22f, 1, 1}, {3.23f, 1, 2}, {3.11f, 2, 2}, {3.1f, 2, 1},  {9.0f, 0, 2}};
    for (const Row& row : rows) {
        EXPECT_EQ(DazirWaterMesh::level(row.distance, row.previous), row.expected)
            << row.distance << " after " << row.previous;
    }
}

TEST(DazirWaterMeshTest, EveryTileInsideTheSeaMergesIntoOneRange)
{
    DazirWaterMesh::Ranges ranges;
    const int level = mesh().ranges(Float4x4::identity(), wideView(), {0, 0.5f, 0}, {0, 1, 0}, 0, ranges);
    EXPECT_EQ(level, 0);
    ASSERT_EQ(ranges.camera.size(), 1u);
    EXPECT_EQ(ranges.camera[0], (DazirWaterMesh::Range{0, 786'432}));
    // The sun-facing tiles are whole bands from the north: one range, a multiple of a band (32 × 1,536).
    ASSERT_EQ(ranges.light.size(), 1u);
    EXPECT_EQ(ranges.light[0].start, 0u);
    EXPECT_EQ(ranges.light[0].end % 49'152u, 0u);
    EXPECT_LT(ranges.light[0].end, 786'432u);
}

TEST(DazirWaterMeshTest, AFarCameraSeesItsSideAtTheCoarsestLevel)
{
    DazirWaterMesh::Ranges ranges;
    const int level = mesh().ranges(Float4x4::identity(), wideView(), {0, 5, 0}, {0, 1, 0}, 0, ranges);
    EXPECT_EQ(level, 2);
    ASSERT_EQ(ranges.camera.size(), 1u); // the northern bands, beyond them the horizon
    EXPECT_EQ(ranges.camera[0].start, 983'040u);
    EXPECT_EQ((ranges.camera[0].end - 983'040u) % (32 * 96), 0u);
    EXPECT_LT(ranges.camera[0].end, 1'032'192u);
    // A frame that reuses its lists allocates nothing more.
    const auto* cameraStorage = ranges.camera.data();
    mesh().ranges(Float4x4::identity(), wideView(), {0, 5, 0}, {0, 1, 0}, 2, ranges);
    EXPECT_EQ(ranges.camera.data(), cameraStorage);
}

TEST(DazirWaterMeshTest, FrustumPlanesCullTilesBehindTheNearPlane)
{
    const auto planes = DazirWaterMesh::frustumPlanes(Float4x4::identity());
    EXPECT_FLOAT_EQ(planes[4].z, 1); // near: z ≥ 0
    int hidden = 0;
    for (const auto& tile : mesh().tiles()) {
        if (!DazirWaterMesh::cameraMaySee(tile, {0, 0, 0.5f}, &planes)) {
            ++hidden;
            EXPECT_LT(tile.boundCenter.z, 0);
        }
    }
    EXPECT_GT(hidden, 150); // of the 256 tiles of the far half, those wholly behind the plane
}

// ---- The still land grouped by tile: the camera's frames on a software rasteriser draw only what may show.

// A small triangle of land at `direction` (unit), raised to `height` from the centre.
void addTriangle(std::vector<DazirVertex>& vertices, std::vector<std::uint32_t>& indices, Float3 direction,
                 float height)
{
    const Float3 across = std::abs(direction.y) < 0.9f ? Float3{0, 1, 0} : Float3{1, 0, 0};
    const Float3 side = kit::normalize(kit::cross(direction, across));
    const Float3 up = kit::cross(side, direction);
    for (const Float3 offset : {Float3{0, 0, 0}, side * 0.01f, up * 0.01f}) {
        DazirVertex vertex{};
        vertex.position = kit::Float4(kit::normalize(direction + offset) * height, 1);
        indices.push_back(static_cast<std::uint32_t>(vertices.size()));
        vertices.push_back(vertex);
    }
}

// Three islands: a low one facing +x, a low one on the far side (−x), a tall peak a quarter round (+z).
struct Globe {
    std::vector<DazirVertex> vertices;
    std::vector<std::uint32_t> indices;
    Globe()
    {
        addTriangle(vertices, indices, {1, 0, 0}, 1.005f);
        addTriangle(vertices, indices, {-1, 0, 0}, 1.005f);
        addTriangle(vertices, indices, {0, 0, 1}, 1.5f);
    }
};

// Every triangle lands in exactly one tile, its three indices kept together and in their order.
TEST(DazirLandTiles, KeepsEveryTriangleOnceGroupedByTile)
{
    const Globe globe;
    const DazirLandTiles tiles(globe.vertices, globe.indices);
    ASSERT_EQ(tiles.tiles().size(), 3u);
    std::vector<std::array<std::uint32_t, 3>> before, after;
    for (std::size_t i = 0; i < globe.indices.size(); i += 3) {
        before.push_back({globe.indices[i], globe.indices[i + 1], globe.indices[i + 2]});
        after.push_back({tiles.indices()[i], tiles.indices()[i + 1], tiles.indices()[i + 2]});
    }
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(before, after);
    std::uint32_t next = 0;
    for (const auto& tile : tiles.tiles()) {
        EXPECT_EQ(tile.range.start, next);
        next = tile.range.end;
    }
    EXPECT_EQ(next, tiles.indices().size());
}

// What a camera may see: the land before the sea's horizon, a peak that rises over it, nothing behind the
// planet, nothing outside the view, and everything from inside the sea's sphere.
TEST(DazirLandTiles, LeavesOutOnlyWhatTheSeaOrTheViewHides)
{
    const Globe globe;
    const DazirLandTiles tiles(globe.vertices, globe.indices);
    const auto tileAt = [&](Float3 direction) {
        for (const auto& tile : tiles.tiles()) {
            if (kit::dot(tile.direction, direction) > 0.99f) {
                return tile;
            }
        }
        ADD_FAILURE() << "no tile there";
        return DazirLandTiles::Tile{};
    };
    const auto front = tileAt({1, 0, 0}), back = tileAt({-1, 0, 0}), peak = tileAt({0, 0, 1});
    struct Case {
        const char* what;
        Float3 eye;
        DazirLandTiles::Tile tile;
        bool seen;
    };
    for (const Case& c : {
             Case{"the land below the camera", {3, 0, 0}, front, true},
             Case{"the far side", {3, 0, 0}, back, false},
             // A low island a quarter round from a camera at 1.2 lies past the horizon (about 35°) ...
             Case{"a low island past the horizon", {0, 0, 1.2f}, front, false},
             // ... a peak of 1.5 a quarter round from a camera at 1.5 rises over it (about 97°).
             Case{"a peak over the horizon", {1.5f, 0, 0}, peak, true},
             Case{"the peak from lower down", {1.1f, 0, 0}, peak, false},
             Case{"anything from under the sea", {0.5f, 0, 0}, back, true},
         }) {
        EXPECT_EQ(DazirLandTiles::cameraMaySee(c.tile, c.eye, nullptr), c.seen) << c.what;
    }
    // A view that holds only x > 2 leaves the land below out.
    const auto planes = DazirWaterMesh::frustumPlanes(wideView());
    EXPECT_TRUE(DazirLandTiles::cameraMaySee(front, {3, 0, 0}, &planes));
    std::array<kit::Float4, 6> beyond = planes;
    beyond[0] = {1, 0, 0, -2}; // x − 2 ≥ 0
    EXPECT_FALSE(DazirLandTiles::cameraMaySee(front, {3, 0, 0}, &beyond));

    std::vector<DazirWaterMesh::Range> drawn;
    tiles.ranges(Float4x4::identity(), wideView(), {3, 0, 0}, drawn);
    std::uint32_t count = 0;
    for (const auto& range : drawn) {
        count += range.end - range.start;
    }
    EXPECT_EQ(count, 6u) << "the front island and the peak, not the far side";
}

} // namespace
