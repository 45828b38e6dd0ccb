#include "MeshChecks.hpp"

#include "velmora/world/planet/DazirGeometry.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace velmora;
using namespace velmora::DazirGeometry;
using kit::Float2;
using kit::Float3;
using kit::Float4;
using testing_support::facing;

float square(float v)
{
    return v * v;
}

TEST(DazirReef, FloorLawAtTheCentreAndOutsideTheEllipse)
{
    // At the centre the ellipse weight is 1 and min(3m, 1) is 1.
    const float g1 = std::exp(-square((0 - (0.038f + 0.024f)) / 0.022f));
    const float g2 = std::exp(-square(0.043f / 0.019f));
    const float c = std::max(std::exp(-square(0.058f / 0.013f)), std::exp(-square(-0.078f / 0.014f)));
    EXPECT_NEAR(reefBedRadius({0, 0}), 0.951f + 0.008f + (1 - 0.88f * c) * (0.006f * g2 + 0.014f * g1),
                1e-6f);
    // Outside the ellipse only the ripple is added to 0.951.
    for (const Float2 p : {Float2{0.2f, 0}, Float2{0, 0.13f}, Float2{0.15f, 0.1f}, Float2{-0.3f, -0.2f}}) {
        const float ridge = std::exp(
            -square((p.y - (0.038f + 0.024f * std::cos(13 * p.x) + 0.008f * std::sin(39 * p.x))) / 0.022f));
        const float ripple =
            std::sin(192 * p.y) * std::sin(247 * p.x + std::sin(133 * p.y)) * 0.0007f * ridge;
        EXPECT_NEAR(reefBedRadius(p), 0.951f + ripple, 1e-6f);
    }
}

class DazirReefMesh : public ::testing::Test {
  protected:
    static const DazirMesh& reef()
    {
        static const DazirMesh mesh = makeReef();
        return mesh;
    }
    static const DazirMesh& mounds()
    {
        static const DazirMesh mesh = makeSatelliteReefs();
        return mesh;
    }
};

TEST_F(DazirReefMesh, IsWellFormedSubmergedAndFacesItsNormals)
{
    const DazirMesh& mesh = reef();
    testing_support::expectWellFormed(mesh.vertices, mesh.indices);
    const std::size_t patchVertices = mesh.vertices.size() - mounds().vertices.size();
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
        const DazirVertex& v = mesh.vertices[i];
        const float radius = kit::length(v.position.xyz());
        if (i < patchVertices) {
            ASSERT_GE(radius, 0.95f - 1e-6f);
            ASSERT_LE(radius, 0.9955f + 1e-6f);
            EXPECT_EQ(v.anchor, Float4(reefCenter(), 1));
        } else {
            ASSERT_GE(radius, 0.965f - 1e-6f);
            ASSERT_LE(radius, 0.9948f + 1e-6f);
            EXPECT_EQ(v.properties, Float4(11, 0, 0, 0));
        }
        ASSERT_EQ(v.properties.x, 11);
    }
    // Every reef triangle is turned towards its corners' normals, by construction.
    const auto f = facing(mesh.vertices, mesh.indices);
    EXPECT_EQ(f.back, 0u);
    EXPECT_GT(f.front, 10'000u);
    // The reservation is a reservation, not a limit, but the patch fits within it.
    EXPECT_LE(patchVertices, 48'000u);
}

TEST_F(DazirReefMesh, FloorRingsBlendOutAtTheEdge)
{
    const DazirMesh& mesh = reef();
    // The floor comes first: 49 rings of 120 with properties (11, 0, 0, 0); the outermost ring is
    // transparent.
    for (std::size_t j = 0; j < 120; ++j) {
        EXPECT_EQ(mesh.vertices[48 * 120 + j].color.w, 0);
        EXPECT_EQ(mesh.vertices[48 * 120 + j].properties, Float4(11, 0, 0, 0));
        EXPECT_GT(mesh.vertices[j].color.w, 0.5f);
    }
    // The first coral (a staghorn trunk) follows the floor, marked as fine detail.
    EXPECT_EQ(mesh.vertices[49 * 120].properties, Float4(11, 0, 0, 1));
    EXPECT_EQ(mesh.vertices[49 * 120].color.w, 1);
    // No coral rises above radius 0.994 + its tip allowance.
    for (std::size_t i = 49 * 120; i < mesh.vertices.size(); ++i) {
        EXPECT_LE(kit::length(mesh.vertices[i].position.xyz()), 0.9955f + 1e-6f);
    }
}

TEST_F(DazirReefMesh, MoundDiscsHaveTheirBandCounts)
{
    const DazirMesh& mesh = mounds();
    // Mound 0's disc is its first 6 × 36 vertices; its innermost band has 36 triangles, the other four 72
    // each.
    constexpr std::size_t discIndices = (36 + 4 * 72) * 3;
    for (std::size_t i = 0; i < discIndices; ++i) {
        ASSERT_LT(mesh.indices[i], 216u);
    }
    EXPECT_GE(mesh.indices[discIndices], 216u);
    const Float3 centre = kit::normalize({-0.46f, 0.025f, 0.885f});
    for (std::size_t i = 0; i < 216; ++i) {
        EXPECT_EQ(mesh.vertices[i].normal, Float4(centre, 0));
        EXPECT_EQ(mesh.vertices[i].anchor, Float4(centre, 1));
    }
    EXPECT_FLOAT_EQ(mesh.vertices[0].color.w, 0.55f);
    EXPECT_EQ(mesh.vertices[5 * 36].color.w, 0);
}

TEST_F(DazirReefMesh, GeneratedBuffersAreStable)
{
    EXPECT_EQ(reef().vertices.size(), 42'818u);
    EXPECT_EQ(reef().indices.size(), 205'872u);
    EXPECT_EQ(testing_support::meshHash(reef().vertices, reef().indices),
              "eaad78fc10efae4c65b54bde32af94639e8413cfb0f61a4515491be879d02cb6");
}

} // namespace
