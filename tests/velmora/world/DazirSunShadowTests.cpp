// A software rasteriser keeps the still land's shadow between frames: drawing the land's triangles into the
// sun's map is the one cost of its frame that does not shrink with the picture. What is kept, when it is
// drawn again, the smaller map, and that a GPU's frame stays exactly as it was.
#include "FrameReadback.hpp"
#include "FrameRig.hpp"

#include "kit/gpu/CommandBuffer.hpp"
#include "velmora/world/frame/DazirSunShadowHold.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace velmora;
using testing_support::FrameRig;
using Variant = DazirShaderLibrary::Variant;

constexpr const char* stillLand = "Still land's shadow from the sun";
constexpr const char* shadow = "Directional shadow map";

// Uniforms with the sun at `degrees` round the y axis from +z, its view marked by `mark`.
DazirUniforms sunAt(float degrees, float mark)
{
    DazirUniforms u{};
    const float radians = degrees * 3.14159265f / 180;
    u.sun = {std::sin(radians), 0, std::cos(radians), 1};
    u.lightViewProjection = kit::Float4x4::identity();
    u.lightViewProjection.columns[3][0] = mark;
    u.model = kit::Float4x4::identity();
    return u;
}

TEST(DazirSunShadowHold, TheLandIsDrawnAgainOnlyWhenTheSunTurnsAStepOrThePlanetMoves)
{
    const struct {
        const char* what;
        float degrees;
        float mark;
        float modelShift;
        bool forgetFirst;
        bool draws;
        float heldMark; // the view the frame then reads its map with
    } steps[] = {
        {"the first frame draws", 10, 1, 0, false, true, 1},
        {"the same sun keeps the land", 10, 2, 0, false, false, 1},
        {"a sun turned less than the step keeps the held view", 10.4f, 3, 0, false, false, 1},
        {"a sun a step from the held one takes its own view", 10.6f, 4, 0, false, true, 4},
        {"the planet moved under the held view", 10.7f, 5, 0.25f, false, true, 4},
        {"nothing changed", 10.7f, 6, 0.25f, false, false, 4},
        {"a failed frame's drawing is not trusted", 10.7f, 7, 0.25f, true, true, 4},
    };
    DazirSunShadowHold hold;
    std::uint64_t draws = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        DazirUniforms u = sunAt(step.degrees, step.mark);
        u.model.columns[3][1] = step.modelShift;
        if (step.forgetFirst) {
            hold.forget();
        }
        EXPECT_EQ(hold.hold(u), step.draws);
        draws += step.draws ? 1 : 0;
        EXPECT_EQ(hold.landDraws(), draws);
        EXPECT_EQ(u.lightViewProjection.columns[3][0], step.heldMark);
        EXPECT_EQ(u.model.columns[3][1], step.modelShift) << "only the sun's view is held";
    }
}

DazirVertex vertex(float material, float growth = 0, float floating = 0)
{
    DazirVertex v{};
    v.properties = {material, growth, floating, 0};
    return v;
}

TEST(DazirSunShadowHold, OnlyTrianglesWhoseEveryVertexStandsStillAreKept)
{
    const std::vector<DazirVertex> vertices = {
        vertex(1),        // 0 rock
        vertex(2),        // 1 grass
        vertex(3),        // 2 plant grown from the start
        vertex(0),        // 3 sea
        vertex(3, 0.4f),  // 4 plant growing in with the richness
        vertex(9),        // 5 dolphin
        vertex(10),       // 6 fish
        vertex(4, 0, 1),  // 7 floating crate
        vertex(11, 0, 1), // 8 material 11 never floats
    };
    const std::vector<std::uint32_t> indices = {
        3, 3, 3,  // the sea, before the first index asked for
        0, 1, 2,  // still
        0, 1, 8,  // still
        0, 1, 3,  // a sea vertex
        0, 4, 1,  // growing
        5, 0, 1,  // swimming
        0, 6, 1,  // swimming
        7, 0, 1,  // floating
        0, 1, 99, // an index past the list
    };
    const auto split = DazirSharedResources::shadowIndices(vertices, indices, 3);
    EXPECT_EQ(split.still, (std::vector<std::uint32_t>{0, 1, 2, 0, 1, 8}));
    EXPECT_EQ(split.moving,
              (std::vector<std::uint32_t>{0, 1, 3, 0, 4, 1, 5, 0, 1, 0, 6, 1, 7, 0, 1, 0, 1, 99}));
}

// One frame encoded (never committed) by `renderer`; the labels of its passes.
std::vector<std::string> encodeLabels(DazirRenderer& renderer, const FrameRig& rig,
                                      std::shared_ptr<kit::CommandBuffer>* kept = nullptr)
{
    auto buffer = std::make_shared<kit::CommandBuffer>();
    renderer.ensureSceneTargets(480, 300);
    const DazirUniforms u = renderer.makeUniforms(480, 300);
    renderer.encodeFrame(*buffer, rig.surface.drawable, u, std::nullopt);
    std::vector<std::string> labels;
    for (const auto& pass : buffer->passes()) {
        labels.push_back(pass.label.str());
    }
    if (kept) {
        *kept = buffer;
    }
    return labels;
}

tessavin::WorldClimateState::Vector turned(tessavin::WorldClimateState::Vector sun, float degrees)
{
    const float r = degrees * 3.14159265f / 180;
    return {sun.x * std::cos(r) + sun.z * std::sin(r), sun.y, -sun.x * std::sin(r) + sun.z * std::cos(r)};
}

