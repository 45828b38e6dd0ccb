/*
 * Builds the planet's vertex and index lists and answers height queries for placing things on it.
 * With an authored mesh, the result is a smooth water sphere followed by that mesh, the animals
 * and the continents, with indices shifted as they are joined. If loading fails, a single builder
 * makes a displaced ground sphere and stands ruins, a lighthouse, boats, trees and reeds on it.
 * Most placement leans on the island table and terrainHeight. Boats, trees and reeds draw in turn
 * from one seeded stream, so their order and number of draws decide where later ones stand.
 */
#include "velmora/world/planet/DazirGeometry.hpp"
#include "velmora/world/planet/DazirGeometry+Shared.hpp"

#include "kit/foundation/Log.hpp"
#include "velmora/world/core/DazirAssetLoader.hpp"
#include "velmora/world/planet/DazirContinents.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velmora::DazirGeometry {

using kit::Float3;
using kit::Float4;

namespace {

const kit::Log& logger()
{
    static const kit::Log log("Velmora", "geometry");
    return log;
}

// Appends another mesh, its indices moved past the vertices already held.
void append(std::vector<DazirVertex>& vertices, std::vector<std::uint32_t>& indices, const DazirMesh& mesh)
{
    // Taken before the insert, while the size still equals the index the first new vertex will
    // get; read afterwards it would point past the added mesh.
    const auto offset = static_cast<std::uint32_t>(vertices.size());
    vertices.insert(vertices.end(), mesh.vertices.begin(), mesh.vertices.end());
    indices.reserve(indices.size() + mesh.indices.size());
    for (const std::uint32_t index : mesh.indices) {
        indices.push_back(index + offset);
    }
}

// Ring 0 is the north pole and ring `rings` the south pole, and column `columns` comes round to
// column 0 again, so a full grid needs one more row and column than it has cells. Ring 64 of 256
// and column 128 of 512 give theta π/4 and phi π/2, so about (0, 0.707, 0.707).
Float3 sphereDirection(int ring, int rings, int column, int columns)
{
    const float theta = pi * static_cast<float>(ring) / static_cast<float>(rings);
    const float phi = 2 * pi * static_cast<float>(column) / static_cast<float>(columns);
    return {std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
}

// A point on the unit sphere from a height draw and an angle draw.
Float3 spherePoint(float y, float phi)
{
    // y must lie in [-1, 1] or the root is NaN; callers pass 2·draw − 1. An even draw of y spreads
    // points evenly by area, where an even draw of the polar angle would crowd the poles.
    const float ring = std::sqrt(1 - y * y);
    return {ring * std::cos(phi), y, ring * std::sin(phi)};
}

void addRuins(Builder& builder)
{
    const auto& table = islands();
    for (std::size_t k = 0; k < table.size(); ++k) {
        const float sigma = k == 0 ? 1.0f : 0.7f;
        const Float3 c = table[k].center;
        const SurfaceFrame frame = SurfaceFrame::at(kit::normalize(c));
        // The centre is already a unit vector, so scaling by 1 + height lifts it to the ground;
        // the clamp keeps the foot from sinking below sea level.
        const Float3 surface = c * (1 + std::max(terrainHeight(c), 0.0f));
        auto box = [&](Float3 offset, Float3 size, Float3 color, float material, float threshold,
                       std::optional<Float3> anchor) {
            // Offset and size shrink by the same factor, so the parts keep their fit on the
            // smaller islands.
            builder.addBox(surface + frame.apply(offset * sigma), size * sigma, frame, color, material,
                           threshold, anchor);
        };
        builder.addRuin(surface, frame, sigma, std::nullopt);
        // Four steps lead down and outwards, narrowing as they go: from y −0.018, z 0.068 and
        // width 0.1 to y −0.039, z 0.122 and width 0.07, before scaling.
        for (int s = 0; s < 4; ++s) {
            const auto fs = static_cast<float>(s);
            box({0, -0.018f - 0.007f * fs, 0.068f + 0.018f * fs}, {0.1f - 0.01f * fs, 0.01f, 0.018f},
                ruinStone, 2, 0, std::nullopt);
        }
        box({-0.025f, 0.029f, 0.018f}, {0.012f, 0.023f, 0.013f}, {1, 0.69f, 0.27f}, 5,
            0.03f + 0.04f * static_cast<float>(k), surface);
    }
}

// The tower is measured from the ground height, but the lantern box uses the fixed
// lanternPosition. Changing island 0's height or the terrain formula moves the tower alone, so the
// constants there must be adjusted with it.
void addLighthouse(Builder& builder)
{
    const Float3 up = lighthouseNormal();
    const Float3 base = up * (1 + std::max(terrainHeight(up), 0.0f));
    const SurfaceFrame frame = SurfaceFrame::at(kit::normalize(up));
    builder.addTaper(base, base + up * 0.096f, 0.025f, 0.019f, {0.64f, 0.61f, 0.49f}, 2, 0, base);
    builder.addTaper(base + up * 0.09f, base + up * 0.096f, 0.029f, 0.029f, {0.35f, 0.39f, 0.33f}, 2, 0,
                     base);
    builder.addBox(lanternPosition(), {0.028f, 0.028f, 0.028f}, frame, {0.88f, 0.51f, 0.2f}, 5, 0.025f, base);
    builder.addTaper(base + up * 0.131f, base + up * 0.153f, 0.032f, 0.004f, {0.27f, 0.35f, 0.32f}, 2, 0,
                     base);
}

void addBoats(Builder& builder, ProceduralStream& stream)
{
    for (int k = 0; k <= 64; ++k) {
        // Each draw has a statement of its own: C++ leaves open which operand of an expression
        // runs first, and two draws in one could swap between compilers.
        const float y = 2 * stream.next() - 1;
        const float phi = 2 * pi * stream.next();
        const Float3 d = spherePoint(y, phi);
        // Open water far from land lies at −0.024, so this cutoff keeps boats off the shallows as
        // well as the land. A skipped try uses two draws and a placed boat three, so a change of
        // terrain also shifts the trees and reeds that follow.
        if (terrainHeight(d) > -0.012f) {
            continue; // near an island: no boat, and no length draw
        }
        const float length = 0.019f + 0.045f * stream.next();
        const SurfaceFrame frame = SurfaceFrame::at(d);
        const Float3 hull = k % 4 == 0 ? Float3{0.5f, 0.3f, 0.18f} : Float3{0.29f, 0.33f, 0.31f};
        // The hull is 0.009 high about radius 1.003, so it reaches from 0.9985 to 1.0075 and sits
        // slightly in the water.
        builder.addBox(d * 1.003f, {length, 0.009f, 0.32f * length}, frame, hull, 4, 0, std::nullopt);
        if (k % 7 == 0) {
            builder.addBox(d * 1.009f, {0.022f, 0.023f, 0.016f}, frame, {0.44f, 0.31f, 0.23f}, 4, 0,
                           std::nullopt);
        }
    }
}

// Makes 72 tries, dealt to the islands in turn, so islands 0 and 1 get eleven and the rest ten. A
// rejected try uses three draws; a tree uses ten when k is a multiple of three, whose crown colour
// is fixed, and thirteen otherwise.
void addTrees(Builder& builder, ProceduralStream& stream)
{
    const auto& table = islands();
    for (int k = 0; k <= 71; ++k) {
        const Island& island = table[static_cast<std::size_t>(k % 7)];
        const float y = 2 * stream.next() - 1;
        const float phi = 2 * pi * stream.next();
        const float rho = 0.045f + stream.next() * (0.75f * island.width - 0.045f);
        // The offset points anywhere in space, not just along the ground; after normalising, one
        // along the island's own normal lands on its centre. Trees therefore stand at anything
        // from zero to about rho from it.
        const Float3 d = kit::normalize(island.center + spherePoint(y, phi) * rho);
        const float h = terrainHeight(d);
        if (h < 0.006f) {
            continue;
        }
        const float threshold = 0.025f + 0.835f * stream.next();
        const float height = 0.026f + 0.048f * stream.next();
        const Float3 base = d * (1 + h);
        builder.addTaper(base, base + d * height, 0.075f * height, 0.025f * height, {0.18f, 0.28f, 0.22f}, 3,
                         threshold, base);
        Float3 crown{0.63f, 0.62f, 0.32f};
        if (k % 3 != 0) {
            crown.x = 0.26f + 0.22f * stream.next();
            crown.y = 0.58f + 0.21f * stream.next();
            crown.z = 0.36f + 0.19f * stream.next();
        }
        const SurfaceFrame frame = SurfaceFrame::at(d);
        const Float3 top = base + d * (0.83f * height);
        for (int j = 0; j < 5; ++j) {
            // Crown leaves are 72 degrees apart and turned by up to 0.7 radians, about 40 degrees,
            // so neighbours never cross over.
            const float angle = 2 * pi * static_cast<float>(j) / 5 + 0.7f * stream.next();
            const Float3 reach = frame.tangent * std::cos(angle) + frame.bitangent * std::sin(angle);
            builder.addTaper(top, top + d * (0.12f * height) + reach * (0.68f * height), 0.19f * height, 0,
                             crown, 3, threshold, base);
        }
    }
}

// Reeds stand at radius 1.001 without sampling the ground, so none is skipped and each takes
// exactly four draws. They ring each island at 0.63 to 0.82 of its width.
void addReeds(Builder& builder, ProceduralStream& stream)
{
    const auto& table = islands();
    for (int k = 0; k <= 57; ++k) {
        const Island& island = table[static_cast<std::size_t>(k % 7)];
        const SurfaceFrame around = SurfaceFrame::at(kit::normalize(island.center));
        const float phi = 2 * pi * stream.next();
        const float rho = (0.63f + 0.19f * stream.next()) * island.width;
        const Float3 d = kit::normalize(
            island.center + (around.tangent * std::cos(phi) + around.bitangent * std::sin(phi)) * rho);
        const Float3 side = SurfaceFrame::at(d).tangent;
        const float threshold = 0.04f + 0.74f * stream.next();
        const float height = 0.02f + 0.023f * stream.next();
        const Float3 color = k % 3 == 0 ? Float3{0.87f, 0.53f, 0.37f} : Float3{0.5f, 0.72f, 0.61f};
        const Float3 base = d * 1.001f;
        const Float3 tip = base + d * height;
        builder.addTaper(base, tip, 0.003f, 0.0018f, color, 3, threshold, base);
        const Float3 leafFoot = base + d * (0.45f * height);
        builder.addTaper(leafFoot, tip - side * (0.5f * height), 0.0024f, 0.001f, color, 3, threshold, base);
        builder.addTaper(leafFoot, tip + side * (0.5f * height), 0.0024f, 0.001f, color, 3, threshold, base);
    }
}

} // namespace

// Order matters: entry 0 carries the lighthouse and the full-size ruin, and trees and reeds pick
// islands by k % 7.
const std::array<Island, 7>& islands()
{
    static const std::array<Island, 7> table = [] {
        auto island = [](Float3 c, float width, float height) {
            return Island{kit::normalize(c), width, height};
        };
        return std::array<Island, 7>{
            island({-0.42f, 0.48f, 0.86f}, 0.27f, 0.16f),   island({0.66f, -0.18f, 0.82f}, 0.21f, 0.115f),
            island({-0.31f, -0.59f, 0.76f}, 0.19f, 0.115f), island({0.51f, 0.71f, -0.51f}, 0.26f, 0.16f),
            island({-0.78f, -0.03f, -0.62f}, 0.25f, 0.13f), island({0.08f, -0.56f, -0.83f}, 0.20f, 0.11f),
            island({0.02f, 0.99f, 0.03f}, 0.12f, 0.07f),
        };
    }();
    return table;
}

float terrainHeight(Float3 p)
{
    return std::max(islandHeight(p), DazirContinents::analyticHeight(p));
}

float islandHeight(Float3 p)
{
    // Scales distance by 0.87 to 1.13 to make the coast ragged; the island's centre, at distance
    // zero, keeps its height.
    const float jitter = 1 + 0.13f * std::sin(31 * p.x + 17 * p.y) * std::cos(23 * p.z - 19 * p.y);
    // Every island's bump ends 0.024 below sea level, so the −0.027 start is never what remains: far from
    // every island the field is −0.024.
    float field = -0.027f;
    for (const Island& island : islands()) {
        // For island 0 with jitter 1, the centre stands at 0.16 − 0.024 = 0.136, and the shore
        // falls where x is about 0.82, a chord of about 0.22.
        const float x = jitter * kit::length(p - island.center) / island.width;
        field = std::max(field, island.height * std::exp(-2.8f * x * x) - 0.024f);
    }
    return field;
}

namespace {
struct LighthouseAxes {
    Float3 c, t, u;
};
LighthouseAxes lighthouseAxes()
{
    const Float3 c = islands()[0].center;
    const Float3 n = kit::normalize(c);
    // A reference nearly parallel to n would make the cross product vanish and its normalisation
    // meaningless, so near the poles x stands in for y.
    const Float3 reference = std::abs(n.y) > 0.96f ? Float3{1, 0, 0} : Float3{0, 1, 0};
    const Float3 t = kit::normalize(kit::cross(reference, n));
    // The operand order sets the sign of u. Both callers subtract u, so swapping it would carry
    // the lighthouse to the other side of the island's centre.
    return {c, t, kit::cross(t, n)};
}
} // namespace

Float3 lighthouseNormal()
{
    const auto [c, t, u] = lighthouseAxes();
    return kit::normalize(c + t * 0.085f - u * 0.034f);
}

Float3 lanternPosition()
{
    const auto [c, t, u] = lighthouseAxes();
    return c * 1.17552f + t * 0.0972f - u * 0.0621f;
}

World makeWorld(DazirAssetLoader& loader)
{
    DazirMesh authored;
    try {
        // Only the load is guarded, so a failure while assembling the mesh reaches the caller
        // instead of passing for an absent asset.
        authored = loader.loadWorld();
    } catch (const std::exception& error) {
        logger().error(std::string("Dazir authored asset unavailable; using fallback: ") + error.what());
        DazirMesh fallback = makeFallbackWorld();
        return {std::move(fallback.vertices), std::move(fallback.indices), 0};
    }
    return makeWorld(authored);
}

World makeWorld(const DazirMesh& authored)
{
    World world;
    world.vertices.reserve(authored.vertices.size() + waterVertexCount);
    world.indices.reserve(authored.indices.size() + waterIndexCount);
    for (int i = 0; i <= 256; ++i) {
        for (int j = 0; j <= 512; ++j) {
            const Float3 d = sphereDirection(i, 256, j, 512);
            // The position stays on the unit sphere; the ground height travels only as data, in
            // the fourth vector's z.
            world.vertices.push_back({Float4(d, 1), Float4(d, 0), Float4(1, 1, 1, 1),
                                      Float4(0, 0, terrainHeight(d), 0), Float4(d, 1)});
        }
    }
    for (std::uint32_t r = 0; r < 256; ++r) {
        for (std::uint32_t c = 0; c < 512; ++c) {
            // Rows are 513 vertices long. Cell r = 1, c = 2 starts at 515 and gives triangles
            // (515, 516, 1028) and (516, 1029, 1028).
            const std::uint32_t a = 513 * r + c;
            world.indices.insert(world.indices.end(), {a, a + 1, a + 513, a + 1, a + 514, a + 513});
        }
    }
    // Must be read before anything is appended, since it marks where the water's indices end.
    world.waterIndexCount = world.indices.size();
    append(world.vertices, world.indices, authored);
    append(world.vertices, world.indices, makeProceduralLife());
    append(world.vertices, world.indices, DazirContinents::makeMesh());
    return world;
}

DazirMesh makeFallbackWorld()
{
    Builder builder;
    builder.vertices.reserve(fallbackSphereVertexCount);
    builder.indices.reserve(fallbackSphereIndexCount);
    // The sphere has to go into the builder first: its indices are computed from zero, not from
    // the vertices already held.
    for (int i = 0; i <= 144; ++i) {
        for (int j = 0; j <= 288; ++j) {
            const Float3 d = sphereDirection(i, 144, j, 288);
            const float h = terrainHeight(d);
            const float ground = std::max(h, 0.0f);
            const Float3 reference = std::abs(d.y) > 0.98f ? Float3{1, 0, 0} : Float3{0, 1, 0};
            const Float3 t = kit::normalize(kit::cross(reference, d));
            const Float3 b = kit::cross(d, t);
            // Heights a step of 0.001 away along t and b give the slopes, and the normal leans
            // against them: a rise of 0.0005 is a slope of 0.5. All three heights are clamped at
            // sea level, so open sea keeps the plain radial normal.
            const float h1 = std::max(terrainHeight(kit::normalize(d + t * 0.001f)), 0.0f);
            const float h2 = std::max(terrainHeight(kit::normalize(d + b * 0.001f)), 0.0f);
            const Float3 normal =
                kit::normalize(d - t * ((h1 - ground) / 0.001f) - b * ((h2 - ground) / 0.001f));
            builder.vertices.push_back({Float4(d * (1 + ground), 1), Float4(normal, 0), Float4(1, 1, 1, 1),
                                        Float4(0, 0, h, 0), Float4(d, 1)});
        }
    }
    // Wound the other way round from the water sphere; the planet is drawn without face culling.
    for (std::uint32_t r = 0; r < 144; ++r) {
        for (std::uint32_t c = 0; c < 288; ++c) {
            const std::uint32_t a = 289 * r + c;
            builder.indices.insert(builder.indices.end(), {a, a + 289, a + 1, a + 1, a + 289, a + 290});
        }
    }
    addRuins(builder);
    addLighthouse(builder);
    ProceduralStream stream(ProceduralStream::fallbackWorldSeed);
    addBoats(builder, stream);
    addTrees(builder, stream);
    addReeds(builder, stream);
    return builder.take();
}

// Uses fixed directions and no random stream, so the animals stay put when terrain or seeds
// change. The fallback planet does not include them.
DazirMesh makeProceduralLife()
{
    Builder builder;
    builder.addDolphin(kit::normalize({-0.45f, 0.08f, 0.89f}), 0, 0.65f);
    builder.addDolphin(kit::normalize({0.44f, 0.42f, 0.79f}), 2.1f, 0.96f);
    builder.addDolphin(kit::normalize({-0.66f, 0.2f, 0.72f}), 4.4f, 0.82f);
    struct Fish {
        Float3 direction;
        float scale;
    };
    static constexpr Fish fish[] = {{{-0.55f, 0.15f, 0.82f}, 1.0f},  {{-0.2f, 0.27f, 0.94f}, 0.85f},
                                    {{0.2f, 0.1f, 0.97f}, 0.9f},     {{0.63f, -0.2f, 0.75f}, 0.8f},
                                    {{-0.6f, -0.45f, 0.65f}, 0.85f}, {{0.13f, -0.66f, -0.74f}, 0.9f},
                                    {{0.48f, 0.56f, -0.67f}, 0.8f},  {{-0.69f, 0.37f, -0.62f}, 0.95f}};
    for (const Fish& one : fish) {
        builder.addSurfaceFish(kit::normalize(one.direction), one.scale);
    }
    return builder.take();
}

} // namespace velmora::DazirGeometry
