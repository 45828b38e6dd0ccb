/*
 * Checks the baking and playback of preview motion. A mesh of rigid, turning and swinging vertices
 * goes through the pose kernel on the headless device, and the result is compared with the same
 * deformation worked out on the CPU. Further tests cover inputs that yield no frames, the weights
 * that blend neighbouring frames over a 12-second loop, and what a scene node needs before that
 * loop is installed on it.
 */
#include "velmora/collection/CollectionPreviewMotion.hpp"

#include "kit/gpu/Device.hpp"
#include "kit/scene/SceneNode.hpp"
#include "velmora/collection/CollectionPreviewMesh.hpp"
#include "../world/WorldProgramsSupport.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using velmora::CatalogVertex;
using velmora::CollectionPreviewMesh;
namespace Motion = velmora::CollectionPreviewMotion;

kit::Float3 rotateZ(kit::Float3 p, float a)
{
    const float c = std::cos(a), s = std::sin(a);
    return {c * p.x - s * p.y, s * p.x + c * p.y, p.z};
}

// The world's deformation for the codes this fixture uses: 0 rigid, 11 a steady turn about the pivot's z,
// 13 a swing about it.
kit::Float3 deform(kit::Float3 p, const CatalogVertex& v, float t)
{
    // Adding a half before truncating rounds to the nearest code, so 10.9999 still reads as 11.
    const int code = int(v.articulation.w + 0.5f);
    const kit::Float3 pivot = v.articulation.xyz();
    kit::Float3 q = p - pivot;
    const float w0 = v.parameters.z;
    const float s = std::sin(t * w0 + v.parameters.w);
    if (code == 11) {
        q = rotateZ(q, t * w0);
    } else if (code == 13) {
        q = rotateZ(q, v.parameters.y * s);
    }
    return pivot + q;
}

kit::Float3 safeNormal(kit::Float3 p)
{
    // The floor under the squared length keeps a zero vector from dividing by zero; it comes back
    // as zero.
    return p / std::sqrt(std::max(kit::dot(p, p), 1e-9f));
}

// One pose of the CPU reference: position then normal, turned into the preview's axes and normalised.
std::array<float, 8> pose(const CatalogVertex& v, float t, kit::Float4 normalization)
{
    const kit::Float3 p = deform(v.position.xyz(), v, t);
    kit::Float3 n = safeNormal(v.normal.xyz());
    if (v.articulation.w > 0.5f) {
        // The helper axis must not be nearly parallel to the normal, or their cross product
        // shrinks towards zero. The fixture's normal has z = 0.9 / 0.97 = 0.93 once normalised, so
        // it takes the y axis.
        const kit::Float3 axis = std::abs(n.z) < 0.9f ? kit::Float3{0, 0, 1} : kit::Float3{0, 1, 0};
        const kit::Float3 tangent = safeNormal(kit::cross(axis, n));
        const kit::Float3 bitangent = kit::cross(n, tangent);
        // Two neighbours 0.002 away along the surface are deformed too, and the cross product of
        // their offsets gives the moved normal. Tangent × bitangent equals n, so swapping a and b
        // would flip it.
        const kit::Float3 a = deform(v.position.xyz() + tangent * 0.002f, v, t) - p;
        const kit::Float3 b = deform(v.position.xyz() + bitangent * 0.002f, v, t) - p;
        const kit::Float3 c = kit::cross(a, b);
        // A pure rotation gives about 0.002² = 4e-6, well above the limit; a collapsed patch keeps
        // the authored normal.
        if (kit::length(c) > 1e-7f) {
            n = kit::normalize(c);
        }
    }
    // Negating x and exchanging y and z is a rotation, so handedness is kept. A vertex at the
    // pivot (0.1, -0.2, 0.05) becomes (-0.1, 0.05, -0.2), then (-0.1875, -0.0625, -0.225) after
    // offset and scale. The normal changes axes only.
    const kit::Float3 out = (kit::Float3{-p.x, p.z, p.y} - normalization.xyz()) * normalization.w;
    return {out.x, out.y, out.z, 1, -n.x, n.z, n.y, 0};
}

CatalogVertex authored(kit::Float3 at, float code, float amplitude = 0.4f)
{
    CatalogVertex v;
    v.position = {at, 1};
    v.normal = {0.3f, -0.2f, 0.9f, 1};
    v.articulation = {0.1f, -0.2f, 0.05f, code};
    v.parameters = {0.5f, amplitude, 1.3f, 0.4f};
    return v;
}

CollectionPreviewMesh movingMesh(std::size_t count)
{
    CollectionPreviewMesh mesh;
    mesh.authoredVertices.emplace();
    for (std::size_t i = 0; i < count; ++i) {
        const float f = float(i);
        // The codes cycle, so 40 vertices give 14 rigid, 13 turning and 13 swinging ones.
        const float code = i % 3 == 0 ? 0.0f : i % 3 == 1 ? 11.0f : 13.0f;
        mesh.authoredVertices->push_back(
            authored({0.3f * std::sin(f), 0.2f * std::cos(1.7f * f), 0.01f * f}, code));
    }
    mesh.normalization = {0.05f, 0.1f, -0.02f, 1.25f};
    return mesh;
}

std::shared_ptr<kit::ComputePipelineState> posePipeline()
{
    return headlessDevice()->makeComputePipelineState(*testing_support::worldLibrary(), "collectionPose");
}

