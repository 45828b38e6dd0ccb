/*
 * Builds the eruption's data from the world mesh, driven by make. It gathers the rock triangles
 * around the vent direction, casts a ray from the planet's centre to find the crater's height, and
 * gives up if the rock there is too low. The same ray test drapes the pool, while the gathered
 * corners become obstacles that the ember arcs must clear. Embers come from a fixed hash instead
 * of a random source, so equal input gives equal output. The ejecta mesh has to follow the
 * fragments, since it writes their ids into its vertices.
 */
#include "velmora/world/planet/IslandVolcanoGeometry.hpp"

#include <array>
#include <cmath>
#include <numbers>

namespace velmora::IslandVolcanoGeometry {

namespace {

using DazirGeometry::SurfaceFrame;
using kit::Float3;
using kit::Float4;

// Rock within 0.07 rad of the vent direction is considered. The pool's rim lies 0.0105 sideways at
// unit distance, about 0.0105 rad, so its rays stay well inside this cone.
constexpr float cone = 0.997551f; // cos 0.07
constexpr float pi = std::numbers::pi_v<float>;
// Marks a ring point where the ray found no rock. It cannot clash with a real index, as the pool
// has at most 1 + 6 · 30 = 181 vertices.
constexpr std::uint32_t missing = 0xFFFFFFFFu;

struct Triangle {
    Float3 p0, p1, p2;
};

// Möller–Trumbore from the planet's centre; hits at 0.9 or nearer are below any crater.
std::optional<float> rayHit(Float3 d, const Triangle& tri)
{
    const Float3 e1 = tri.p1 - tri.p0;
    const Float3 e2 = tri.p2 - tri.p0;
    const Float3 p = kit::cross(d, e2);
    const float det = kit::dot(e1, p);
    // A determinant near zero means the ray runs along the triangle's plane or the triangle has no
    // area. Taking the absolute value accepts both windings.
    if (std::fabs(det) <= 1e-12f) {
        return std::nullopt;
    }
    const float inverse = 1 / det;
    const Float3 s = -tri.p0;
    const float u = kit::dot(s, p) * inverse;
    const Float3 q = kit::cross(s, e1);
    const float v = kit::dot(d, q) * inverse;
    // The small tolerance lets a ray through a shared edge hit a neighbour instead of slipping
    // between the two.
    if (u < -0.00001f || v < -0.00001f || u + v > 1.00001f) {
        return std::nullopt;
    }
    const float t = kit::dot(e2, q) * inverse;
    // Written as a negation so that NaN is rejected too. With a unit direction, t is the distance
    // from the planet's centre.
    if (!(t > 0.9f)) {
        return std::nullopt;
    }
    return t;
}

// The top 53 bits fit a double exactly and give [0, 1), but narrowing to float can round the
// largest values up to 1.
float unit(std::uint64_t x)
{
    return static_cast<float>(static_cast<double>(x >> 11) * 0x1.0p-53);
}

// Walks the arc in 129 samples and rejects the ember as soon as one comes too close to the ground.
// Gravity only slows it within its lifetime, so stepLength, taken at launch speed, bounds the
// travel between samples.
bool clearsTheRock(const Fragment& f, std::span<const Float3> nearby)
{
    const float speed = kit::length(f.velocity);
    const float stepLength = f.lifetime * speed / 128;
    for (int s = 0; s <= 128; ++s) {
        const float tau = f.lifetime * static_cast<float>(s) / 128;
        // 0.11 is half the gravity of 0.22 that makeFragments stores; change the two together, or
        // the arc tested here is no longer the one described by the fragment.
        const Float3 p = f.origin + f.velocity * tau - f.normal * (0.11f * tau * tau);
        const float distance = kit::length(p);
        const float clearance = f.radius + stepLength + 0.002f;
        // Turns the clearance into an angle seen from the planet's centre: 0.006 at distance 1.1
        // gives about 0.0055 rad. Rock points inside that angle count as being under the ember.
        const float cosLimit = std::cos(std::asin(std::min(clearance / distance, 0.8f)));
        float ground = 1.0003f;
        if (!nearby.empty()) {
            float highest = 1;
            const Float3 direction = p / distance;
            for (const Float3& q : nearby) {
                const float length = kit::length(q);
                if (kit::dot(q / length, direction) >= cosLimit) {
                    highest = std::max(highest, length);
                }
            }
            ground = 0.0003f + highest;
        }
        // At launch with speed 0.2 and lifetime 1 the step is about 0.0016, so the ember passes
        // only if nearby rock stays below the vent radius plus 0.004 − 0.0016 − 0.0003 = 0.0021.
        if (ground >= distance - f.radius - stepLength) {
            return false;
        }
    }
    return true;
}

} // namespace

Float3 ventDirection()
{
    static const Float3 v = kit::normalize({0.6091f, 0.731f, -0.3074f});
    return v;
}

std::uint64_t split(std::uint64_t x)
{
    // The added constant keeps a zero input from mapping to zero; the unsigned arithmetic wraps by
    // design.
    std::uint64_t z = x + 0x9e3779b97f4a7c15ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// Casts a ray for the centre and for six rings of 30 points, then joins the hits with a fan and
// five bands of quads.
DazirMesh makePool(Float3 v, const SurfaceFrame& frame, const Surface& surface)
{
    DazirMesh pool;
    std::array<std::array<std::uint32_t, 30>, 7> rings{};
    for (int k = 0; k <= 6; ++k) {
        const float f = static_cast<float>(k) / 6;
        const int count = k == 0 ? 1 : 30;
        for (int j = 0; j < count; ++j) {
            const float theta = 2 * pi * static_cast<float>(j) / 30;
            const Float3 dir = kit::normalize(
                v + (frame.tangent * std::cos(theta) + frame.bitangent * std::sin(theta)) * (0.0105f * f));
            const auto r = surface(dir);
            if (!r) {
                rings[k][j] = missing;
                continue;
            }
            rings[k][j] = static_cast<std::uint32_t>(pool.vertices.size());
            // The drawn point is lifted 0.00012 off the rock, while the last vector keeps the
            // unlifted hit. f runs from 0 at the centre to 1 at the rim.
            pool.vertices.push_back({Float4(dir * (*r + 0.00012f), 1), Float4(dir, 0), Float4(f, 0, 0, 1),
                                     Float4(14, 0, 0, 0), Float4(dir * *r, 1)});
        }
    }
    std::vector<Float3> sums(pool.vertices.size());
    auto addTriangle = [&](std::uint32_t i0, std::uint32_t i1, std::uint32_t i2) {
        if (i0 == missing || i1 == missing || i2 == missing) {
            return;
        }
        const Float3 p0 = pool.vertices[i0].anchor.xyz(), p1 = pool.vertices[i1].anchor.xyz(),
                     p2 = pool.vertices[i2].anchor.xyz();
        // The cross product is left unnormalised, so larger triangles weigh more in the vertex
        // normals summed below. If it points inwards, both it and the winding are flipped.
        Float3 n = kit::cross(p1 - p0, p2 - p0);
        if (kit::dot(p0, n) < 0) {
            n = -n;
            pool.indices.insert(pool.indices.end(), {i0, i2, i1});
        } else {
            pool.indices.insert(pool.indices.end(), {i0, i1, i2});
        }
        sums[i0] += n;
        sums[i1] += n;
        sums[i2] += n;
    };
    for (int j = 0; j < 30; ++j) {
        addTriangle(rings[0][0], rings[1][j], rings[1][(j + 1) % 30]);
    }
    for (int i = 1; i <= 5; ++i) {
        for (int j = 0; j < 30; ++j) {
            const std::uint32_t a = rings[i][j], b = rings[i][(j + 1) % 30];
            const std::uint32_t c = rings[i + 1][j], d = rings[i + 1][(j + 1) % 30];
            if (a == missing || b == missing || c == missing || d == missing) {
                continue; // a quad touching a missing point is left out whole
            }
            addTriangle(a, c, d);
            addTriangle(a, d, b);
        }
    }
    for (std::size_t i = 0; i < sums.size(); ++i) {
        // A vertex without triangles has a zero sum, which cannot be normalised; it keeps its
        // radial normal.
        if (sums[i] != Float3{0, 0, 0}) {
            pool.vertices[i].normal = Float4(kit::normalize(sums[i]), 0);
        }
    }
    return pool;
}

// Derives eight numbers per candidate from its index and keeps those whose arc clears the rock, so
// the result may hold fewer than 18 embers, or none.
std::vector<Fragment> makeFragments(Float3 v, float r, const SurfaceFrame& frame,
                                    std::span<const Float3> nearby)
{
    std::vector<Fragment> fragments;
    for (std::uint64_t i = 0; i < 18; ++i) {
        const std::uint64_t base = split((i * 0x9e3779b97f4a7c15ULL) ^ 0x766f0909040d1b50ULL);
        std::array<float, 8> u{};
        u[0] = unit(base);
        for (std::uint64_t k = 1; k <= 7; ++k) {
            u[k] = unit(split(base + k));
        }
        const float theta = 2 * pi * u[0];
        const Float3 side = frame.tangent * std::cos(theta) + frame.bitangent * std::sin(theta);
        const Float3 o = kit::normalize(v + side * (0.002f + 0.004f * u[1]));
        Fragment f;
        f.radius = 0.0011f * (1 + u[2]);
        f.origin = o * (r + f.radius + 0.004f);
        f.normal = o;
        f.velocity = o * (0.2f + 0.055f * u[3]) + side * (0.008f + 0.012f * u[4]);
        f.gravity = 0.22f;
        f.lifetime = 0.95f + 0.18f * u[5];
        f.emissionDelay = 0.75f * u[6];
        f.spinAxis = kit::normalize(o + side * 0.7f);
        f.spinRadiansPerSecond = 12 * (u[7] - 0.5f);
        if (clearsTheRock(f, nearby)) {
            // Ids are given only to accepted embers, which keeps each id equal to its position in
            // the vector; the GPU records are matched by that.
            f.id = static_cast<int>(fragments.size());
            fragments.push_back(f);
        }
    }
    return fragments;
}

// Gives each ember an octahedron of 24 unshared vertices, so every face has its own flat normal.
// All 24 carry the ember's origin in their last vector.
DazirMesh makeEjecta(std::span<const Fragment> fragments)
{
    static constexpr std::array<std::array<int, 3>, 8> faces = {
        {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4}, {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}}};
    DazirMesh mesh;
    for (const Fragment& f : fragments) {
        const SurfaceFrame frame = SurfaceFrame::at(kit::normalize(f.normal));
        const Float3 a = frame.tangent, b = frame.bitangent, n = frame.normal;
        const std::array<Float3, 6> axes = {a, -a, b, -b, n, -n};
        for (const auto& face : faces) {
            Float3 c0 = axes[face[0]] * f.radius, c1 = axes[face[1]] * f.radius,
                   c2 = axes[face[2]] * f.radius;
            if (kit::dot(kit::cross(c1 - c0, c2 - c0), c0 + c1 + c2) < 0) {
                std::swap(c1, c2);
            }
            const Float3 normal = kit::normalize(kit::cross(c1 - c0, c2 - c0));
            const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
            for (const Float3& corner : {c0, c1, c2}) {
                mesh.vertices.push_back({Float4(f.origin + corner, 1), Float4(normal, 0),
                                         Float4(1.0f, 0.34f, 0.025f, 1.0f),
                                         Float4(15, static_cast<float>(f.id), 0, 0), Float4(f.origin, 1)});
            }
            mesh.indices.insert(mesh.indices.end(), {base, base + 1, base + 2});
        }
    }
    return mesh;
}

std::optional<Resources> make(std::span<const DazirVertex> vertices, std::span<const std::uint32_t> indices)
{
    const Float3 v = ventDirection();
    std::vector<Triangle> triangles;
    std::vector<Float3> nearby;
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const DazirVertex& first = vertices[indices[i]];
        // Only the first corner decides whether a triangle counts as crater rock.
        if (first.properties.x < 1 || first.properties.x > 2 || first.properties.z > 0) {
            continue;
        }
        const Triangle tri{first.position.xyz(), vertices[indices[i + 1]].position.xyz(),
                           vertices[indices[i + 2]].position.xyz()};
        if (kit::dot(v, kit::normalize(tri.p0 + tri.p1 + tri.p2)) > cone) {
            triangles.push_back(tri);
            nearby.insert(nearby.end(), {tri.p0, tri.p1, tri.p2});
        }
    }
    for (const DazirVertex& vertex : vertices) {
        const Float3 p = vertex.position.xyz();
        const float length = kit::length(p);
        // Obstacles take in a wider range than the crater triangles. Points may appear twice,
        // which is harmless because only the highest is used.
        if (vertex.properties.x >= 1 && vertex.properties.x <= 8 && length > 1 &&
            kit::dot(v, p / length) > cone) {
            nearby.push_back(p);
        }
    }
    const Surface surface = [&triangles](Float3 d) -> std::optional<float> {
        std::optional<float> best;
        for (const Triangle& tri : triangles) {
            // The farthest hit wins, so rock lying under another layer is ignored.
            if (const auto t = rayHit(d, tri); t && (!best || *t > *best)) {
                best = t;
            }
        }
        return best;
    };
    const auto r = surface(v);
    if (!r || *r <= 1.02f) {
        return std::nullopt;
    }
    const SurfaceFrame frame = SurfaceFrame::at(v);
    Resources resources;
    resources.ventPoint = v * *r;
    resources.plumes.push_back({v * (*r + 0.0005f), v,
                                (frame.tangent * 0.6252228f - frame.bitangent * 0.7804464f) * 0.024f,
                                0.15464327f, 0.049610559f, 0xdb84db0323d9bd7aULL});
    resources.lavaMesh = makePool(v, frame, surface);
    if (resources.lavaMesh.indices.empty()) {
        return std::nullopt;
    }
    resources.fragments = makeFragments(v, *r, frame, nearby);
    resources.ejectaMesh = makeEjecta(resources.fragments);
    for (const Fragment& f : resources.fragments) {
        // Ends as the time when the last ember dies, at most 0.75 + 1.13 = 1.88 s, or 0 without
        // embers.
        resources.maximumEventSeconds = std::max(resources.maximumEventSeconds, f.emissionDelay + f.lifetime);
    }
    return resources;
}

} // namespace velmora::IslandVolcanoGeometry
