#include "CatalogContent.hpp"

#include "WorldProp.hpp"

#include "CatalogIdentity.hpp"
#include "velmora/world/DazirGeometry.hpp"

#include <cmath>
#include <functional>
#include <numbers>
#include <optional>

namespace dazir_content {

namespace {

using kit::Float3;
using kit::Float4;
using velmora::CatalogAsset;
using velmora::CatalogVertex;

constexpr float pi = std::numbers::pi_v<float>;

// One ellipsoid part of an asset, in asset space (x, y horizontal, z up).
struct Part {
    Float3 center;
    Float3 radii;
    Float3 colour;
    float pigment = 1;
    Float4 material{0.6f, 0, 0, 0}; // roughness, metalness, emission, transparency
    int code = 0;                   // articulation code
    Float3 pivot;
    Float4 parameters{1, 0, 0, 0}; // reach, amplitude, angular frequency, phase
};

struct Level {
    std::vector<CatalogVertex> vertices;
    std::vector<std::uint32_t> indices; // local to the level
};

// A latitude-longitude ellipsoid with single pole vertices: 2·S·(R − 1) triangles, so halving S and going
// from 9 to 5 rings gives exactly a quarter of the triangles.
void addEllipsoid(Level& level, const Part& part, int segments, int rings)
{
    const auto base = static_cast<std::uint32_t>(level.vertices.size());
    auto vertex = [&](float phi, float theta) {
        const Float3 unit{std::sin(phi) * std::cos(theta), std::sin(phi) * std::sin(theta), std::cos(phi)};
        const Float3 p = part.center + unit * part.radii;
        const Float3 n =
            kit::normalize(Float3{unit.x / part.radii.x, unit.y / part.radii.y, unit.z / part.radii.z});
        CatalogVertex v;
        v.position = Float4(p, 1);
        v.normal = Float4(n, 0.55f + 0.45f * (0.5f + 0.5f * unit.z));
        v.color = Float4(part.colour, part.pigment);
        v.material = part.material;
        v.articulation = Float4(part.pivot, static_cast<float>(part.code));
        v.parameters = part.parameters;
        level.vertices.push_back(v);
    };
    vertex(0, 0); // top pole
    for (int r = 1; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            vertex(pi * r / rings, 2 * pi * s / segments);
        }
    }
    vertex(pi, 0); // bottom pole
    const auto ring = [&](int r, int s) {
        return base + 1 + static_cast<std::uint32_t>((r - 1) * segments + (s % segments));
    };
    const std::uint32_t bottom = base + 1 + static_cast<std::uint32_t>((rings - 1) * segments);
    for (int s = 0; s < segments; ++s) {
        level.indices.insert(level.indices.end(), {base, ring(1, s), ring(1, s + 1)});
        for (int r = 1; r + 1 < rings; ++r) {
            level.indices.insert(level.indices.end(), {ring(r, s), ring(r + 1, s), ring(r + 1, s + 1)});
            level.indices.insert(level.indices.end(), {ring(r, s), ring(r + 1, s + 1), ring(r, s + 1)});
        }
        level.indices.insert(level.indices.end(), {ring(rings - 1, s), bottom, ring(rings - 1, s + 1)});
    }
}

Part body(Float3 radii, Float3 colour, float pigment = 1)
{
    Part part;
    part.center = {0, 0, radii.z};
    part.radii = radii;
    part.colour = colour;
    part.pigment = pigment;
    return part;
}

Part moving(Part part, int code, Float3 pivot, float reach, float amplitude, float omega, float phase = 0)
{
    part.code = code;
    part.pivot = pivot;
    part.parameters = {reach, amplitude, omega, phase};
    return part;
}

Part lamp(Float3 center, float radius, float emission)
{
    Part part;
    part.center = center;
    part.radii = {radius, radius, radius};
    part.colour = {1.0f, 0.72f, 0.36f};
    part.material = {0.3f, 0, emission, 0};
    return part;
}

Part glass(Part part)
{
    part.material = {0.1f, 0, 0, 0.6f};
    return part;
}

bool isBoat(int n)
{
    return n == 8 || n == 10 || n == 11 || n == 12 || n == 44;
}

// The parts of one species, keyed on the roles the motion, lights and cards read.
std::vector<Part> partsOf(int n, std::string_view zone)
{
    const Float3 wood{0.42f, 0.30f, 0.19f};
    std::vector<Part> parts;
    if (n == 2) {
        parts = {glass(body({0.35f, 0.35f, 0.9f}, {0.55f, 0.75f, 0.7f})), lamp({0, 0, 0.8f}, 0.18f, 2.5f)};
    } else if (n == 4) {
        parts = {glass(body({0.7f, 0.7f, 0.7f}, {0.5f, 0.8f, 0.75f})), lamp({0, 0, 0.7f}, 0.3f, 3.0f)};
    } else if (isBoat(n)) {
        parts = {body({1.2f, 0.45f, 0.3f}, n == 8 ? Float3{0.92f, 0.9f, 0.84f} : wood, n == 8 ? 1.0f : 4.0f)};
        if (n == 10 || n == 11 || n == 44) {
            parts.push_back(
                moving(body({0.05f, 0.6f, 0.7f}, {0.9f, 0.86f, 0.76f}), 7, {0, 0, 0.5f}, 1, 0.05f, 1.3f));
            parts.back().center = {0, 0, 1.1f};
        }
        if (n == 12) {
            parts.push_back(lamp({0.3f, 0, 0.75f}, 0.2f, 3.0f));
        }
    } else if (n == 9) {
        parts = {body({0.45f, 0.45f, 0.6f}, {0.75f, 0.28f, 0.2f}),
                 moving(lamp({0, 0, 1.3f}, 0.15f, 0.4f), 6, {0, 0, 1.2f}, 0.5f, 0.12f, 1.6f)};
    } else if (n == 17) {
        parts = {
            moving(glass(body({0.8f, 0.8f, 0.45f}, {0.8f, 0.72f, 0.9f})), 8, {0, 0, 0.4f}, 1, 0.12f, 1.45f),
            moving(body({0.12f, 0.12f, 0.6f}, {0.85f, 0.7f, 0.9f}), 15, {0, 0, 0.2f}, 0.8f, 0.08f, 1.2f),
            lamp({0, 0, 0.45f}, 0.2f, 1.8f)};
        parts[1].center = {0, 0, -0.3f};
    } else if (n == 13 || n == 14 || n == 15 || n == 16 || n == 21) {
        const Float3 colour = n == 14   ? Float3{0.45f, 0.5f, 0.58f}
                              : n == 15 ? Float3{0.35f, 0.45f, 0.25f}
                                        : Float3{0.5f, 0.58f, 0.66f};
        Part bodyPart = body({0.3f, n == 16 ? 1.1f : 1.0f, n == 16 ? 0.12f : 0.3f}, colour, 3);
        Part tail = moving(body({0.08f, 0.35f, 0.25f}, colour, 3), 3, {0, -0.9f, 0.3f}, 0.6f, 0.2f, 3.1f);
        tail.center = {0, -1.15f, 0.3f};
        parts = {bodyPart, tail};
    } else if (n == 41) {
        Part left =
            moving(body({0.9f, 0.22f, 0.05f}, {0.92f, 0.92f, 0.9f}), 5, {-0.2f, 0, 0.25f}, 1, 0.35f, 2.2f);
        left.center = {-0.95f, 0, 0.25f};
        Part right = left;
        right.center.x = 0.95f;
        right.pivot.x = 0.2f;
        parts = {body({0.22f, 0.6f, 0.22f}, {0.9f, 0.9f, 0.88f}), left, right};
    } else if (n == 32 || n == 33 || n == 36) {
        const int code = n == 32 ? 13 : n == 33 ? 7 : 17;
        Part post = body({0.06f, 0.06f, 1.0f}, wood, 4);
        Part moved = moving(
            body({0.5f, 0.05f, 0.25f}, n == 36 ? Float3{0.85f, 0.8f, 0.9f} : Float3{0.55f, 0.55f, 0.6f}),
            code, {0, 0, 1.9f}, 1.2f, 0.3f, 1.1f);
        moved.center = {0, 0, 1.75f};
        parts = {post, moved};
    } else if (n == 46) {
        parts = {moving(body({0.8f, 0.8f, 0.25f}, {0.8f, 0.82f, 0.86f}), 11, {0, 0, 0.25f}, 1, 0, 0.4f),
                 lamp({0, 0, 0.55f}, 0.12f, 1.0f)};
    } else if (zone == "land") {
        parts = {body({0.5f, 0.5f, 0.45f}, n == 25 ? Float3{0.85f, 0.5f, 0.6f} : Float3{0.35f, 0.5f, 0.25f},
                      n >= 34 ? 4.0f : 5.0f),
                 moving(body({0.2f, 0.2f, 0.35f}, {0.4f, 0.55f, 0.3f}), 6, {0, 0, 0.9f}, 0.5f, 0.08f, 0.9f)};
        parts[1].center = {0.15f, 0.1f, 1.1f};
    } else if (zone == "space" || zone == "sky") {
        parts = {body({0.7f, 0.6f, 0.5f},
                      zone == "space" ? Float3{0.6f, 0.62f, 0.7f} : Float3{0.85f, 0.6f, 0.4f}, 6)};
    } else {
        parts = {body({0.7f, 0.5f, 0.3f}, zone == "surface" ? wood : Float3{0.6f, 0.45f, 0.5f},
                      zone == "surface" ? 4.0f : 5.0f),
                 body({0.25f, 0.25f, 0.25f}, {0.45f, 0.6f, 0.35f})};
        parts[1].center = {0.2f, 0, 0.55f};
    }
    return parts;
}

Level buildLevel(const std::vector<Part>& parts, int segments, int rings)
{
    Level level;
    for (const Part& part : parts) {
        addEllipsoid(level, part, segments, rings);
    }
    return level;
}

std::vector<std::vector<float>> boundsOf(const Level& level)
{
    Float3 low = level.vertices[0].position.xyz(), high = low;
    for (const CatalogVertex& v : level.vertices) {
        low = {std::min(low.x, v.position.x), std::min(low.y, v.position.y), std::min(low.z, v.position.z)};
        high = {std::max(high.x, v.position.x), std::max(high.y, v.position.y),
                std::max(high.z, v.position.z)};
    }
    return {{low.x, low.y, low.z}, {high.x, high.y, high.z}};
}

// Deterministic directions spread over the sphere (a golden-angle spiral).
Float3 spiral(int i, int count)
{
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
        const auto d = findDirection(number, [](Float3 d) {
            const float h = groundWithContinents(d);
            return h > 0.008f && h < 0.06f && highestGround(d, 0.004f) - h < 0.004f && d.z > -0.2f;
        });
        const Float3 p = *d * (1 + groundWithContinents(*d));
        groundNormal = std::vector<float>{d->x, d->y, d->z};
        return {p.x, p.y, p.z};
    }
    if (zone == "surface" || zone == "underwater") {
        const float reach = (number == 10 || number == 11) ? 0.05f : zone == "underwater" ? 0.05f : 0.02f;
        const auto d = findDirection(
            number, [reach](Float3 d) { return highestGround(d, reach) < -0.016f && d.z > 0.2f; });
        const float length = zone == "surface" ? 1.0f : (number == 14 ? 0.992f : 0.985f);
        return {d->x * length, d->y * length, d->z * length};
    }
    const Float3 d = spiral((number * 389) % 500, 500);
    const float length = zone == "sky" ? 1.09f : 1.45f + 0.02f * static_cast<float>(number % 7);
    return {d.x * length, d.y * length, d.z * length};
}