TEST(DazirSunShadowHold, ASoftwareRasteriserKeepsASmallerLandMapAndAGpuDrawsAsBefore)
{
    const struct {
        Variant variant;
        std::uint32_t samples;
        std::uint32_t mapSize;
        bool keepsLand;
    } rows[] = {
        {Variant::full, 4, 2048, false},
        {Variant::light, 1, 512, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.variant == Variant::light ? "light" : "full");
        FrameRig rig(row.samples, true, false, row.variant);
        auto renderer = rig.make();
        renderer->reducedMotion = true;
        EXPECT_EQ(renderer->shadowTexture()->descriptor().width, row.mapSize);
        EXPECT_EQ(renderer->shadowTexture()->descriptor().height, row.mapSize);
        EXPECT_EQ(renderer->stillLandShadowTexture() != nullptr, row.keepsLand);
        const auto& set = *rig.resources;
        EXPECT_EQ(set.stillLandIndexBuffer != nullptr, row.keepsLand) << "a GPU's set holds no split";
        EXPECT_EQ(set.shadowCopyPipeline != nullptr, row.keepsLand);

        std::shared_ptr<kit::CommandBuffer> first;
        const auto firstLabels = encodeLabels(*renderer, rig, &first);
        const auto secondLabels = encodeLabels(*renderer, rig);
        renderer->climate.sunDirection = turned(renderer->climate.sunDirection, 1.5f);
        const auto turnedLabels = encodeLabels(*renderer, rig);
        ASSERT_FALSE(firstLabels.empty());
        if (!row.keepsLand) {
            EXPECT_EQ(firstLabels[0], shadow);
            EXPECT_EQ(secondLabels, firstLabels);
            EXPECT_EQ(turnedLabels, firstLabels);
            continue;
        }
        EXPECT_EQ(firstLabels[0], stillLand) << "the first frame draws the land";
        EXPECT_EQ(firstLabels[1], shadow);
        EXPECT_EQ(std::vector<std::string>(firstLabels.begin() + 1, firstLabels.end()), secondLabels)
            << "the second frame keeps it";
        EXPECT_EQ(turnedLabels, firstLabels) << "a sun turned 1.5° draws it again";
        EXPECT_EQ(renderer->sunShadowHold().landDraws(), 2u);
        EXPECT_GT(set.stillLandIndexCount, set.movingLandIndexCount) << "most of the land stands still";
        EXPECT_EQ(set.stillLandIndexCount + set.movingLandIndexCount, set.indexCount - set.waterIndexCount);

        // The frame's map: the kept land's copy (a full-screen triangle), then the sea tiles and what
        // moves; never the whole mesh.
        const kit::CommandBuffer::Pass* pass = nullptr;
        for (const auto& p : first->passes()) {
            pass = p.label == shadow ? &p : pass;
        }
        ASSERT_NE(pass, nullptr);
        std::vector<std::uint32_t> drawn;
        bool copied = false;
        for (const kit::GpuCommand* c = first->passBegin(*pass); c != first->passEnd(*pass); ++c) {
            if (const auto* draw = std::get_if<kit::GpuCommand::Draw>(&c->call)) {
                copied = copied || (drawn.empty() && draw->vertexCount == 3);
            }
            if (const auto* indexed = std::get_if<kit::GpuCommand::DrawIndexed>(&c->call)) {
                drawn.push_back(indexed->indexCount);
            }
        }
        EXPECT_TRUE(copied);
        ASSERT_FALSE(drawn.empty());
        EXPECT_EQ(drawn.back(), set.movingLandIndexCount);
        EXPECT_EQ(std::count(drawn.begin(), drawn.end(), set.indexCount - set.waterIndexCount), 0);
    }
}

std::vector<float> depthTexels(const kit::Texture& texture)
{
    const std::uint32_t size = texture.descriptor().width;
    std::vector<float> texels(std::size_t{size} * size);
    texture.getBytes(texels.data(), std::size_t{size} * 4, 0, {0, 0, 0, size, size, 1}, 0, 0);
    return texels;
}

// The frame's map is the kept land with the sea and what moves drawn over it: nowhere farther from the sun
// than the land, and the land itself wherever it stands above the sea. A copy that misplaced the land
// (flipped, shifted, scaled) leaves sea where land stood above it.
TEST(DazirSunShadowHold, TheFramesMapHoldsTheKeptLandTexelForTexel)
{
    FrameRig rig(1, true, false, Variant::light);
    auto renderer = rig.make();
    renderer->reducedMotion = true;
    for (int frame = 0; frame < 2; ++frame) {
        ASSERT_EQ(renderer->drawFrame(rig.surface), DazirRenderer::FrameStatus::submitted);
    }
    auto wait = renderer->queue()->makeCommandBuffer();
    wait->commit();
    wait->waitUntilCompleted();
    EXPECT_EQ(renderer->sunShadowHold().landDraws(), 1u);
    const auto land = depthTexels(*renderer->stillLandShadowTexture());
    const auto frame = depthTexels(*renderer->shadowTexture());
    std::size_t landTexels = 0, farther = 0, same = 0, covered = 0;
    for (std::size_t i = 0; i < land.size(); ++i) {
        covered += frame[i] < 1 ? 1 : 0;
        if (land[i] >= 1) {
            continue;
        }
        ++landTexels;
        farther += frame[i] > land[i] ? 1 : 0;
        same += frame[i] == land[i] ? 1 : 0;
    }
    std::cout << "land texels " << landTexels << ", the land's own depth in the frame's map " << same
              << ", farther " << farther << ", map texels covered " << covered << "\n";
    EXPECT_GT(landTexels, land.size() / 100) << "the land is in its map";
    EXPECT_GT(covered, land.size() / 4) << "the sea's disc is in the frame's map";
    EXPECT_EQ(farther, 0u);
    EXPECT_GT(same, landTexels / 4) << "the land above the sea comes through as it was drawn";
}

} // namespace
