#include "velmora/world/DazirLandTiles.hpp"

#include "velmora/world/DazirMatrix.hpp"
#include "velmora/world/DazirPatchSimplifier.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace velmora {

namespace {

using kit::Float3;

constexpr int landBands = 64;
constexpr int landSectors = 128;
// The sea's landLowest surface: nothing past the horizon it makes can be seen over it.
constexpr float landSeaFloor = 0.9955f;
// Room for the sea's horizon tiles and for rounding.
constexpr float landHorizonMargin = 0.02f;

float landAngle(Float3 a, Float3 b)
{
    return std::acos(kit::clampf(kit::dot(a, b), -1, 1));
}

Float3 landLowest(Float3 a, Float3 b)
{
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}

Float3 landHighest(Float3 a, Float3 b)
{
    return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}

std::size_t landTileOf(Float3 point)
{
    const float length = kit::length(point);
    if (length <= 0) {
        return 0;
    }
    const float theta = std::acos(kit::clampf(point.y / length, -1, 1));
    float phi = std::atan2(point.z, point.x);
    if (phi < 0) {
        phi += 2 * std::numbers::pi_v<float>;
    }
    const int band =
        std::clamp(static_cast<int>(theta / std::numbers::pi_v<float> * landBands), 0, landBands - 1);
    const int sector =
        std::clamp(static_cast<int>(phi / (2 * std::numbers::pi_v<float>)*landSectors), 0, landSectors - 1);
    return static_cast<std::size_t>(band * landSectors + sector);
}

float landRowLength(const kit::Float4x4& m, int row)
{
    return kit::length(Float3{m.columns[0][row], m.columns[1][row], m.columns[2][row]});
}

} // namespace

DazirLandTiles::DazirLandTiles(std::span<const DazirVertex> vertices, std::span<const std::uint32_t> indices)
{
    std::array<std::vector<std::uint32_t>, landBands * landSectors> grouped;
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const Float3 centre = (vertices[indices[i]].position.xyz() + vertices[indices[i + 1]].position.xyz() +
                               vertices[indices[i + 2]].position.xyz()) /
                              3;
        auto& into = grouped[landTileOf(centre)];
        into.insert(into.end(), indices.begin() + static_cast<std::ptrdiff_t>(i),
                    indices.begin() + static_cast<std::ptrdiff_t>(i + 3));
    }
    indices_.reserve(indices.size());
    for (const auto& group : grouped) {
        if (group.empty()) {
            continue;
        }
        Tile tile;
        Float3 sum{0, 0, 0};
        Float3 low = vertices[group.front()].position.xyz();
        Float3 high = low;
        for (const std::uint32_t index : group) {
            const Float3 p = vertices[index].position.xyz();
            sum += p;
            low = landLowest(low, p);
            high = landHighest(high, p);
        }
        tile.direction = kit::normalize(sum);
        tile.boundCenter = (low + high) / 2;
        for (const std::uint32_t index : group) {
            const Float3 p = vertices[index].position.xyz();
            tile.angularRadius = std::max(tile.angularRadius, landAngle(tile.direction, p / kit::length(p)));
            tile.height = std::max(tile.height, kit::length(p));
            tile.boundRadius = std::max(tile.boundRadius, kit::length(p - tile.boundCenter));
        }
        tile.range.start = static_cast<std::uint32_t>(indices_.size());
        indices_.insert(indices_.end(), group.begin(), group.end());
        tile.range.end = static_cast<std::uint32_t>(indices_.size());
        tile.coarse = tile.range;
        // As few triangles as the error allows: the frames choose the level by what that error shows.
        auto coarse = DazirPatchSimplifier::simplify(vertices, group, 0, coarseErrorLimit);
        if (coarse.indices.size() < group.size()) {
            // Counted from the coarse list's start here; moved past the full list once that is whole.
            tile.coarse.start = static_cast<std::uint32_t>(coarseIndices_.size());
            coarseIndices_.insert(coarseIndices_.end(), coarse.indices.begin(), coarse.indices.end());
            tile.coarse.end = static_cast<std::uint32_t>(coarseIndices_.size());
            tile.coarseError = coarse.error;
        }
        tiles_.push_back(tile);
    }
    const auto fullCount = static_cast<std::uint32_t>(indices_.size());
    for (Tile& tile : tiles_) {
        if (tile.coarse != tile.range) {
            tile.coarse.start += fullCount;
            tile.coarse.end += fullCount;
        }
    }
}

bool DazirLandTiles::cameraMaySee(const Tile& tile, Float3 eye, const std::array<kit::Float4, 6>* planes)
{
    const float distance = kit::length(eye);
    if (distance > landSeaFloor) {
        // A point of height h hides behind a sphere of radius r from an eye at distance d once it lies more
        // than acos(r / d) + acos(r / h) round the centre from the eye.
        const float horizon = std::acos(landSeaFloor / distance) +
                              std::acos(landSeaFloor / std::max(tile.height, landSeaFloor));
        if (tile.angularRadius + horizon + landHorizonMargin < landAngle(tile.direction, eye / distance)) {
            return false;
        }
    }
    if (planes != nullptr) {
        for (const kit::Float4& plane : *planes) {
            if (kit::dot(plane.xyz(), tile.boundCenter) + plane.w < -tile.boundRadius) {
                return false;
            }
        }
    }
    return true;
}

bool DazirLandTiles::coarseUnnoticed(const Tile& tile, const kit::Float4x4& mvp, kit::Float2 drawnSize)
{
    // A shift of e in the sea's space moves a point at clip depth w by at most |row| · e / w in normalised
    // device units along x (row 0) and y (row 1); half the drawn size turns those into pixels. The tile's
    // nearest point has the smallest w; one at or behind the eye is never coarse.
    const Float3 depthRow{mvp.columns[0][3], mvp.columns[1][3], mvp.columns[2][3]};
    const float nearest =
        kit::dot(depthRow, tile.boundCenter) + mvp.columns[3][3] - kit::length(depthRow) * tile.boundRadius;
    if (nearest <= 0) {
        return false;
    }
    const float pixelsPerUnit =
        std::max(landRowLength(mvp, 0) * drawnSize.x, landRowLength(mvp, 1) * drawnSize.y) / 2;
    return tile.coarseError * pixelsPerUnit <= unnoticedPixels * nearest;
}

void DazirLandTiles::ranges(const kit::Float4x4& model, const kit::Float4x4& viewProjection, Float3 camera,
                            kit::Float2 drawnSize, std::vector<DazirWaterMesh::Range>& out) const
{
    const Float3 eye = DazirMatrix::transform(DazirMatrix::inverse(model), kit::Float4(camera, 1)).xyz();
    const kit::Float4x4 mvp = DazirMatrix::multiply(viewProjection, model);
    const auto planes = DazirWaterMesh::frustumPlanes(mvp);
    out.clear();
    for (const Tile& tile : tiles_) {
        if (!cameraMaySee(tile, eye, &planes)) {
            continue;
        }
        const DazirWaterMesh::Range& range =
            tile.coarse != tile.range && coarseUnnoticed(tile, mvp, drawnSize) ? tile.coarse : tile.range;
        if (!out.empty() && out.back().end == range.start) {
            out.back().end = range.end;
        } else {
            out.push_back(range);
        }
    }
}

} // namespace velmora