TEST(CollectionPreviewMotionTest, KernelFramesMatchTheDeformationOnTheCpu)
{
    const CollectionPreviewMesh mesh = movingMesh(40);
    const auto frames = Motion::frames(mesh, *headlessDevice(), posePipeline());
    ASSERT_EQ(frames.size(), Motion::frameCount);
    for (std::size_t k = 0; k < frames.size(); ++k) {
        ASSERT_EQ(frames[k].size(), 40u * 32u);
        for (std::size_t i = 0; i < 40; ++i) {
            float got[8];
            std::memcpy(got, frames[k].data() + 32 * i, 32);
            // Frames lie 0.375 seconds apart, so the last, frame 16, is the pose at 6 seconds.
            const auto want = pose((*mesh.authoredVertices)[i], float(k) * 0.375f, mesh.normalization);
            for (int c = 0; c < 4; ++c) {
                EXPECT_NEAR(got[c], want[c], 1e-5f) << "frame " << k << " vertex " << i;
            }
            // Normals get a wider tolerance because differencing positions only 0.002 apart
            // magnifies float rounding.
            for (int c = 4; c < 8; ++c) {
                EXPECT_NEAR(got[c], want[c], 2e-3f) << "frame " << k << " vertex " << i;
            }
        }
    }
    // Split frame by frame when one dispatch would need too many work groups: the same bytes.
    EXPECT_EQ(Motion::frames(mesh, *headlessDevice(), posePipeline(), 1), frames);
}

TEST(CollectionPreviewMotionTest, MeshesThatCannotMoveGetNoFrames)
{
    CollectionPreviewMesh rigid = movingMesh(6);
    for (auto& v : *rigid.authoredVertices) {
        // The boundary value: the reference treats a vertex as moving only above 0.5.
        v.articulation.w = 0.5f;
    }
    CollectionPreviewMesh keepsake;
    keepsake.vertices.resize(3);
    CollectionPreviewMesh empty = [] {
        CollectionPreviewMesh m;
        m.authoredVertices.emplace();
        return m;
    }();
    for (const CollectionPreviewMesh* mesh : {&rigid, &keepsake, &empty}) {
        EXPECT_TRUE(Motion::frames(*mesh, *headlessDevice(), posePipeline()).empty());
    }
    // This mesh can move, so the null pipeline alone accounts for the empty result.
    EXPECT_TRUE(Motion::frames(movingMesh(6), *headlessDevice(), nullptr).empty());
}

TEST(CollectionPreviewMotionTest, LoopWeightsEaseForwardAndBack)
{
    struct Case {
        double elapsed;
        std::size_t frame;
    };
    for (const Case c : {Case{0, 0}, Case{3, 8}, Case{6, 16}, Case{9, 8}, Case{12, 0}}) {
        const auto w = Motion::weights(c.elapsed);
        ASSERT_EQ(w.size(), 17u);
        for (std::size_t i = 0; i < w.size(); ++i) {
            EXPECT_NEAR(w[i], i == c.frame ? 1.0f : 0.0f, 1e-6f) << "e = " << c.elapsed << ", frame " << i;
        }
    }
    const auto between = Motion::weights(1.5);
    // At 1.5 seconds this is 16 × (1 - 0.7071) / 2 = 2.34, so frame 2 weighs 0.66 and frame 3
    // weighs 0.34.
    const double position = 16 * (1 - std::cos(2 * std::numbers::pi * 1.5 / 12)) / 2;
    const auto lower = static_cast<std::size_t>(position);
    EXPECT_NEAR(between[lower] + between[lower + 1], 1.0f, 1e-6f);
    EXPECT_NEAR(between[lower + 1], position - double(lower), 1e-6);
}

TEST(CollectionPreviewMotionTest, InstallNeedsSeventeenFramesAndGeometry)
{
    const auto framesOf = [](std::size_t n) {
        return std::vector<std::vector<std::uint8_t>>(n, std::vector<std::uint8_t>(64));
    };
    // One frame too few and one too many: both must leave the node untouched, even though it has
    // geometry.
    for (const std::size_t n : {16u, 18u}) {
        auto node = kit::SceneNode::make();
        node->geometry = std::make_shared<kit::SceneGeometry>();
        Motion::install(framesOf(n), *node);
        EXPECT_FALSE(node->morpher);
        EXPECT_FALSE(node->hasActions());
    }
    auto bare = kit::SceneNode::make();
    Motion::install(framesOf(17), *bare);
    EXPECT_FALSE(bare->morpher);

    auto node = kit::SceneNode::make();
    node->geometry = std::make_shared<kit::SceneGeometry>();
    Motion::install(framesOf(17), *node);
    ASSERT_TRUE(node->morpher);
    EXPECT_EQ(node->morpher->weights()[0], 1.0f);
    EXPECT_TRUE(node->hasAction(std::string(Motion::actionKey)));
    node->advanceActions(100); // the loop starts here
    // Elapsed time counts from the first advance: 103 - 100 = 3 seconds, which lands exactly on
    // frame 8.
    node->advanceActions(103);
    EXPECT_EQ(node->morpher->weights()[8], 1.0f);
    node->advanceActions(106);
    EXPECT_EQ(node->morpher->weights()[16], 1.0f);
}

} // namespace
