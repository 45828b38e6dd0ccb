#include "velmora/world/planet/DazirLandTiles.hpp"

#include "velmora/world/core/DazirMatrix.hpp"
#include "velmora/world/core/DazirPatchSimplifier.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <future>
#include <numbers>
#include <thread>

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

DazirLandTiles::DazirLandTiles(std::span<const DazirVertex> vertices, std::span<const std::uint32_t> indices,
                               float pastHorizon)
    : pastHorizon_(pastHorizon)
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
    // Tile after tile, a block of the grid at a time, so each block's tiles lie side by side in the list.
    for (int blockBand = 0; blockBand < landBands; blockBand += clusterSide) {
        for (int blockSector = 0; blockSector < landSectors; blockSector += clusterSide) {
            Cluster cluster;
            cluster.firstTile = static_cast<std::uint32_t>(tiles_.size());
            const auto clusterStart = static_cast<std::uint32_t>(indices_.size());
            for (int band = blockBand; band < blockBand + clusterSide; ++band) {
                for (int sector = blockSector; sector < blockSector + clusterSide; ++sector) {
                    const auto& group = grouped[static_cast<std::size_t>(band * landSectors + sector)];
                    if (group.empty()) {
                        continue;
                    }
                    const auto start = static_cast<std::uint32_t>(indices_.size());
                    indices_.insert(indices_.end(), group.begin(), group.end());
                    tiles_.push_back(bound(vertices, start));
                }
            }
            cluster.endTile = static_cast<std::uint32_t>(tiles_.size());
            if (cluster.endTile > cluster.firstTile) {
                cluster.whole = bound(vertices, clusterStart);
                clusters_.push_back(cluster);
            }
        }
    }
    simplifyAll(vertices);
}

DazirLandTiles::Tile DazirLandTiles::bound(std::span<const DazirVertex> vertices, std::uint32_t start) const
{
    const std::span<const std::uint32_t> group(indices_.data() + start, indices_.size() - start);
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
    tile.range = {start, static_cast<std::uint32_t>(indices_.size())};
    tile.coarse = tile.range;
    return tile;
}

void DazirLandTiles::simplifyAll(std::span<const DazirVertex> vertices)
{
    // Every tile, and every block of more than one tile (one of a single tile has nothing more to gain).
    std::vector<Tile*> parts;
    for (Tile& tile : tiles_) {
        parts.push_back(&tile);
    }
    for (Cluster& cluster : clusters_) {
        if (cluster.endTile - cluster.firstTile > 1) {
            parts.push_back(&cluster.whole);
        }
    }
    // As few triangles as the error allows: the frames choose the level by what that error shows. The parts
    // are independent, so a few threads share them; the first picture waits for this.
    std::vector<DazirPatchSimplifier::Result> coarse(parts.size());
    const std::size_t workers = std::clamp<std::size_t>(std::thread::hardware_concurrency() / 2, 1, 4);
    std::vector<std::future<void>> running;
    for (std::size_t worker = 0; worker < workers; ++worker) {
        running.push_back(std::async(std::launch::async, [&, worker] {
            for (std::size_t k = worker; k < parts.size(); k += workers) {
                const Tile& part = *parts[k];
                const std::span<const std::uint32_t> full(indices_.data() + part.range.start,
                                                          part.range.end - part.range.start);
                coarse[k] = DazirPatchSimplifier::simplify(vertices, full, 0, coarseErrorLimit);
            }
        }));
    }
    for (auto& done : running) {
        done.get();
    }
    // The coarse lists follow the full list in the buffer.
    const auto fullCount = static_cast<std::uint32_t>(indices_.size());
    for (std::size_t k = 0; k < parts.size(); ++k) {
        Tile& part = *parts[k];
        if (coarse[k].indices.size() < part.range.end - part.range.start) {
            part.coarse.start = fullCount + static_cast<std::uint32_t>(coarseIndices_.size());
            coarseIndices_.insert(coarseIndices_.end(), coarse[k].indices.begin(), coarse[k].indices.end());
            part.coarse.end = fullCount + static_cast<std::uint32_t>(coarseIndices_.size());
            part.coarseError = coarse[k].error;
        }
    }
    for (Cluster& cluster : clusters_) {
        if (cluster.endTile - cluster.firstTile == 1) {
            cluster.whole = tiles_[cluster.firstTile];
        }
    }
}

bool DazirLandTiles::cameraMaySee(const Tile& tile, Float3 eye, const std::array<kit::Float4, 6>* planes,
                                  float pastHorizon)
{
    const float distance = kit::length(eye);
    if (distance > landSeaFloor) {
        // A point of height h hides behind a sphere of radius r from an eye at distance d once it lies more
        // than acos(r / d) + acos(r / h) round the centre from the eye.
        const float horizon = std::acos(landSeaFloor / distance) +
                              std::acos(landSeaFloor / std::max(tile.height, landSeaFloor));
        if (tile.angularRadius + horizon + landHorizonMargin + pastHorizon <
            landAngle(tile.direction, eye / distance)) {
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
    const auto chosen = [&](const Tile& tile) -> const DazirWaterMesh::Range& {
        return tile.coarse != tile.range && coarseUnnoticed(tile, mvp, drawnSize) ? tile.coarse : tile.range;
    };
    const auto append = [&out](const DazirWaterMesh::Range& range) {
        if (!out.empty() && out.back().end == range.start) {
            out.back().end = range.end;
        } else {
            out.push_back(range);
        }
    };
    out.clear();
    for (const Cluster& cluster : clusters_) {
        if (!cameraMaySee(cluster.whole, eye, &planes, pastHorizon_)) {
            continue;
        }
        const auto tiles = std::span(tiles_).subspan(cluster.firstTile, cluster.endTile - cluster.firstTile);
        // The block's own coarse list where the picture cannot tell it either and it holds fewer triangles
        // than the block's tiles in sight would (at the horizon or the view's edge it may not).
        if (cluster.whole.coarse != cluster.whole.range && coarseUnnoticed(cluster.whole, mvp, drawnSize)) {
            std::uint32_t tileCount = 0;
            for (const Tile& tile : tiles) {
                if (cameraMaySee(tile, eye, &planes, pastHorizon_)) {
                    tileCount += chosen(tile).end - chosen(tile).start;
                }
            }
            if (cluster.whole.coarse.end - cluster.whole.coarse.start < tileCount) {
                append(cluster.whole.coarse);
                continue;
            }
        }
        for (const Tile& tile : tiles) {
            if (cameraMaySee(tile, eye, &planes, pastHorizon_)) {
                append(chosen(tile));
            }
        }
    }
}

} // namespace velmora
