#include "FrameRig.hpp"

#include "kit/gpu/CommandBuffer.hpp"
#include "velmora/world/planet/DazirGeometry.hpp"
#include "velmora/world/planet/DazirLandTiles.hpp"
#include "velmora/world/core/DazirMatrix.hpp"
#include "velmora/world/core/DazirPatchSimplifier.hpp"
#include "velmora/world/frame/DazirRenderer.hpp"
#include "velmora/world/frame/DazirSharedResources.hpp"
#include "velmora/world/planet/DazirWaterMesh.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <set>
#include <utility>
#include <vector>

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
    // A point on the sea floor `angle` round from +x: from a camera at 3 on +x the sea's horizon lies about
    // 1.25 round.
    const auto floorAt = [](float angle) {
        DazirLandTiles::Tile tile;
        tile.direction = {std::cos(angle), 0, std::sin(angle)};
        tile.height = 0.97f;
        return tile;
    };
    struct Case {
        const char* what;
        Float3 eye;
        DazirLandTiles::Tile tile;
        bool seen;
        float pastHorizon = 0;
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
             // What lies on the sea floor is seen through the water a little past the horizon.
             Case{"the sea floor just past the horizon, seen through the sea",
                  {3, 0, 0},
                  floorAt(1.4f),
                  true,
                  0.25f},
             Case{"the same floor where the sea hides it", {3, 0, 0}, floorAt(1.4f), false},
             Case{"the sea floor well past the horizon", {3, 0, 0}, floorAt(1.6f), false, 0.25f},
         }) {
        EXPECT_EQ(DazirLandTiles::cameraMaySee(c.tile, c.eye, nullptr, c.pastHorizon), c.seen) << c.what;
    }
    // A view that holds only x > 2 leaves the land below out.
    const auto planes = DazirWaterMesh::frustumPlanes(wideView());
    EXPECT_TRUE(DazirLandTiles::cameraMaySee(front, {3, 0, 0}, &planes));
    std::array<kit::Float4, 6> beyond = planes;
    beyond[0] = {1, 0, 0, -2}; // x − 2 ≥ 0
    EXPECT_FALSE(DazirLandTiles::cameraMaySee(front, {3, 0, 0}, &beyond));

    std::vector<DazirWaterMesh::Range> drawn;
    tiles.ranges(Float4x4::identity(), wideView(), {3, 0, 0}, {544, 344}, drawn);
    std::uint32_t count = 0;
    for (const auto& range : drawn) {
        count += range.end - range.start;
    }
    EXPECT_EQ(count, 6u) << "the front island and the peak, not the far side";
}

using kit::Float2;
using Range = DazirWaterMesh::Range;

constexpr Float2 drawnAtTheFloor{544, 344}; // the smallest picture a software rasteriser's frames use
// The overview: the camera's field of view and its distance from the planet's centre.
constexpr float overviewFieldOfView = 48 * std::numbers::pi_v<float> / 180;
constexpr float overviewDistance = 3.65f;

// The still land of the world the program shows, grouped as the program groups it.
struct RealLand {
    const DazirGeometry::World& world = testing_support::contentWorld();
    DazirSharedResources::ShadowIndices split =
        DazirSharedResources::shadowIndices(world.vertices, world.indices, world.waterIndexCount);
    DazirLandTiles tiles{world.vertices, split.still};

    static const RealLand& shared()
    {
        static const RealLand land;
        return land;
    }
};

// The tile's triangles at one level, as the index buffer (`indices()` then `coarseIndices()`) holds them.
std::vector<std::uint32_t> landLevel(const DazirLandTiles& tiles, Range range)
{
    const auto full = static_cast<std::uint32_t>(tiles.indices().size());
    const auto& list = range.start >= full && range.end > full ? tiles.coarseIndices() : tiles.indices();
    const std::uint32_t offset = &list == &tiles.indices() ? 0 : full;
    return {list.begin() + (range.start - offset), list.begin() + (range.end - offset)};
}

