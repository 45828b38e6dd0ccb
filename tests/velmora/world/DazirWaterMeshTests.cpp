#include "velmora/world/DazirWaterMesh.hpp"

#include <gtest/gtest.h>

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

} // namespace
