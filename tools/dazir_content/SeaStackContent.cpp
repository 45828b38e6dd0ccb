/*
 * Builds a rock pillar at two levels of detail into one shared vertex and index array, and
 * describes each level in a manifest. A height and an angle give a radius from fixed sine waves,
 * the radius gives a surface point, and differences between close surface points give the normals.
 * Both levels sample the same surface, the far one with half the sides and half the rings. Each
 * level has to be measured straight after it is appended, because the measuring step reads up to
 * the current end of the vertex array.
 */
#include "SeaStackContent.hpp"

#include "ContentMath.hpp"

#include <algorithm>
#include <cmath>

namespace dazir_content {

namespace {

using kit::Float3;
using velmora::CatalogVertex;

constexpr float bottom = -0.12f;
constexpr float top = 0.98f;
constexpr std::uint32_t seed = 0x5EA57ACC;

// The pillar's radius at height z and angle a: tapering upwards, with ledges and a fixed irregular outline.
float radiusAt(float z, float a)
{
    // The taper runs from 0.342 at the foot (z = -0.12) to 0.232 at the top (z = 0.98). The waves
    // below can take away at most 0.095 together, so the radius stays positive and the wall never
    // reaches the axis.
    const float taper = 0.33f - 0.1f * z;
    const float ledges = 0.025f * std::sin(17.0f * z + 1.3f) + 0.015f * std::sin(41.0f * z);
    // The angle is multiplied by whole numbers so that the outline closes after a full turn; the
    // 2z term twists it with height.
    const float outline = 0.035f * std::sin(3.0f * a + 0.7f) + 0.02f * std::sin(5.0f * a + 2.0f * z);
    return taper + ledges + outline;
}

CatalogVertex rock(Float3 position, Float3 normal, float visibility)
{
    CatalogVertex v{};
    v.position = {position.x, position.y, position.z, 1};
    v.normal = {normal.x, normal.y, normal.z, std::clamp(visibility, 0.0f, 1.0f)};
    const float weathering = 0.04f * std::sin(9.0f * position.z);
    v.color = {0.33f + weathering, 0.30f + weathering, 0.26f, 6};
    v.material = {0.86f, 0, 0, 0};
    return v;
}

Float3 surfacePoint(float z, float a)
{
    const float r = radiusAt(z, a);
    return {r * std::cos(a), r * std::sin(a), z};
}

// One level: `sides` around, `rings` up, a cap on top and one under the water. Returns the index count.
std::uint32_t appendPillar(velmora::CatalogPack& pack, std::uint32_t sides, std::uint32_t rings)
{
    // Every index is built on this base, so it counts from the start of the whole pack, not from
    // the level's own first vertex.
    const auto base = static_cast<std::uint32_t>(pack.vertices.size());
    const auto startIndices = pack.indices.size();
    const float da = 2 * pi / static_cast<float>(sides);
    const float dz = (top - bottom) / static_cast<float>(rings);
    for (std::uint32_t i = 0; i <= rings; ++i) {
        const float z = bottom + dz * static_cast<float>(i);
        for (std::uint32_t k = 0; k < sides; ++k) {
            const float a = da * static_cast<float>(k);
            const Float3 p = surfacePoint(z, a);
            // Central differences along the angle and the height give two tangents. Around crossed
            // with up points out of the rock; the other order would turn the shading inside out.
            const Float3 around = surfacePoint(z, a + 0.01f) - surfacePoint(z, a - 0.01f);
            const Float3 up = surfacePoint(z + 0.01f, a) - surfacePoint(z - 0.01f, a);
            const Float3 n = kit::normalize(kit::cross(around, up));
            pack.vertices.push_back(rock(p, n, 0.55f + 0.45f * (z - bottom) / (top - bottom)));
        }
    }
    // The modulo joins the last side to the first, so no seam vertices are duplicated.
    const auto ringVertex = [&](std::uint32_t i, std::uint32_t k) { return base + i * sides + k % sides; };
    for (std::uint32_t i = 0; i < rings; ++i) {
        for (std::uint32_t k = 0; k < sides; ++k) {
            const std::uint32_t a = ringVertex(i, k), b = ringVertex(i, k + 1);
            const std::uint32_t c = ringVertex(i + 1, k), d = ringVertex(i + 1, k + 1);
            pack.indices.insert(pack.indices.end(), {a, b, c, b, d, c});
        }
    }
    const auto topCentre = static_cast<std::uint32_t>(pack.vertices.size());
    pack.vertices.push_back(rock({0, 0, top + 0.03f}, {0, 0, 1}, 1));
    const auto bottomCentre = static_cast<std::uint32_t>(pack.vertices.size());
    pack.vertices.push_back(rock({0, 0, bottom}, {0, 0, -1}, 0.5f));
    for (std::uint32_t k = 0; k < sides; ++k) {
        pack.indices.insert(pack.indices.end(), {ringVertex(rings, k), ringVertex(rings, k + 1), topCentre});
        // The ring is walked backwards here, since this cap is seen from below.
        pack.indices.insert(pack.indices.end(), {ringVertex(0, k + 1), ringVertex(0, k), bottomCentre});
    }
    return static_cast<std::uint32_t>(pack.indices.size() - startIndices);
}

velmora::DazirLandmarkManifest::LOD levelOf(const velmora::CatalogPack& pack, std::size_t firstVertex,
                                            std::size_t firstIndex, std::uint32_t indexCount)
{
    velmora::DazirLandmarkManifest::LOD lod;
    lod.indexOffset = static_cast<std::int64_t>(firstIndex);
    lod.indexCount = indexCount;
    lod.vertexOffset = static_cast<std::int64_t>(firstVertex);
    lod.vertexCount = static_cast<std::int64_t>(pack.vertices.size() - firstVertex);
    // Inverted limits let the first vertex set both corners of the box.
    std::vector<double> low(3, 1e9), high(3, -1e9);
    for (std::size_t v = firstVertex; v < pack.vertices.size(); ++v) {
        const kit::Float4 p = pack.vertices[v].position;
        const double xyz[3] = {p.x, p.y, p.z};
        for (int c = 0; c < 3; ++c) {
            low[c] = std::min(low[c], xyz[c]);
            high[c] = std::max(high[c], xyz[c]);
        }
    }
    lod.bounds = {low, high};
    return lod;
}

} // namespace

SeaStack makeSeaStack()
{
    SeaStack stack;
    velmora::CatalogPack& pack = stack.pack;
    const std::uint32_t nearCount = appendPillar(pack, 28, 16);
    const auto nearLevel = levelOf(pack, 0, 0, nearCount);
    const std::size_t farVertex = pack.vertices.size();
    const std::size_t farIndex = pack.indices.size();
    const std::uint32_t farCount = appendPillar(pack, 14, 8);
    const auto farLevel = levelOf(pack, farVertex, farIndex, farCount);
    auto& m = stack.manifest;
    m.vertices = static_cast<std::int64_t>(pack.vertices.size());
    // Both levels are counted: 952 near and 252 far triangles make 1204.
    m.triangles = static_cast<std::int64_t>(pack.indices.size() / 3);
    m.lods = {nearLevel, farLevel};
    m.attribution = "Made by Sorelle's own content tool (tools/dazir_content) from a procedural rock pillar";
    m.source = {"dazir_content", "sea-stack", std::to_string(seed)};
    return stack;
}

} // namespace dazir_content