// The edges with a triangle on one side only, vertices named by where they stand: a list that names two
// vertices at one place (a crease in the colours or normals) is still closed there, so only a gap in the
// surface counts.
std::set<std::pair<std::uint32_t, std::uint32_t>>
openEdges(std::span<const DazirVertex> vertices, std::span<const std::uint32_t> triangles,
          std::map<std::array<float, 3>, std::uint32_t>& places)
{
    const auto place = [&](std::uint32_t index) {
        const kit::Float4& p = vertices[index].position;
        return places.try_emplace({p.x, p.y, p.z}, static_cast<std::uint32_t>(places.size())).first->second;
    };
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> uses;
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t a = place(triangles[i + k]), b = place(triangles[i + (k + 1) % 3]);
            ++uses[std::minmax(a, b)];
        }
    }
    std::set<std::pair<std::uint32_t, std::uint32_t>> open;
    for (const auto& [edge, count] : uses) {
        if (count == 1) {
            open.insert(edge);
        }
    }
    return open;
}

std::uint32_t drawnIndices(const std::vector<Range>& ranges)
{
    std::uint32_t count = 0;
    for (const Range& range : ranges) {
        count += range.end - range.start;
    }
    return count;
}

Float4x4 viewFrom(Float3 eye, Float3 target, Float2 drawn)
{
    const Float3 forward = kit::normalize(target - eye);
    const Float3 up = std::abs(forward.y) > 0.9f ? Float3{1, 0, 0} : Float3{0, 1, 0};
    return DazirMatrix::multiply(DazirRenderer::projection(overviewFieldOfView, drawn.x, drawn.y),
                                 DazirRenderer::lookAt(eye, target, up));
}

// The tile of the real land whose coarse list leaves out the most triangles while moving its surface by no
// more than `error`.
const DazirLandTiles::Tile& mostSimplifiedTile(const DazirLandTiles& tiles, float error)
{
    const auto saved = [error](const DazirLandTiles::Tile& tile) {
        return tile.coarseError > error
                   ? 0
                   : (tile.range.end - tile.range.start) - (tile.coarse.end - tile.coarse.start);
    };
    return *std::max_element(tiles.tiles().begin(), tiles.tiles().end(),
                             [&](const auto& a, const auto& b) { return saved(a) < saved(b); });
}

// The coarse lists of the real land: far fewer triangles, each tile's and each block's open edges exactly
// those of its full list (so a coarse one meets a full neighbour without a gap), no surface moved past the
// limit, and a block's list coarser again than its tiles' (their borders inside the block are free to go).
TEST(DazirLandTiles, TheCoarseLandHoldsFarFewerTrianglesAndEveryTileKeepsItsBorder)
{
    const RealLand& land = RealLand::shared();
    const DazirLandTiles& tiles = land.tiles;
    struct Level {
        const char* what;
        std::vector<DazirLandTiles::Tile> parts;
        double largestShare; // of the full list's triangles that the coarse lists may hold
        std::size_t full = 0, coarse = 0, cracked = 0;
    };
    std::vector<DazirLandTiles::Tile> blocks;
    for (const auto& cluster : tiles.clusters()) {
        blocks.push_back(cluster.whole);
    }
    std::map<std::array<float, 3>, std::uint32_t> places;
    for (Level& level : std::array{Level{"tiles", tiles.tiles(), 0.5}, Level{"blocks", blocks, 0.4}}) {
        for (const auto& part : level.parts) {
            const auto fullList = landLevel(tiles, part.range);
            const auto coarseList = landLevel(tiles, part.coarse);
            level.full += fullList.size();
            level.coarse += coarseList.size();
            EXPECT_LE(part.coarseError, DazirLandTiles::coarseErrorLimit) << level.what;
            if (openEdges(land.world.vertices, fullList, places) !=
                openEdges(land.world.vertices, coarseList, places)) {
                ++level.cracked;
            }
        }
        EXPECT_EQ(level.full, land.split.still.size()) << level.what;
        EXPECT_EQ(level.cracked, 0u) << level.what << " whose coarse list opens or closes an edge, of "
                                     << level.parts.size();
        EXPECT_LE(static_cast<double>(level.coarse), level.largestShare * static_cast<double>(level.full))
            << level.what << ": coarse " << level.coarse / 3 << " triangles of " << level.full / 3;
    }
}