float scaleOf(int number, std::string_view zone)
{
    if (number == 2 || number == 4) {
        return 0.012f;
    }
    if (zone == "land") {
        return 0.006f;
    }
    if (zone == "space") {
        return 0.03f;
    }
    return isBoat(number) ? 0.014f : 0.01f;
}

} // namespace

Catalog makeCatalog()
{
    Catalog catalog;
    for (const CatalogIdentity& species : catalogIdentities) {
        const std::vector<Part> parts = partsOf(species.number, species.zone);
        CatalogAsset asset;
        asset.number = species.number;
        asset.id = species.id;
        asset.name = species.name;
        asset.nameEn = species.nameEn;
        asset.zone = species.zone;
        asset.behavior = species.behavior;
        asset.anchor = anchorOf(species.number, species.zone, asset.groundNormal);
        asset.scale = scaleOf(species.number, species.zone);
        asset.heading = static_cast<float>(species.number) * 0.7f;
        for (const Part& part : parts) {
            if (part.material.z > 0.9f) {
                asset.glow = CatalogAsset::Glow{
                    {part.center.x, part.center.y, part.center.z}, {1.0f, 0.62f, 0.3f}, 2.5f};
            }
        }
        for (const auto& [segments, rings] : {std::pair{16, 9}, std::pair{8, 5}}) {
            const Level level = buildLevel(parts, segments, rings);
            CatalogAsset::LOD lod;
            lod.vertexOffset = static_cast<std::int64_t>(catalog.pack.vertices.size());
            lod.vertexCount = static_cast<std::int64_t>(level.vertices.size());
            lod.indexOffset = static_cast<std::int64_t>(catalog.pack.indices.size());
            lod.indexCount = static_cast<std::int64_t>(level.indices.size());
            lod.bounds = boundsOf(level);
            lod.parts = static_cast<std::int64_t>(parts.size());
            const auto first = static_cast<std::uint32_t>(catalog.pack.vertices.size());
            catalog.pack.vertices.insert(catalog.pack.vertices.end(), level.vertices.begin(),
                                         level.vertices.end());
            for (const std::uint32_t index : level.indices) {
                catalog.pack.indices.push_back(first + index);
            }
            asset.lods.push_back(lod);
        }
        catalog.manifest.assets.push_back(asset);
    }
    catalog.manifest.vertices = static_cast<std::int64_t>(catalog.pack.vertices.size());
    catalog.manifest.triangles = static_cast<std::int64_t>(catalog.pack.indices.size() / 3);
    return catalog;
}

} // namespace dazir_content
