/*
 * Checks the volcano builder on small hand-made meshes instead of a whole planet. rockCap lays a
 * square of rock across the vent direction, and make is expected to find the vent there and return
 * the lava pool, fragments, ejecta and plume, or nothing. The cases vary the cap's distance, its
 * material flags and its holes, then read counts and geometry from the result. makeEjecta and
 * split are also called directly, without a cap.
 */
#include "MeshChecks.hpp"

#include "velmora/world/planet/IslandVolcanoGeometry.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace velmora;
using kit::Float3;
using kit::Float4;

// A flat square of rock (material 1) across the vent direction at the given distance from the centre, split
// into a grid of triangles; `skipCell` leaves one cell out to make a hole.
DazirMesh rockCap(float distance, int skipCell = -1)
{
    const Float3 v = IslandVolcanoGeometry::ventDirection();
    const auto frame = DazirGeometry::SurfaceFrame::at(v);
    DazirMesh mesh;
    constexpr int n = 12;
    constexpr float half = 0.03f;
    // Both ends are included, giving 13 × 13 = 169 vertices for 12 × 12 cells. At i = j = 6 both
    // offsets are zero, so the centre vertex lies on the vent direction at the given distance.
    for (int i = 0; i <= n; ++i) {
        for (int j = 0; j <= n; ++j) {
            const float x = -half + 2 * half * i / n, y = -half + 2 * half * j / n;
            const Float3 p = v * distance + frame.tangent * x + frame.bitangent * y;
            mesh.vertices.push_back(
                {Float4(p, 1), Float4(v, 0), Float4(0.4f, 0.4f, 0.4f, 1), Float4(1, 0, 0, 0), Float4(p, 1)});
        }
    }
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            if (i * n + j == skipCell) {
                continue;
            }
            // Rows hold n + 1 vertices, so a step in i is 13 entries: cell (0, 0) has corners 0,
            // 1, 13 and 14. A skipped cell loses its two triangles but keeps its vertices.
            const std::uint32_t a = i * (n + 1) + j, b = a + 1, c = a + n + 1, d = c + 1;
            mesh.indices.insert(mesh.indices.end(), {a, c, b, b, c, d});
        }
    }
    return mesh;
}

TEST(IslandVolcanoGeometryTest, FindsTheVentAndBuildsPoolFragmentsAndPlume)
{
    const DazirMesh cap = rockCap(1.05f);
    const auto resources = IslandVolcanoGeometry::make(cap.vertices, cap.indices);
    ASSERT_TRUE(resources);
    EXPECT_NEAR(kit::length(resources->ventPoint), 1.05f, 1e-5);
    // One centre vertex and 6 rings of 30 give 181. The inner ring takes 30 triangles around the
    // centre and the 5 bands outside it 60 each.
    EXPECT_EQ(resources->lavaMesh.vertices.size(), 181u);
    EXPECT_EQ(resources->lavaMesh.indices.size(), 3u * (30 + 5 * 60));
    testing_support::expectWellFormed(resources->lavaMesh.vertices, resources->lavaMesh.indices);
    for (const DazirVertex& vertex : resources->lavaMesh.vertices) {
        ASSERT_EQ(vertex.properties.x, 14);
        ASSERT_GT(kit::dot(vertex.normal.xyz(), IslandVolcanoGeometry::ventDirection()), 0.99f);
    }
    EXPECT_GE(resources->fragments.size(), 12u);
    EXPECT_LE(resources->fragments.size(), 18u);
    float latest = 0;
    for (std::size_t i = 0; i < resources->fragments.size(); ++i) {
        EXPECT_EQ(resources->fragments[i].id, static_cast<int>(i));
        latest = std::max(latest, resources->fragments[i].emissionDelay + resources->fragments[i].lifetime);
    }
    // The event lasts until the last fragment is gone: the largest sum of delay and lifetime, not
    // the sum of the two largest values.
    EXPECT_EQ(resources->maximumEventSeconds, latest);
    // Eight triangles with three vertices of their own make 24 per fragment.
    EXPECT_EQ(resources->ejectaMesh.vertices.size(), 24 * resources->fragments.size());
    ASSERT_EQ(resources->plumes.size(), 1u);
    EXPECT_NEAR(kit::length(resources->plumes[0].drift), 0.024f, 1e-6);

    // The same mesh gives the same fragments.
    const auto again = IslandVolcanoGeometry::make(cap.vertices, cap.indices);
    ASSERT_EQ(again->fragments.size(), resources->fragments.size());
    for (std::size_t i = 0; i < again->fragments.size(); ++i) {
        EXPECT_EQ(again->fragments[i].velocity, resources->fragments[i].velocity);
    }
}