// Which level a tile's triangles draw at: the coarse one only where the drawn picture moves no point by more
// than half a pixel, so the overview draws most of its land coarse and the camera by the sea keeps the land
// below it in full.
TEST(DazirLandTiles, FarTilesDrawTheirCoarseListAndNearOnesTheirFullOne)
{
    const RealLand& land = RealLand::shared();
    const DazirLandTiles& tiles = land.tiles;
    // The overview above the land's largest tile draws at most two fifths of what its tiles hold in full.
    const auto& largest =
        *std::max_element(tiles.tiles().begin(), tiles.tiles().end(), [](const auto& a, const auto& b) {
            return a.range.end - a.range.start < b.range.end - b.range.start;
        });
    const Float3 overviewEye = largest.direction * overviewDistance;
    const Float4x4 overview = viewFrom(overviewEye, Float3{0, 0, 0}, drawnAtTheFloor);
    const auto planes = DazirWaterMesh::frustumPlanes(overview);
    std::uint32_t seenInFull = 0;
    for (const auto& seen : tiles.tiles()) {
        if (DazirLandTiles::cameraMaySee(seen, overviewEye, &planes)) {
            seenInFull += seen.range.end - seen.range.start;
        }
    }
    std::vector<Range> overviewRanges;
    tiles.ranges(Float4x4::identity(), overview, overviewEye, drawnAtTheFloor, overviewRanges);
    EXPECT_LE(drawnIndices(overviewRanges) * 5, seenInFull * 2)
        << "the overview draws " << drawnIndices(overviewRanges) / 3 << " triangles of the " << seenInFull / 3
        << " its tiles hold";

    // A tile whose coarse list moves its surface by a thousandth of the sea's radius at most: from the
    // overview that is about a seventh of a pixel at the smallest drawn size, a third at the window's.
    const auto& tile = mostSimplifiedTile(tiles, 0.001f);
    ASSERT_NE(tile.coarse, tile.range) << "no tile of the real land has a coarse list";
    const Float3 at = tile.direction;
    const auto tileNumber = static_cast<std::uint32_t>(&tile - tiles.tiles().data());
    const auto& block = *std::find_if(tiles.clusters().begin(), tiles.clusters().end(), [&](const auto& b) {
        return b.firstTile <= tileNumber && tileNumber < b.endTile;
    });
    struct Case {
        const char* what;
        Float3 eye;
        Float2 drawn;
        bool coarse;
    };
    for (const Case& c : {
             Case{"the overview", at * overviewDistance, drawnAtTheFloor, true},
             Case{"the overview drawn at the window's full size", at * overviewDistance, {1360, 860}, true},
             Case{"just above the tile, by the sea", at * (tile.height + 0.01f), drawnAtTheFloor, false},
             Case{"the overview in a picture a thousand times larger",
                  at * overviewDistance,
                  {544'000, 344'000},
                  false},
         }) {
        const Float4x4 view = viewFrom(c.eye, Float3{0, 0, 0}, c.drawn);
        EXPECT_EQ(DazirLandTiles::coarseUnnoticed(tile, view, c.drawn), c.coarse) << c.what;
        std::vector<Range> drawn;
        tiles.ranges(Float4x4::identity(), view, c.eye, c.drawn, drawn);
        // Coarse, the tile may also be drawn as part of its block's coarse list.
        const auto covered = [&](Range range) {
            return std::any_of(drawn.begin(), drawn.end(),
                               [&](const Range& r) { return r.start <= range.start && range.end <= r.end; });
        };
        EXPECT_EQ(covered(tile.range), !c.coarse) << c.what << ": its full list";
        if (c.coarse) {
            EXPECT_TRUE(covered(tile.coarse) || covered(block.whole.coarse)) << c.what << ": no coarse list";
        }
    }
}

