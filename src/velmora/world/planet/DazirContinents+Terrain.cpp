/*
 * Turns the analytic height field into a triangle mesh and answers ground queries against those
 * same triangles. buildContinent() samples field() on a square grid, stores the radii and emits
 * vertices and triangles for cells that are not wholly deep under water. landSample() later finds
 * the cell under a direction and intersects the ray with its triangle, using the cached radii. The
 * two must agree on grid mapping, cell diagonal and continent order, or objects placed by
 * landSample() float above or sink into the drawn ground.
 */
#include "velmora/world/planet/DazirContinents.hpp"

#include "kit/foundation/Numeric.hpp"

#include <cmath>
#include <limits>

namespace velmora::DazirContinents {

namespace {

using DazirContinentLayout::Kind;
using kit::Float2;
using kit::Float3;
using kit::Float4;

constexpr std::uint32_t unassigned = std::numeric_limits<std::uint32_t>::max();

Float2 gridTangent(const Continent& c, int column, int row)
{
    // Column 0 lies at -1.32 half widths, column 110 at the centre and column 220 at +1.32.
    // landSample() inverts this formula, so change both together.
    return {c.entry.halfWidth * (gridSpacing * column - gridHalfExtent),
            c.entry.halfDepth * (gridSpacing * row - gridHalfExtent)};
}

Float3 groundPoint(const Continent& c, Float2 t)
{
    return direction(c, t) * (1 + field(c, t).height);
}

DazirVertex terrainVertex(const Continent& c, Float2 t, const Field& sample)
{
    const Float3 dir = direction(c, t);
    constexpr float step = 0.0015f;
    // The normal comes from central differences of the smooth field, not from the mesh faces. The
    // step is under half the finest grid spacing (0.30 * 0.012 = 0.0036), so the probes stay close
    // to their own vertex.
    const Float3 east = groundPoint(c, t + Float2{step, 0}) - groundPoint(c, t - Float2{step, 0});
    const Float3 north = groundPoint(c, t + Float2{0, step}) - groundPoint(c, t - Float2{0, step});
    Float3 normal = kit::normalize(kit::cross(north, east));
    // With these axes north × east points towards the planet's centre, so the flip is the usual
    // case, not an exception.
    if (kit::dot(dir, normal) < 0) {
        normal = -normal;
    }
    const float up = std::max(kit::dot(dir, normal), 0.0f);
    const Float3 colour = terrainColor(c, t, sample.height, 1 - up);
    DazirVertex vertex;
    vertex.position = Float4(dir * (1 + sample.height), 1);
    vertex.normal = Float4(normal, 0);
    vertex.color = Float4(colour, 0.8f + 0.2f * up);
    vertex.properties = Float4(1, -static_cast<float>(static_cast<int>(c.entry.kind)), 0, sample.basin);
    vertex.anchor = Float4(dir, 1);
    return vertex;
}

// Appends a triangle turned so that it faces away from the planet's centre.
void appendOutward(Terrain& terrain, std::uint32_t a, std::uint32_t b, std::uint32_t c)
{
    const Float3 pa = terrain.vertices[a].position.xyz();
    const Float3 pb = terrain.vertices[b].position.xyz();
    const Float3 pc = terrain.vertices[c].position.xyz();
    const Float3 face = kit::cross(pb - pa, pc - pa);
    // The sum of the corners points outward from the planet's centre; a face against it gets its
    // last two corners swapped, which reverses the winding.
    if (kit::dot(face, pa + pb + pc) < 0) {
        terrain.indices.insert(terrain.indices.end(), {a, c, b});
    } else {
        terrain.indices.insert(terrain.indices.end(), {a, b, c});
    }
}

void buildContinent(const Continent& c, Terrain& terrain)
{
    std::vector<Field> samples(std::size_t(gridSize) * gridSize);
    std::vector<float> radii(samples.size());
    for (int row = 0; row < gridSize; ++row) {
        for (int column = 0; column < gridSize; ++column) {
            const std::size_t at = std::size_t(row) * gridSize + column;
            samples[at] = field(c, gridTangent(c, column, row));
            radii[at] = 1 + samples[at].height;
        }
    }
    // Radii are kept for the whole grid, skipped cells included, because landSample() may land on
    // any of them. The list grows in continents() order, so Continent::index finds the right grid.
    terrain.heights.push_back(radii);
    std::vector<std::uint32_t> map(samples.size(), unassigned);
    auto vertexAt = [&](int column, int row) {
        const std::size_t at = std::size_t(row) * gridSize + column;
        // A grid point gets its vertex on first use, so neighbouring cells share it and points
        // used by no cell add none. The stored number counts from the start of the whole terrain,
        // which keeps the second continent's indices valid.
        if (map[at] == unassigned) {
            map[at] = static_cast<std::uint32_t>(terrain.vertices.size());
            terrain.vertices.push_back(terrainVertex(c, gridTangent(c, column, row), samples[at]));
        }
        return map[at];
    };
    auto heightAt = [&](int column, int row) { return samples[std::size_t(row) * gridSize + column].height; };
    for (int row = 0; row + 1 < gridSize; ++row) {
        for (int column = 0; column + 1 < gridSize; ++column) {
            // A cell is dropped only when all four corners are at least 0.01 below sea level. One
            // higher corner keeps it, so the mesh runs on under the water instead of ending at the
            // shoreline.
            if (heightAt(column, row) <= -0.01f && heightAt(column + 1, row) <= -0.01f &&
                heightAt(column, row + 1) <= -0.01f && heightAt(column + 1, row + 1) <= -0.01f) {
                continue;
            }
            const std::uint32_t a = vertexAt(column, row);
            const std::uint32_t b = vertexAt(column + 1, row);
            const std::uint32_t cc = vertexAt(column, row + 1);
            const std::uint32_t d = vertexAt(column + 1, row + 1);
            // Both triangles share the diagonal from (column + 1, row) to (column, row + 1).
            // landSample() assumes this split.
            appendOutward(terrain, a, cc, b);
            appendOutward(terrain, b, d, cc);
        }
    }
}

// The order of the tests matters: low ground is beach even inside a basin, and high ground on the
// highland is alpine before lakeshore is considered. Other limits are fractions of the continent's
// height scale. On the volcano (0.132) a height of 0.05 gives rel 0.38, hence forest; the same
// height on the highland (0.102) gives 0.49, which is forest only outside basins and where up
// exceeds 0.88.
Biome biomeOf(const Continent& c, float height, float basin, float up)
{
    if (height < 0.0065f) {
        return Biome::beach;
    }
    const float rel = height / c.entry.height;
    if (c.entry.kind == Kind::volcano) {
        if (rel > 0.64f) {
            return Biome::alpine;
        }
        if (rel > 0.43f) {
            return Biome::moorland;
        }
        return rel > 0.17f ? Biome::forest : Biome::savanna;
    }
    if (rel > 0.8f) {
        return Biome::alpine;
    }
    if (basin > 0.02f) {
        return Biome::lakeshore;
    }
    return (1 - up < 0.12f && rel > 0.3f) ? Biome::forest : Biome::grassland;
}

} // namespace

// Layers tints from the lowland colour upwards, each mix painting over the previous ones, so sand
// near the sea covers even steep rock. The height bands straddle the limits in biomeOf(), for
// example 0.40 to 0.48 around the moorland limit of 0.43; move them together or plants and ground
// colour drift apart. `slope` is 1 minus the normal's upward part, 0 on level ground.
Float3 terrainColor(const Continent& c, Float2 t, float h, float slope)
{
    const Float2 p = t / c.entry.halfDepth;
    const float rel = h / c.entry.height;
    Float3 col;
    if (c.entry.kind == Kind::highland) {
        const float a = kit::smoothstep<float>(0.10f, 0.35f, rel);
        const float b = kit::smoothstep<float>(0.30f, 0.42f, rel);
        const float cc = 1 - kit::smoothstep<float>(0.62f, 0.74f, rel);
        const float d = kit::smoothstep<float>(0.70f, 0.86f, rel);
        col = kit::mix({0.40f, 0.48f, 0.24f}, {0.30f, 0.43f, 0.19f}, a);
        col = kit::mix(col, {0.16f, 0.29f, 0.14f}, 0.7f * b * cc);
        col = kit::mix(col, {0.44f, 0.42f, 0.36f}, d);
        if (field(c, t).basin > 0.02f) {
            col = kit::mix(col, {0.33f, 0.31f, 0.24f}, 0.5f);
        }
    } else {
        const float e = kit::smoothstep<float>(0.15f, 0.22f, rel);
        const float f = kit::smoothstep<float>(0.40f, 0.48f, rel);
        const float g = kit::smoothstep<float>(0.58f, 0.68f, rel);
        const float k = kit::smoothstep<float>(0.12f, 0.20f, rel);
        const float l = kit::smoothstep<float>(0.80f, 0.92f, rel);
        const float n =
            0.5f + 0.5f * std::sin(23 * p.x + 2 * std::sin(17 * p.y)) * std::cos(21 * p.y - 5 * p.x);
        const float streak = kit::smoothstep<float>(0.62f, 0.80f, n);
        col = kit::mix({0.48f, 0.53f, 0.25f}, {0.21f, 0.36f, 0.18f}, e);
        col = kit::mix(col, {0.45f, 0.43f, 0.30f}, f);
        col = kit::mix(col, {0.33f, 0.30f, 0.29f}, g);
        col = kit::mix(col, {0.22f, 0.21f, 0.21f}, 0.6f * l);
        col = kit::mix(col, {0.36f, 0.38f, 0.19f}, 0.55f * (1 - k) * streak);
    }
    const float rock = 0.72f * kit::smoothstep<float>(0.18f, 0.42f, slope);
    col = kit::mix(col, {0.40f, 0.38f, 0.34f}, rock);
    const float sand = 1 - kit::smoothstep<float>(0.0035f, 0.0075f, h);
    col = kit::mix(col, {0.63f, 0.58f, 0.44f}, sand);
    // The same offset goes to all three channels, so it varies brightness, by at most 0.048 either
    // way.
    const float jitter = 0.03f * std::sin(11.3f * p.x + 0.7f) * std::cos(9.1f * p.y - 0.2f) +
                         0.018f * std::sin(31 * p.x - 27 * p.y);
    return col + Float3{jitter, jitter, jitter};
}

Terrain buildTerrain()
{
    Terrain terrain;
    for (const Continent& c : continents()) {
        buildContinent(c, terrain);
    }
    return terrain;
}

const Terrain& terrain()
{
    static const Terrain built = buildTerrain();
    return built;
}

std::optional<LandSample> landSample(Float3 query)
{
    // Checking the switch first means that a query never triggers the costly terrain build while
    // continents are off.
    if (!isEnabled() || continents().empty()) {
        return std::nullopt;
    }
    const Float3 n = kit::normalize(query);
    for (const Continent& c : continents()) {
        const auto t = tangentPoint(c, n);
        if (!t) {
            continue;
        }
        const float gx = (t->x / c.entry.halfWidth + gridHalfExtent) / gridSpacing;
        const float gz = (t->y / c.entry.halfDepth + gridHalfExtent) / gridSpacing;
        // Written as a negated range test so that NaN coordinates are rejected too.
        if (!(gx >= 0 && gx <= gridSize - 1 && gz >= 0 && gz <= gridSize - 1)) {
            continue;
        }
        // The last grid line belongs to the last cell: gx = 220 gives j = 219 and fx = 1, so
        // corner j + 1 stays inside the grid.
        const int j = std::min(static_cast<int>(std::floor(gx)), gridSize - 2);
        const int i = std::min(static_cast<int>(std::floor(gz)), gridSize - 2);
        const float fx = gx - j, fz = gz - i;
        const auto& radii = terrain().heights[static_cast<std::size_t>(c.index)];
        auto corner = [&](int column, int row) {
            return direction(c, gridTangent(c, column, row)) * radii[std::size_t(row) * gridSize + column];
        };
        // Straight lines stay straight in the gnomonic plane, so this test picks exactly the
        // triangle the ray passes through. With gx = 10.3 and gz = 20.4 the sum is 0.7, which
        // selects corners (10,20), (10,21) and (11,20).
        const bool lower = fx + fz <= 1;
        const Float3 v0 = lower ? corner(j, i) : corner(j + 1, i);
        const Float3 v1 = corner(j, i + 1);
        const Float3 v2 = lower ? corner(j + 1, i) : corner(j + 1, i + 1);
        const Float3 N = kit::cross(v1 - v0, v2 - v0);
        const float facing = kit::dot(n, N);
        if (std::fabs(facing) <= 1e-12f) {
            continue;
        }
        // The ray n * r meets the triangle's plane where r = dot(v0, N) / dot(n, N). N's length
        // cancels, so it need not be normalized first; subtracting 1 turns the radius into a
        // height above sea level.
        const float height = kit::dot(v0, N) / facing - 1;
        Float3 normal = kit::normalize(N);
        if (kit::dot(n, normal) < 0) {
            normal = -normal;
        }
        const float up = std::max(kit::dot(n, normal), 0.0f);
        const float basin = field(c, *t).basin;
        // Height and normal come from the flat triangle, basin from the analytic field. Ground
        // from 0 to 0.0015 is above sea level yet does not count as land.
        return LandSample{std::string(c.entry.id),       n,    height, normal, height > 0.0015f,
                          biomeOf(c, height, basin, up), basin};
    }
    return std::nullopt;
}

} // namespace velmora::DazirContinents