TEST(IslandVolcanoGeometryTest, NoVolcanoAtOrBelowTheThresholdOrWithoutRock)
{
    // A cap placed at 1.02 may land a rounding step above it; just below the threshold stands for it.
    for (const float distance : {1.0199f, 1.01f, 0.95f, 0.85f}) {
        // The corners of the 1.0199 cap are about 1.0208 from the centre, so what counts is the
        // height at the vent, not the farthest vertex.
        const DazirMesh cap = rockCap(distance);
        EXPECT_FALSE(IslandVolcanoGeometry::make(cap.vertices, cap.indices)) << distance;
    }
    DazirMesh floating = rockCap(1.05f);
    for (DazirVertex& vertex : floating.vertices) {
        vertex.properties.z = 1; // floating objects are not rock
    }
    EXPECT_FALSE(IslandVolcanoGeometry::make(floating.vertices, floating.indices));
}

TEST(IslandVolcanoGeometryTest, AMissedPoolRayLeavesAHoleNotAFailure)
{
    // Ray at ring 6, angle 0 lands in the cell right of the centre column; cut a cell there.
    const DazirMesh full = rockCap(1.05f);
    const auto whole = IslandVolcanoGeometry::make(full.vertices, full.indices);
    ASSERT_TRUE(whole);
    bool sawHole = false;
    // Cells are cut in turn until one removes a pool vertex. A cut that leaves the pool whole, or
    // that yields no volcano at all, is passed over.
    for (int cell = 0; cell < 144 && !sawHole; ++cell) {
        const DazirMesh holed = rockCap(1.05f, cell);
        const auto resources = IslandVolcanoGeometry::make(holed.vertices, holed.indices);
        if (resources && resources->lavaMesh.vertices.size() < 181u) {
            sawHole = true;
            EXPECT_LT(resources->lavaMesh.indices.size(), whole->lavaMesh.indices.size());
            testing_support::expectWellFormed(resources->lavaMesh.vertices, resources->lavaMesh.indices);
        }
    }
    EXPECT_TRUE(sawHole);
}

TEST(IslandVolcanoGeometryTest, EjectaFacesPointAwayFromEachFragment)
{
    IslandVolcanoGeometry::Fragment fragment;
    fragment.origin = {0, 1.1f, 0};
    fragment.normal = {0, 1, 0};
    fragment.radius = 0.002f;
    const DazirMesh ejecta = IslandVolcanoGeometry::makeEjecta(std::span(&fragment, 1));
    ASSERT_EQ(ejecta.vertices.size(), 24u);
    // The vertices come three to a face, so their average minus the origin points from the
    // fragment's middle to that face.
    for (std::size_t i = 0; i < 24; i += 3) {
        const Float3 centre = (ejecta.vertices[i].position.xyz() + ejecta.vertices[i + 1].position.xyz() +
                               ejecta.vertices[i + 2].position.xyz()) /
                                  3 -
                              fragment.origin;
        EXPECT_GT(kit::dot(ejecta.vertices[i].normal.xyz(), centre), 0);
    }
    // Pins split's 64-bit result for input 0 exactly.
    EXPECT_EQ(IslandVolcanoGeometry::split(0), 0xe220a8397b1dcdafULL);
}

} // namespace