// The reef on the sea floor: a GPU draws it whole; a software rasteriser's set groups it by tile like the
// land, so its frames hand the driver only what the camera may see through the sea, coarse from afar, and
// the reef beneath the camera in full.
TEST(DazirLandTiles, ASoftwareRasteriserDrawsTheReefByTile)
{
    const auto gpu = testing_support::worldSet(4);
    EXPECT_EQ(gpu->reefTiles, nullptr);
    const auto light = testing_support::worldSet(1, false, DazirShaderLibrary::Variant::light);
    ASSERT_NE(light->reefTiles, nullptr);
    const DazirLandTiles& reef = *light->reefTiles;
    EXPECT_EQ(light->reefIndexCount, reef.indices().size()) << "the buffer starts with the whole reef";
    EXPECT_EQ(gpu->reefIndexCount, reef.indices().size()) << "every triangle once";

    const Float3 centre = DazirGeometry::reefCenter();
    const auto drawnFrom = [&](Float3 eye) {
        std::vector<Range> drawn;
        reef.ranges(Float4x4::identity(), viewFrom(eye, Float3{0, 0, 0}, drawnAtTheFloor), eye,
                    drawnAtTheFloor, drawn);
        return drawn;
    };
    const std::uint32_t whole = light->reefIndexCount;
    const std::uint32_t overview = drawnIndices(drawnFrom(centre * overviewDistance));
    EXPECT_GT(overview, 0u);
    EXPECT_LE(overview * 3, whole) << "the overview draws " << overview / 3 << " of " << whole / 3
                                   << " triangles";
    EXPECT_EQ(drawnIndices(drawnFrom(-centre * overviewDistance)), 0u) << "the far side draws no reef";

    // The reef's middle tile, from just above it by the sea, and from a camera turned away until the tile
    // lies a tenth of a radian past the sea's horizon (where the composite still shows it through the water).
    const auto& middle =
        *std::min_element(reef.tiles().begin(), reef.tiles().end(), [&](const auto& a, const auto& b) {
            return kit::dot(a.direction, centre) > kit::dot(b.direction, centre);
        });
    ASSERT_NE(middle.coarse, middle.range) << "the reef's middle tile has a coarse list";
    const auto middleNumber = static_cast<std::uint32_t>(&middle - reef.tiles().data());
    const auto& block = *std::find_if(reef.clusters().begin(), reef.clusters().end(), [&](const auto& b) {
        return b.firstTile <= middleNumber && middleNumber < b.endTile;
    });
    const auto covers = [](const std::vector<Range>& drawn, Range range) {
        return std::any_of(drawn.begin(), drawn.end(),
                           [&](const Range& r) { return r.start <= range.start && range.end <= r.end; });
    };
    const auto near = drawnFrom(middle.direction * 1.02f);
    EXPECT_TRUE(covers(near, middle.range)) << "the reef below the camera is drawn in full";
    const float horizon = std::acos(0.9955f / overviewDistance) + 0.02f + middle.angularRadius;
    const float turn = horizon + 0.1f;
    const Float3 side = kit::normalize(kit::cross(middle.direction, Float3{0, 1, 0}));
    const auto limb =
        drawnFrom((middle.direction * std::cos(turn) + side * std::sin(turn)) * overviewDistance);
    EXPECT_TRUE(covers(limb, middle.range) || covers(limb, middle.coarse) || covers(limb, block.whole.coarse))
        << "the reef by the limb is seen through the sea";

    // A frame's underwater view draws what the tiles choose: from the rig's overview a GPU draws the whole
    // reef, a software rasteriser a part of it.
    for (const auto variant : {DazirShaderLibrary::Variant::full, DazirShaderLibrary::Variant::light}) {
        const bool full = variant == DazirShaderLibrary::Variant::full;
        testing_support::FrameRig rig(full ? 4 : 1, true, false, variant);
        auto renderer = rig.make();
        kit::CommandBuffer buffer;
        renderer->ensureSceneTargets(480, 300);
        renderer->encodeFrame(buffer, rig.surface.drawable, renderer->makeUniforms(480, 300), std::nullopt);
        std::uint32_t reefDrawn = 0;
        for (const auto& pass : buffer.passes()) {
            for (const kit::GpuCommand* c = buffer.passBegin(pass); c != buffer.passEnd(pass); ++c) {
                const auto* draw = std::get_if<kit::GpuCommand::DrawIndexed>(&c->call);
                if (draw && draw->indexBuffer == rig.resources->reefIndexBuffer) {
                    reefDrawn += draw->indexCount;
                }
            }
        }
        if (full) {
            EXPECT_EQ(reefDrawn, whole);
        } else {
            EXPECT_GT(reefDrawn, 0u);
            EXPECT_LE(reefDrawn * 3, whole);
        }
    }
}

