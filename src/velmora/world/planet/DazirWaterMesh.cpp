/*
 * Cuts a unit sphere's grid into tiles and picks, for each frame, the index runs to draw. The
 * constructor measures each tile's bounds and then writes every tile's triangles once per density
 * level, in the same tile order, so that ranges() can find a block by arithmetic alone. ranges()
 * brings the camera, sun and frustum into the sphere's local space, chooses one level for the
 * whole sphere and tests each tile against it. The caller passes back the level it returned last
 * time, which keeps the choice steady.
 */
#include "velmora/world/planet/DazirWaterMesh.hpp"

#include "velmora/world/core/DazirMatrix.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velmora {

namespace {

using DazirMatrix::inverse;
using DazirMatrix::multiply;
using DazirMatrix::transform;
using kit::Float3;
using kit::Float4;
using kit::Float4x4;

// A row has 512 cells and 513 vertices: the last column repeats the first one's position, so the
// last sector needs no wrap-around. With 257 rows that makes 131,841 vertices.
constexpr int columns = 513;
// Radians, about 7.7 degrees, added to the horizon angle in cameraMaySee().
constexpr float horizonMargin = 0.133964f;

// j runs from the +y pole (0) to the -y pole (256), k once round the axis. Point (128, 0) is (1,
// 0, 0).
Float3 gridPoint(int j, int k)
{
    const float theta = std::numbers::pi_v<float> * static_cast<float>(j) / 256;
    const float phi = 2 * std::numbers::pi_v<float> * static_cast<float>(k) / 512;
    return {std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
}

float angleBetween(Float3 a, Float3 b)
{
    // Both arguments must be unit vectors. Rounding can push their dot product just past 1, where
    // acos would give NaN, hence the clamp.
    return std::acos(kit::clampf(kit::dot(a, b), -1, 1));
}

// Appends a tile's block, extending the last range when the block follows it directly.
void appendBlock(std::vector<DazirWaterMesh::Range>& ranges, std::uint32_t start, std::uint32_t end)
{
    if (!ranges.empty() && ranges.back().end == start) {
        ranges.back().end = end;
    } else {
        ranges.push_back({start, end});
    }
}

} // namespace

DazirWaterMesh::DazirWaterMesh()
{
    tiles_.reserve(512);
    for (int band = 0; band < 16; ++band) {
        for (int sector = 0; sector < 32; ++sector) {
            Float3 sum{0, 0, 0};
            for (int j = 16 * band; j <= 16 * band + 16; ++j) {
                for (int k = 16 * sector; k <= 16 * sector + 16; ++k) {
                    sum += gridPoint(j, k);
                }
            }
            Tile tile;
            tile.direction = kit::normalize(sum);
            // 289 is 17 × 17: a tile's points include both edges, so neighbours share their border
            // points.
            tile.boundCenter = sum / 289;
            for (int j = 16 * band; j <= 16 * band + 16; ++j) {
                for (int k = 16 * sector; k <= 16 * sector + 16; ++k) {
                    const Float3 p = gridPoint(j, k);
                    tile.angularRadius = std::max(tile.angularRadius, angleBetween(tile.direction, p));
                    tile.boundRadius = std::max(tile.boundRadius, kit::length(p - tile.boundCenter));
                }
            }
            tile.boundRadius += 0.0045f;
            tiles_.push_back(tile);
        }
    }
    // 512 tiles × (256 + 64 + 16) cells × 6 indices.
    indices_.reserve(1'032'192);
    for (std::size_t level = 0; level < strides.size(); ++level) {
        const int t = strides[level];
        const int cells = 16 / t;
        // The levels start at 0, 786,432 and 983,040, with 1,536, 384 and 96 indices per tile.
        levelOffsets_[level] = static_cast<std::uint32_t>(indices_.size());
        tileIndexCounts_[level] = static_cast<std::uint32_t>(cells * cells * 6);
        for (int band = 0; band < 16; ++band) {
            for (int sector = 0; sector < 32; ++sector) {
                for (int a = 0; a < cells; ++a) {
                    for (int c = 0; c < cells; ++c) {
                        // Coarser levels skip vertices of the same grid. At stride 4 in the first
                        // tile, a = 0 and c = 1 give i0 = 4, i2 = 8, i1 = 2056 and i3 = 2060; the
                        // two triangles share the edge i1–i2 and wind the same way.
                        const auto i0 =
                            static_cast<std::uint32_t>((16 * band + a * t) * columns + (16 * sector + c * t));
                        const auto i1 = i0 + static_cast<std::uint32_t>(columns * t);
                        const auto i2 = i0 + static_cast<std::uint32_t>(t);
                        const auto i3 = i1 + static_cast<std::uint32_t>(t);
                        indices_.insert(indices_.end(), {i0, i2, i1, i2, i3, i1});
                    }
                }
            }
        }
    }
}

std::array<Float4, 6> DazirWaterMesh::frustumPlanes(const Float4x4& m)
{
    auto row = [&](int r) {
        return Float4{m.columns[0][r], m.columns[1][r], m.columns[2][r], m.columns[3][r]};
    };
    const Float4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    auto add = [](Float4 a, Float4 b) { return Float4{a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; };
    auto sub = [](Float4 a, Float4 b) { return Float4{a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; };
    // A point is inside when -w ≤ x ≤ w, so r3 + r0 and r3 - r0 are both non-negative on it; y
    // works alike. Depth starts at 0, so the near plane is r2 alone.
    std::array<Float4, 6> planes = {add(r3, r0), sub(r3, r0), add(r3, r1), sub(r3, r1), r2, sub(r3, r2)};
    for (Float4& plane : planes) {
        const float length = kit::length(plane.xyz());
        // Unit normals make the plane test a true distance, comparable with boundRadius. A zero
        // normal is left alone to avoid dividing by zero.
        if (length > 0) {
            plane = {plane.x / length, plane.y / length, plane.z / length, plane.w / length};
        }
    }
    return planes;
}

bool DazirWaterMesh::cameraMaySee(const Tile& tile, Float3 eye, const std::array<Float4, 6>* planes)
{
    const float distance = kit::length(eye);
    // From distance 2 the horizon lies at acos(0.49775) + 0.133964, about 1.184 radians, and a
    // tile is dropped only when its nearest edge is further round. At or below 0.9955 there is no
    // horizon to compute and the test is skipped.
    if (distance > 0.9955f) {
        const float horizon = std::acos(std::min(0.9955f / distance, 1.0f)) + horizonMargin;
        if (tile.angularRadius + horizon < angleBetween(tile.direction, eye / distance)) {
            return false;
        }
    }
    if (planes != nullptr) {
        for (const Float4& plane : *planes) {
            // Drops a tile only when its whole bounding sphere is behind one plane, so some tiles
            // near the frustum's corners are kept though out of view.
            if (kit::dot(plane.xyz(), tile.boundCenter) + plane.w < -tile.boundRadius) {
                return false;
            }
        }
    }
    return true;
}

int DazirWaterMesh::level(float d, int previous)
{
    int chosen = 0;
    // Each switch to a coarser level needs a larger distance than staying there. At 3.15, a
    // previous level of 1 stays 1 and a previous level of 2 stays 2, so a camera hovering near a
    // limit does not flicker between densities.
    if (d > (previous < 2 ? 3.22f : 3.1f)) {
        chosen = 2;
    } else if (d > (previous < 1 ? 2.5f : 2.38f)) {
        chosen = 1;
    }
    return std::clamp(chosen, 0, 2);
}

int DazirWaterMesh::ranges(const Float4x4& model, const Float4x4& viewProjection, Float3 camera, Float3 sun,
                           int previousLevel, Ranges& out) const
{
    const Float4x4 toLocal = inverse(model);
    const Float3 eye = transform(toLocal, Float4(camera, 1)).xyz();
    const int chosen = level(kit::length(eye), previousLevel);
    // Including the model matrix puts the planes in local space, where the tile bounds already
    // are.
    const auto planes = frustumPlanes(multiply(viewProjection, model));
    // w = 0 leaves out the translation, as the sun is a direction.
    const Float3 light = kit::normalize(transform(toLocal, Float4(sun, 0)).xyz());
    const std::uint32_t count = tileIndexCounts_[static_cast<std::size_t>(chosen)];
    const std::uint32_t offset = levelOffsets_[static_cast<std::size_t>(chosen)];
    out.camera.clear();
    out.light.clear();
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        // Tile 3 at level 1 starts at 786,432 + 3 × 384 = 787,584. Visiting tiles in index order
        // is what lets appendBlock() merge neighbours.
        const std::uint32_t start = offset + static_cast<std::uint32_t>(i) * count;
        if (cameraMaySee(tiles_[i], eye, &planes)) {
            appendBlock(out.camera, start, start + count);
        }
        // 1.70476 radians is about 97.7 degrees, so the selection reaches somewhat past the
        // quarter turn where the sphere turns from the sun.
        if (angleBetween(light, tiles_[i].direction) <= tiles_[i].angularRadius + 1.70476f) {
            appendBlock(out.light, start, start + count);
        }
    }
    return chosen;
}

} // namespace velmora
