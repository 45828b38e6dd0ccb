/*
 * Generates the whole catalog: for each listed species it builds a fine and a coarse mesh, chooses
 * a place on or around the globe, and appends the geometry to one shared pack. The manifest entry
 * records where each level lies in that pack, so the entry and the pack must be filled in step.
 * Places are derived from the species number and the ground height, not from random numbers, so
 * they repeat from run to run.
 */
#include "CatalogContent.hpp"

#include "CatalogIdentity.hpp"
#include "CatalogMeshBuilder.hpp"
#include "ContentMath.hpp"
#include "LifeForms.hpp"
#include "WorldProp.hpp"

#include "velmora/world/planet/DazirGeometry.hpp"

#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <string>
#include <array>

namespace dazir_content {

namespace {

using kit::Float3;
using kit::Float4;
using velmora::CatalogAsset;
using velmora::CatalogVertex;

// Affects only the scale, and only for numbers that no earlier rule in scaleOf has settled.
bool isBoat(int n)
{
    return n == 8 || n == 10 || n == 11 || n == 12 || n == 44;
}

CatalogMeshBuilder buildSpecies(int number, CatalogMeshBuilder::Detail detail)
{
    CatalogMeshBuilder mesh(detail);
    // The builders are tried in turn and the first to accept the number ends the search. If none
    // does, the exception also ends makeCatalog, so a species without a model cannot slip through.
    if (!species::buildSurfaceSpecies(number, mesh) && !species::buildUnderwaterSpecies(number, mesh) &&
        !species::buildShoreSpecies(number, mesh) && !species::buildLandSpecies(number, mesh) &&
        !species::buildSkySpecies(number, mesh)) {
        throw std::runtime_error("no model for catalog number " + std::to_string(number));
    }
    return mesh;
}

std::vector<std::vector<float>> boundsOf(const std::vector<CatalogVertex>& vertices)
{
    // Starts from the first vertex, so the list must not be empty. The result is the low corner,
    // then the high one.
    Float3 low = vertices[0].position.xyz(), high = low;
    for (const CatalogVertex& v : vertices) {
        low = {std::min(low.x, v.position.x), std::min(low.y, v.position.y), std::min(low.z, v.position.z)};
        high = {std::max(high.x, v.position.x), std::max(high.y, v.position.y),
                std::max(high.z, v.position.z)};
    }
    return {{low.x, low.y, low.z}, {high.x, high.y, high.z}};
}

// Deterministic directions spread over the sphere (a golden-angle spiral).
Float3 spiral(int i, int count)
{
    // The half step keeps the points off the poles: with a count of 500, the first height is 0.999
    // and the last -0.999.
    const float z = 1 - 2 * (static_cast<float>(i) + 0.5f) / static_cast<float>(count);
    const float r = std::sqrt(std::max(0.0f, 1 - z * z));
    const float theta = static_cast<float>(i) * 2.3999632f;
    return kit::normalize({r * std::cos(theta), z, r * std::sin(theta)});
}

// The deepest ground height within `radius` of a direction, sampled on two rings and the centre.
float highestGround(Float3 d, float radius)
{
    const auto frame = velmora::DazirGeometry::SurfaceFrame::at(d);
    float highest = groundWithContinents(d);
    // Together with the centre this makes 33 samples. Taking the maximum means that a limit met by
    // the result is met at every sample, though a narrow peak between them can go unseen.
    for (const float ring : {radius * 0.5f, radius}) {
        for (int k = 0; k < 16; ++k) {
            const float a = 2 * pi * static_cast<float>(k) / 16;
            const Float3 p =
                kit::normalize(d + (frame.tangent * std::cos(a) + frame.bitangent * std::sin(a)) * ring);
            highest = std::max(highest, groundWithContinents(p));
        }
    }
    return highest;
}

std::optional<Float3> findDirection(int number, const std::function<bool(Float3)>& fits)
{
    constexpr int count = 6000;
    for (int k = 0; k < count; ++k) {
        // The number sets the starting point and 13 the stride. As 13 shares no factor with 6000,
        // every direction is tried once before giving up. Number 8 starts at 7016 % 6000 = 1016
        // and goes on to 1029.
        const Float3 d = spiral((number * 877 + k * 13) % count, count);
        if (fits(d)) {
            return d;
        }
    }
    return std::nullopt;
}

// Where the asset of this number and zone stands, floats, swims, flies or orbits.
std::vector<float> anchorOf(int number, std::string_view zone,
                            std::optional<std::vector<float>>& groundNormal)
{
    if (zone == "land") {
        // Accepts low, dry ground where no sample nearby rises 0.004 or more above the spot.
        const auto d = findDirection(number, [](Float3 d) {
            const float h = groundWithContinents(d);
            return h > 0.008f && h < 0.06f && highestGround(d, 0.004f) - h < 0.004f && d.z > -0.2f;
        });
        const Float3 p = *d * (1 + groundWithContinents(*d));
        // Only land assets get a normal, and it is the direction from the globe's centre, not the
        // slope of the terrain.
        groundNormal = std::vector<float>{d->x, d->y, d->z};
        return {p.x, p.y, p.z};
    }
    if (zone == "surface" || zone == "underwater") {
        // The whole disc of this reach must be deep water, so numbers 10 and 11 need as much room
        // as the underwater species.
        const float reach = (number == 10 || number == 11) ? 0.05f : zone == "underwater" ? 0.05f : 0.02f;
        const auto d = findDirection(
            number, [reach](Float3 d) { return highestGround(d, reach) < -0.016f && d.z > 0.2f; });
        // The search keeps the sampled bed below radius 0.984, so even an anchor at 0.985 stays
        // above it.
        const float length = zone == "surface" ? 1.0f : (number == 14 ? 0.992f : 0.985f);
        return {d->x * length, d->y * length, d->z * length};
    }
    // Sky and all remaining zones need no ground test. In space the number also spreads the
    // distance from 1.45 to 1.57: number 8 gives 1.45 + 0.02 * 1 = 1.47.
    const Float3 d = spiral((number * 389) % 500, 500);
    const float length = zone == "sky" ? 1.09f : 1.45f + 0.02f * static_cast<float>(number % 7);
    return {d.x * length, d.y * length, d.z * length};
}

float scaleOf(int number, std::string_view zone)
{
    // The order of these tests matters: the first match wins, so these two numbers keep their
    // scale in any zone.
    if (number == 2 || number == 4) {
        return 0.012f;
    }
    if (zone == "land") {
        return 0.006f;
    }
    if (zone == "space") {
        return 0.03f;
    }
    // The reef's tall standing species keep their tops well under the sea surface above their anchor.
    if (number == 18 || number == 20 || number == 22 || number == 23 || number == 24) {
        return 0.006f;
    }
    return isBoat(number) ? 0.014f : 0.01f;
}

// Both levels of one species; a grounded model is set with its lowest point on the ground.
std::array<CatalogMeshBuilder, 2> levelsOf(const CatalogIdentity& species)
{
    std::array<CatalogMeshBuilder, 2> levels{
        buildSpecies(species.number, CatalogMeshBuilder::Detail::fine),
        buildSpecies(species.number, CatalogMeshBuilder::Detail::coarse)};
    if (species.zone == "land") {
        // Height is z in asset space. The fine level's lowest point moves both levels, so they
        // stay aligned with each other: a lowest z of -0.3 raises both by 0.3.
        const float lowest = boundsOf(levels[0].vertices())[0][2];
        for (CatalogMeshBuilder& level : levels) {
            level.shift({0, 0, -lowest});
        }
    }
    return levels;
}

} // namespace

Catalog makeCatalog()
{
    Catalog catalog;
    for (const CatalogIdentity& species : catalogIdentities) {
        const std::array<CatalogMeshBuilder, 2> levels = levelsOf(species);
        CatalogAsset asset;
        asset.number = species.number;
        asset.id = species.id;
        asset.name = species.name;
        asset.nameEn = species.nameEn;
        asset.zone = species.zone;
        asset.behavior = species.behavior;
        // Also fills in the ground normal, which stays empty for anything not on land.
        asset.anchor = anchorOf(species.number, species.zone, asset.groundNormal);
        asset.scale = scaleOf(species.number, species.zone);
        asset.heading = static_cast<float>(species.number) * 0.7f;
        if (const auto& glow = levels[0].glow()) {
            asset.glow = CatalogAsset::Glow{{glow->x, glow->y, glow->z}, {1.0f, 0.62f, 0.3f}, 2.5f};
        }
        for (const CatalogMeshBuilder& level : levels) {
            CatalogAsset::LOD lod;
            // The offsets are the pack's sizes before this level is added, so they must be read
            // before the insertions below.
            lod.vertexOffset = static_cast<std::int64_t>(catalog.pack.vertices.size());
            lod.vertexCount = static_cast<std::int64_t>(level.vertices().size());
            lod.indexOffset = static_cast<std::int64_t>(catalog.pack.indices.size());
            lod.indexCount = static_cast<std::int64_t>(level.indices().size());
            lod.bounds = boundsOf(level.vertices());
            lod.parts = level.parts();
            const auto first = static_cast<std::uint32_t>(catalog.pack.vertices.size());
            catalog.pack.vertices.insert(catalog.pack.vertices.end(), level.vertices().begin(),
                                         level.vertices().end());
            for (const std::uint32_t index : level.indices()) {
                // A level numbers its vertices from zero, while the pack's indices count from the
                // start of the whole pack. With 100 vertices already stored, index 2 becomes 102,
                // so vertexOffset must not be added again when these are used.
                catalog.pack.indices.push_back(first + index);
            }
            asset.lods.push_back(lod);
        }
        catalog.manifest.assets.push_back(asset);
    }
    // The totals cover both levels of every species, with three indices to a triangle.
    catalog.manifest.vertices = static_cast<std::int64_t>(catalog.pack.vertices.size());
    catalog.manifest.triangles = static_cast<std::int64_t>(catalog.pack.indices.size() / 3);
    return catalog;
}

} // namespace dazir_content