// A flat 9 × 9 patch, 0.04 across (about a tile), with its middle vertex raised by 0.002.
struct RaisedPatch {
    static constexpr int side = 9;
    static constexpr float spacing = 0.005f, raise = 0.002f;
    static constexpr std::uint32_t middle = side * side / 2;
    std::vector<DazirVertex> vertices;
    std::vector<std::uint32_t> indices;
    RaisedPatch()
    {
        for (int row = 0; row < side; ++row) {
            for (int column = 0; column < side; ++column) {
                DazirVertex v{};
                const bool raised = row == side / 2 && column == side / 2;
                v.position = {column * spacing, row * spacing, raised ? raise : 0, 1};
                vertices.push_back(v);
            }
        }
        for (std::uint32_t row = 0; row + 1 < side; ++row) {
            for (std::uint32_t column = 0; column + 1 < side; ++column) {
                const std::uint32_t corner = row * side + column;
                indices.insert(indices.end(), {corner, corner + 1, corner + side, corner + 1,
                                               corner + side + 1, corner + side});
            }
        }
    }
    bool onBorder(std::uint32_t index) const
    {
        const std::uint32_t row = index / side, column = index % side;
        return row == 0 || column == 0 || row == side - 1 || column == side - 1;
    }
};

// The simplifier's error is in the mesh's own units: a bump higher than the allowed error stays, a lower one
// goes; what it reports moved is within what was allowed; and the patch's border keeps every vertex.
TEST(DazirPatchSimplifier, MovesTheSurfaceNoFurtherThanAllowedAndKeepsTheBorder)
{
    const RaisedPatch patch;
    struct Case {
        float maxError;
        bool keepsTheBump;
    };
    for (const Case c : {Case{0.001f, true}, Case{0.004f, false}}) {
        const auto coarse = DazirPatchSimplifier::simplify(patch.vertices, patch.indices, 0, c.maxError);
        const std::set<std::uint32_t> kept(coarse.indices.begin(), coarse.indices.end());
        EXPECT_EQ(kept.count(RaisedPatch::middle) == 1, c.keepsTheBump) << "allowing " << c.maxError;
        EXPECT_LE(coarse.error, c.maxError);
        EXPECT_LT(coarse.indices.size(), patch.indices.size()) << "the flat parts collapse";
        for (std::uint32_t index = 0; index < patch.vertices.size(); ++index) {
            if (patch.onBorder(index)) {
                EXPECT_EQ(kept.count(index), 1u) << "border vertex " << index << " allowing " << c.maxError;
            }
        }
        std::map<std::array<float, 3>, std::uint32_t> places;
        EXPECT_EQ(openEdges(patch.vertices, coarse.indices, places),
                  openEdges(patch.vertices, patch.indices, places));
    }
}

} // namespace
