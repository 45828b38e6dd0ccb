/*
 * Scatters plants over the continents and joins them with the terrain into one mesh.
 * buildVegetation() walks a square of cells per continent, and plantCell() tries one hashed
 * position in each, asks landSample() for the ground there and hands accepted plants to the
 * builder. Because the hash depends only on continent and cell, repeated builds place the same
 * plants. While continents are off landSample() finds nothing, so the result is empty.
 */
#include "velmora/world/planet/DazirContinents.hpp"
#include "velmora/world/planet/DazirFloraBuilder.hpp"

#include <cmath>

namespace velmora::DazirContinents {

namespace {

using DazirContinentLayout::Kind;
using kit::Float3;

void plantCell(FloraBuilder& builder, const Continent& c, int n, int i, int j, float seedBase)
{
    const float k = seedBase + 127.0f * j + 317.0f * i;
    // Jitters the candidate within its own cell, inside ±0.95 coast units: with n = 25, j = 0 and
    // a hash of 0.5, u is 0.02 * 1.9 - 0.95 = -0.912.
    const float u = ((hash(k) + j) / n) * 1.9f - 0.95f;
    const float v = ((hash(k + 1) + i) / n) * 1.9f - 0.95f;
    const Float3 dir = direction(c, {u * c.entry.halfWidth, v * c.entry.halfDepth});
    const auto s = landSample(dir);
    if (!s || s->height <= 0.007f || s->basin >= 0.035f || kit::dot(s->normal, dir) <= 0.92f ||
        s->biome == Biome::alpine) {
        return;
    }
    const float density = s->biome == Biome::forest ? 0.58f : 0.24f;
    const float cluster = 0.5f + 0.5f * std::sin(14 * u + 1.7f * std::sin(11 * v)) * std::cos(13 * v - 2 * u);
    // cluster runs from 0 to 1, so a forest candidate survives with a chance of about 0.22 to 0.74
    // and others with 0.09 to 0.31, which forms groves and clearings.
    if (!(hash(k + 2) < (0.38f + 0.9f * cluster) * density)) {
        return;
    }
    builder.origin = s->direction * (1 + s->height);
    builder.up = dir;
    // Near the poles +y is almost parallel to dir and their cross product would shrink towards
    // zero, so +x stands in.
    const Float3 ref = std::fabs(dir.y) > 0.95f ? Float3{1, 0, 0} : Float3{0, 1, 0};
    builder.right = kit::normalize(kit::cross(ref, dir));
    builder.forward = kit::cross(builder.right, dir);
    const float seed = 6.28f * hash(k + 5);
    if (s->biome == Biome::forest) {
        builder.tree(0.02f + 0.019f * hash(k + 4), seed, false);
    } else if (s->biome == Biome::savanna && hash(k + 3) > 0.4f) {
        builder.tree(0.02f + 0.014f * hash(k + 4), seed, true);
    } else {
        builder.shrub(0.005f + 0.007f * hash(k + 4), seed,
                      s->biome == Biome::grassland || s->biome == Biome::lakeshore);
    }
}

} // namespace

float hash(float k)
{
    const float x = std::sin(k * 12.9898f + 78.233f) * 43758.5453f;
    // Subtracting the floor also brings negative values into range: -2.25 becomes 0.75.
    return x - std::floor(x);
}

Vegetation buildVegetation()
{
    FloraBuilder builder;
    for (const Continent& c : continents()) {
        const int n = c.entry.kind == Kind::highland ? 30 : 25;
        const float seedBase = static_cast<float>((c.index + 1) * 7919);
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                plantCell(builder, c, n, i, j, seedBase);
            }
        }
    }
    return {std::move(builder.vertices), std::move(builder.indices)};
}

const Vegetation& vegetation()
{
    // The switch is read once, at the first call; later changes do not alter the kept result.
    static const Vegetation built = isEnabled() ? buildVegetation() : Vegetation{};
    return built;
}

DazirMesh makeMesh()
{
    if (!isEnabled()) {
        return {};
    }
    const Terrain& ground = terrain();
    // Built for this mesh and dropped with it: the program uploads the mesh once, and a cached copy of the
    // plants would hold about 12 MB for the rest of its life.
    const Vegetation plants = buildVegetation();
    DazirMesh mesh;
    mesh.vertices = ground.vertices;
    mesh.vertices.insert(mesh.vertices.end(), plants.vertices.begin(), plants.vertices.end());
    mesh.indices = ground.indices;
    // Plant indices count from zero, so they are shifted past the terrain's vertices they now
    // follow.
    const auto offset = static_cast<std::uint32_t>(ground.vertices.size());
    for (const std::uint32_t index : plants.indices) {
        mesh.indices.push_back(index + offset);
    }
    return mesh;
}

} // namespace velmora::DazirContinents
