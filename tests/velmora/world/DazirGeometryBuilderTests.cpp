/*
 * Builds meshes through the builder and checks the vertex and index arrays that come out: counts,
 * positions, normals, colours, anchors, property lanes and triangle winding. A surface frame turns
 * local coordinates into world ones, the builder appends each piece to its shared arrays, and the
 * creature methods assemble lofts the same way. Pieces are told apart only by their place in those
 * arrays, so the tests also fix the order in which parts are appended. Expected counts are worked
 * out from section and side numbers, so a change of tessellation must change them too.
 */
#include "MeshChecks.hpp"

#include "velmora/world/planet/DazirGeometry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using namespace velmora;
using namespace velmora::DazirGeometry;
using kit::Float3;
using kit::Float4;
using testing_support::facing;

// Compares component by component, so a failure names the axis that is off. The tolerance applies
// to each axis, not to the distance between the points.
void expectNear(Float3 a, Float3 b, float tolerance = 1e-6f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(DazirSurfaceFrame, IsARightHandedUnitBasisWithTheStatedReferenceAxes)
{
    const SurfaceFrame top = SurfaceFrame::at({0, 1, 0});
    expectNear(top.tangent, {0, 0, 1});
    expectNear(top.bitangent, {-1, 0, 0});
    // Both poles are included because crossing the normal with one fixed vertical axis would give
    // a zero vector there, which cannot be normalised into a tangent.
    for (const Float3 n : {Float3{0, 1, 0}, Float3{0, -1, 0}, kit::normalize({0.3f, 0.97f, 0.1f}),
                           kit::normalize({1, 0.2f, -0.4f}), Float3{0, 0, 1}}) {
        const SurfaceFrame f = SurfaceFrame::at(n);
        // The operand order fixes the handedness: tangent × normal. At the top, (0, 0, 1) × (0, 1,
        // 0) gives (−1, 0, 0); swapping the operands would flip the bitangent.
        expectNear(kit::cross(f.tangent, f.normal), f.bitangent);
        EXPECT_NEAR(kit::length(f.tangent), 1, 1e-6f);
        EXPECT_NEAR(kit::length(f.bitangent), 1, 1e-6f);
        EXPECT_NEAR(kit::dot(f.tangent, n), 0, 1e-6f);
    }
}

TEST(DazirBuilder, BoxHasFlatOutwardFacesAndItsAnchor)
{
    Builder builder;
    const SurfaceFrame frame = SurfaceFrame::at({0, 1, 0});
    builder.addBox({0, 0, 0}, {2, 2, 2}, frame, {0.1f, 0.2f, 0.3f}, 2, 0.5f, std::nullopt);
    // Six faces keep four vertices each, since corners cannot be shared between flat normals; two
    // triangles per face make 6 × 2 × 3 = 36 indices.
    ASSERT_EQ(builder.vertices.size(), 24u);
    ASSERT_EQ(builder.indices.size(), 36u);
    // The fifth face is the top: local y = 1, normal straight up.
    for (int i = 16; i < 20; ++i) {
        const DazirVertex& v = builder.vertices[static_cast<std::size_t>(i)];
        EXPECT_FLOAT_EQ(v.position.y, 1);
        EXPECT_EQ(v.normal, Float4(0, 1, 0, 0));
    }
    for (const DazirVertex& v : builder.vertices) {
        EXPECT_EQ(v.anchor, Float4(0, 0, 0, 1));
        EXPECT_EQ(v.properties, Float4(2, 0.5f, 0, 0));
        EXPECT_EQ(v.color, Float4(0.1f, 0.2f, 0.3f, 1));
        EXPECT_FLOAT_EQ(kit::dot(v.position.xyz(), v.normal.xyz()), 1); // every face one unit out
    }
    EXPECT_EQ(facing(builder.vertices, builder.indices).front, 12u);

    builder.addBox({0, 1, 0}, {0.1f, 0.2f, 0.3f}, SurfaceFrame::at(kit::normalize({1, 1, 0})), {1, 1, 1}, 5,
                   0, Float3{0, 1.5f, 0});
    ASSERT_EQ(builder.vertices.size(), 48u);
    // Without this offset the second box's triangles would reuse the first box's vertices.
    EXPECT_EQ(builder.indices[36], 24u); // a new piece's indices start at the vertices before it
    // Vertex 30 belongs to the second box, whose given anchor differs from its centre (0, 1, 0),
    // so the centre cannot be mistaken for it.
    EXPECT_EQ(builder.vertices[30].anchor, Float4(0, 1.5f, 0, 1));
    // The count covers both boxes, 12 triangles each, so the tilted frame must keep the winding of
    // the upright one.
    EXPECT_EQ(facing(builder.vertices, builder.indices).front, 24u);
}

TEST(DazirBuilder, TaperSidesLeanTowardsTheTipAndRunClockwiseFromOutside)
{
    Builder builder;
    const Float3 from{0, 1, 0};
    const Float3 to{0, 1.1f, 0.02f};
    builder.addTaper(from, to, 0.01f, 0.01f, {1, 0, 0}, 3, 0.2f, from);
    // Five sides of four vertices and two triangles each leave no room for end caps.
    ASSERT_EQ(builder.vertices.size(), 20u);
    ASSERT_EQ(builder.indices.size(), 30u);
    const Float3 axis = kit::normalize(to - from);
    for (std::size_t side = 0; side < 5; ++side) {
        const DazirVertex& v = builder.vertices[side * 4];
        // A prism side's normal is (ρ0 + ρ1 + 0.3·axis), normalised: |ρ0 + ρ1| = 2cos(36°).
        const float lean =
            0.3f / std::sqrt(std::pow(2 * std::cos(std::numbers::pi_v<float> / 5), 2.0f) + 0.09f);
        // Both radii are 0.01, so the lean comes from the fixed 0.3 axis term alone and not from
        // any narrowing: 0.3 / √(1.618² + 0.09) ≈ 0.182.
        EXPECT_NEAR(kit::dot(v.normal.xyz(), axis), lean, 1e-5f);
        EXPECT_EQ(v.properties, Float4(3, 0.2f, 0, 0));
        // Four corners of a side share its flat normal.
        for (std::size_t c = 1; c < 4; ++c) {
            EXPECT_EQ(builder.vertices[side * 4 + c].normal, v.normal);
        }
    }
    // All ten triangles count as back here, the opposite of the box, so the two pieces do not
    // share a winding.
    const auto f = facing(builder.vertices, builder.indices);
    EXPECT_EQ(f.back, 10u);
    EXPECT_EQ(f.front, 0u);
}

TEST(DazirBuilder, LoftCountsCapsAndFacing)
{
    for (const auto& [sections, sides] : std::vector<std::pair<std::size_t, int>>{{2, 1}, {3, 8}, {16, 18}}) {
        Builder builder;
        std::vector<LoftSection> rings;
        for (std::size_t s = 0; s < sections; ++s) {
            const float x = 0.01f * static_cast<float>(s);
            rings.push_back({{x, 0, 0}, 0.004f + 0.001f * std::sin(x * 300), 0.003f});
        }
        builder.addMarineLoft(SurfaceFrame::at({0, 0, 1}), {0, 0, 1}, rings, {0, 1, 0}, {0, 0, 1}, sides,
                              {0.2f, 0.2f, 0.2f}, {0.8f, 0.8f, 0.8f}, 10, 1.5f, 0.5f, {0, 0, 1}, 5);
        const auto n = static_cast<std::size_t>(sides);
        // Each cap adds its own centre and a copy of its ring, n + 1 vertices, so that it can have
        // a flat normal. For 3 sections of 8 sides that is 24 + 18 = 42.
        EXPECT_EQ(builder.vertices.size(), sections * n + 2 * (n + 1));
        EXPECT_EQ(builder.indices.size(), (sections - 1) * n * 6 + 2 * n * 3);
        testing_support::expectWellFormed(builder.vertices, builder.indices);
        for (const DazirVertex& v : builder.vertices) {
            // The last two lanes swap the argument order: the final argument, 5, lands in the
            // third lane and 0.5 in the fourth. Distinct values make a mix-up show.
            EXPECT_EQ(v.properties, Float4(10, 1.5f, 5, 0.5f));
            EXPECT_EQ(v.anchor, Float4(0, 0, 1, 1));
        }
        // With one side a ring is a single vertex, so its triangles have no area and no facing to
        // test.
        if (sides >= 8) {
            // Body quads face their first corner's normal; caps face their flat normal.
            const auto f = facing(builder.vertices, builder.indices);
            EXPECT_EQ(f.back, 0u);
            // The cap centres sit on the end sections' centres with the plain colour.
            const DazirVertex& firstCap = builder.vertices[sections * n];
            expectNear(firstCap.position.xyz(), {0, 0, 1});
            EXPECT_EQ(firstCap.color, Float4(0.2f, 0.2f, 0.2f, 1));
        }
    }
    Builder builder;
    // A single section has no second ring to join to, so the loft must refuse it by throwing.
    const LoftSection one[] = {{{0, 0, 0}, 1, 1}};
    EXPECT_THROW(builder.addMarineLoft(SurfaceFrame::at({0, 1, 0}), {}, one, {0, 1, 0}, {0, 0, 1}, 4, {}, {},
                                       9, 0, 1, {}, 0),
                 std::invalid_argument);
}

TEST(DazirBuilder, ACollapsedLoftRingFallsBackToTheEllipseNormal)
{
    Builder builder;
    // Zero radii put all eight vertices of the first ring on one point, so there is no edge around
    // the ring to derive a normal from.
    const LoftSection rings[] = {
        {{0, 0, 0}, 0, 0}, {{0.01f, 0, 0}, 0.005f, 0.005f}, {{0.02f, 0, 0}, 0.005f, 0.005f}};
    builder.addMarineLoft(SurfaceFrame::at({0, 1, 0}), {0, 1, 0}, rings, {0, 1, 0}, {0, 0, 1}, 8, {1, 1, 1},
                          {0, 0, 0}, 9, 0, 1, {0, 1, 0}, 0);
    testing_support::expectWellFormed(builder.vertices, builder.indices);
    // The first ring is a point; its normals are the ellipse's, which point straight out of the ring.
    for (std::size_t j = 0; j < 8; ++j) {
        const DazirVertex& v = builder.vertices[j];
        EXPECT_EQ(v.position, builder.vertices[0].position);
        // The angle starts at local y: vertex 0 expects (0, 1, 0), and vertex 2, a quarter turn
        // on, expects (−1, 0, 0).
        const float theta = 2 * std::numbers::pi_v<float> * static_cast<float>(j) / 8;
        // Local axisA (y) and axisB (z) map through the frame at (0, 1, 0) to world (0, 1, 0) and (−1, 0, 0).
        expectNear(v.normal.xyz(), {-std::sin(theta), std::cos(theta), 0}, 1e-5f);
    }
}

TEST(DazirCreatures, DolphinsAndFishCarryTheirLanesAndLoftOrder)
{
    Builder dolphin;
    const Float3 at = kit::normalize({-0.45f, 0.08f, 0.89f});
    dolphin.addDolphin(at, 2.1f, 0.65f);
    // Body 16 × 18 + 2 × 19, dorsal 4 × 10 + 22, then per side pectoral and fluke (4 × 10 + 22) and eye (3 ×
    // 8 + 18).
    EXPECT_EQ(dolphin.vertices.size(), 326u + 62u + 2 * (62u + 62u + 42u));
    EXPECT_EQ(dolphin.indices.size(), 1728u + (3 * 60 + 60) + 2 * (2 * 240 + (2 * 48 + 48)));
    for (const DazirVertex& v : dolphin.vertices) {
        // Fins and eyes must carry the same lanes and anchor as the body, so one loft given other
        // values fails here.
        EXPECT_EQ(v.properties, Float4(9, 2.1f, 0, 0.65f));
        EXPECT_EQ(v.anchor, Float4(at, 1));
    }
    // The body comes first: its tail ring is centred 0.049 × scale behind the centre along the frame's
    // tangent.
    const SurfaceFrame frame = SurfaceFrame::at(at);
    Float3 tail{};
    for (std::size_t j = 0; j < 18; ++j) {
        // The offsets of evenly spaced ring vertices cancel out, so their mean is the ring's
        // centre.
        tail += dolphin.vertices[j].position.xyz();
    }
    // The body is centred at 0.99 of the anchor's radius, while the anchor itself stays at the
    // full radius.
    expectNear(tail / 18, at * 0.99f + frame.apply(Float3{-0.049f, -0.001f, 0} * 0.65f), 1e-6f);
    testing_support::expectWellFormed(dolphin.vertices, dolphin.indices);

    Builder fish;
    const Float3 fishAt = kit::normalize({0.2f, 0.1f, 0.97f});
    fish.addSurfaceFish(fishAt, 0.9f);
    EXPECT_EQ(fish.vertices.size(), (8u * 12 + 26) + (3 * 8 + 18) + 2 * 2 * (3 * 8 + 18));
    for (const DazirVertex& v : fish.vertices) {
        EXPECT_EQ(v.properties, Float4(10, 0, 5, 0.9f));
        // Unlike the dolphin's, the fish's anchor is raised slightly, to 1.0002 of the given
        // position.
        EXPECT_EQ(v.anchor, Float4(fishAt * 1.0002f, 1));
    }
    testing_support::expectWellFormed(fish.vertices, fish.indices);
}

TEST(DazirCreatures, UndersidesTakeTheBellyColour)
{
    Builder dolphin;
    dolphin.addDolphin({0, 1, 0}, 0, 1);
    // In the frame at the north pole local −y is world −y: the body's lowest vertex is belly-coloured, the
    // highest skin-coloured.
    const DazirVertex* low = &dolphin.vertices[0];
    const DazirVertex* high = &dolphin.vertices[0];
    // Only the body's rings are searched, because caps, fins and eyes follow them in the array.
    // The comparison is on the normal's y and not on height, so the picks are the vertices facing
    // most directly down and up.
    for (std::size_t i = 0; i < 16 * 18; ++i) {
        const DazirVertex& v = dolphin.vertices[i];
        if (v.normal.y < low->normal.y)
            low = &v;
        if (v.normal.y > high->normal.y)
            high = &v;
    }
    EXPECT_EQ(low->color, Float4(0.47f, 0.62f, 0.63f, 1));
    EXPECT_EQ(high->color, Float4(0.14f, 0.3f, 0.35f, 1));
}

} // namespace
