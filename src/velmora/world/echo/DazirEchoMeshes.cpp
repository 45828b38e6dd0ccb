/*
 * Builds proxy meshes by appending each shape to one shared vertex list and one index list and
 * noting which indices it added. Spheres come from icosphere(), which subdivides an icosahedron,
 * and the net is a set of thin tubes swept by appendTube(). Each append offsets its indices by the
 * vertices already present, so the lists may only grow while building. make() runs the build on
 * first use.
 */
#include "velmora/world/echo/DazirEchoMeshes.hpp"
#include "velmora/world/echo/DazirEchoPi.hpp"

#include <cmath>
#include <unordered_map>

namespace velmora::DazirEchoMeshes {

namespace {

// The net's sphere lies just outside the 0.5 ball. capSine is sin(0.32), and capHeight is 0.508 ·
// cos(0.32) + 0.04, about 0.5222, so these must change together with the 0.32 and 0.04 used in
// appendNet().
constexpr float netRadius = 0.508f;
constexpr float capSine = 0.314567f;
constexpr float capHeight = 0.5222116f;

// Sorting the ends makes 5–11 and 11–5 the same key, so the two faces on an edge find one
// midpoint.
std::uint64_t edgeKey(std::uint32_t a, std::uint32_t b)
{
    const std::uint64_t low = std::min(a, b);
    const std::uint64_t high = std::max(a, b);
    return (low << 32) | high;
}

CatalogVertex proxyVertex(kit::Float3 position, kit::Float3 normal, kit::Float3 color, kit::Float4 material)
{
    CatalogVertex v{};
    v.position = {position.x, position.y, position.z, 1};
    v.normal = {normal.x, normal.y, normal.z, 1};
    v.color = {color.x, color.y, color.z, 1};
    v.material = material;
    return v;
}

std::uint32_t vertexCount(const Proxies& proxies)
{
    return static_cast<std::uint32_t>(proxies.vertices.size());
}

Range appendSphere(Proxies& into, int level, float radius, kit::Float3 color, kit::Float4 material)
{
    const Icosphere sphere = icosphere(level);
    // Both marks must be read before anything is appended: base shifts this sphere's indices past
    // earlier vertices, and lower opens its range.
    const std::uint32_t base = vertexCount(into);
    const auto lower = static_cast<std::uint32_t>(into.indices.size());
    for (const kit::Float3 p : sphere.vertices) {
        into.vertices.push_back(
            proxyVertex({radius * p.x, radius * p.y, radius * p.z + 0.04f}, p, color, material));
    }
    for (const std::uint32_t index : sphere.indices) {
        into.indices.push_back(base + index);
    }
    return {lower, static_cast<std::uint32_t>(into.indices.size())};
}

std::vector<kit::Float3> ring(int count, float radius, float height)
{
    std::vector<kit::Float3> points;
    for (int j = 0; j < count; ++j) {
        const float a = 2 * echoPi * static_cast<float>(j) / static_cast<float>(count);
        points.push_back({radius * std::cos(a), radius * std::sin(a), height});
    }
    return points;
}

Range appendNet(Proxies& into)
{
    const auto lower = static_cast<std::uint32_t>(into.indices.size());
    for (int m = 0; m < 8; ++m) {
        const float azimuth = 2 * echoPi * static_cast<float>(m) / 8;
        // Neighbouring strands twist opposite ways, which makes them cross into a mesh.
        const float twist = m % 2 == 0 ? 0.55f : -0.55f;
        std::vector<kit::Float3> path{
            {netRadius * capSine * std::cos(azimuth), netRadius * capSine * std::sin(azimuth), capHeight}};
        // Starts at 1 because the point for k = 0, theta 0.32, is already the path's first. At k =
        // 9 theta is about 2.46, well below the ball's middle.
        for (int k = 1; k <= 9; ++k) {
            const float theta = 0.32f + 1.9f * static_cast<float>(k) / 8;
            const float alpha = azimuth + twist * static_cast<float>(k) / 8;
            path.push_back({netRadius * std::sin(theta) * std::cos(alpha),
                            netRadius * std::sin(theta) * std::sin(alpha),
                            netRadius * std::cos(theta) + 0.04f});
        }
        appendTube(into, path, 0.012f, false);
    }
    // A radius factor of 0.992713 with height 0.10121538 puts this ring on the net's own sphere,
    // slightly above the ball's centre.
    appendTube(into, ring(20, netRadius * 0.992713f, 0.10121538f), 0.012f, true);
    appendTube(into, ring(10, netRadius * capSine, capHeight), 0.018f, true);
    std::vector<kit::Float3> loop;
    for (int j = 0; j < 10; ++j) {
        const float a = 2 * echoPi * static_cast<float>(j) / 10;
        loop.push_back({0.13f * std::sin(a), 0, 0.78f + 0.12f * std::cos(a)});
    }
    appendTube(into, loop, 0.016f, true);
    return {lower, static_cast<std::uint32_t>(into.indices.size())};
}

Proxies build()
{
    Proxies proxies;
    // Ranges follow the order of these calls: the bead takes indices 0 to 60, the coarse ball 60
    // to 300, the ball 300 to 1260.
    proxies.bead = appendSphere(proxies, 0, 0.52f, {0.21f, 0.5f, 0.4f}, body);
    proxies.coarseBall = appendSphere(proxies, 1, 0.5f, glass, body);
    proxies.ball = appendSphere(proxies, 2, 0.5f, glass, body);
    proxies.net = appendNet(proxies);
    proxies.inner = appendSphere(proxies, 2, 0.46f, glass, body);
    return proxies;
}

} // namespace

Icosphere icosphere(int level)
{
    constexpr float phi = 1.618034f;
    Icosphere sphere;
    // Corners of three golden-ratio rectangles, scaled to unit length; the face list refers to
    // them by this order.
    for (const kit::Float3 v : {kit::Float3{-1, phi, 0},
                                {1, phi, 0},
                                {-1, -phi, 0},
                                {1, -phi, 0},
                                {0, -1, phi},
                                {0, 1, phi},
                                {0, -1, -phi},
                                {0, 1, -phi},
                                {phi, 0, -1},
                                {phi, 0, 1},
                                {-phi, 0, -1},
                                {-phi, 0, 1}}) {
        sphere.vertices.push_back(kit::normalize(v));
    }
    using Face = std::array<std::uint32_t, 3>;
    std::vector<Face> faces{{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                            {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                            {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                            {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
    std::unordered_map<std::uint64_t, std::uint32_t> midpoints;
    const auto midpoint = [&](std::uint32_t a, std::uint32_t b) {
        // The size before the push is the index the new vertex will get, so the push must follow
        // before anything else is added.
        const auto [found, inserted] =
            midpoints.try_emplace(edgeKey(a, b), static_cast<std::uint32_t>(sphere.vertices.size()));
        if (inserted) {
            sphere.vertices.push_back(kit::normalize(sphere.vertices[a] + sphere.vertices[b]));
        }
        return found->second;
    };
    for (int l = 0; l < level; ++l) {
        std::vector<Face> finer;
        finer.reserve(faces.size() * 4);
        for (const auto [a, b, c] : faces) {
            const std::uint32_t ab = midpoint(a, b);
            const std::uint32_t bc = midpoint(b, c);
            const std::uint32_t ca = midpoint(c, a);
            // Three corner triangles and the middle one, all in the parent's winding order.
            finer.insert(finer.end(), {Face{a, ab, ca}, Face{b, bc, ab}, Face{c, ca, bc}, Face{ab, bc, ca}});
        }
        faces = std::move(finer);
    }
    for (const Face& face : faces) {
        sphere.indices.insert(sphere.indices.end(), face.begin(), face.end());
    }
    return sphere;
}

void appendTube(Proxies& into, const std::vector<kit::Float3>& path, float radius, bool closed)
{
    const std::uint32_t base = vertexCount(into);
    const auto n = static_cast<std::ptrdiff_t>(path.size());
    for (std::ptrdiff_t i = 0; i < n; ++i) {
        // The tangent spans both neighbours. A closed path wraps round, while an open one uses the
        // end point itself in place of the missing neighbour.
        const std::ptrdiff_t next = closed ? (i + 1) % n : std::min(i + 1, n - 1);
        const std::ptrdiff_t previous = closed ? (i + n - 1) % n : std::max<std::ptrdiff_t>(i - 1, 0);
        const kit::Float3 t = kit::normalize(path[next] - path[previous]);
        // A tangent close to z would make the cross product with z nearly vanish, so x takes over
        // there.
        const kit::Float3 reference = std::abs(t.z) < 0.9f ? kit::Float3{0, 0, 1} : kit::Float3{1, 0, 0};
        const kit::Float3 u = kit::normalize(kit::cross(t, reference));
        const kit::Float3 v = kit::cross(t, u);
        for (int k = 0; k < 3; ++k) {
            const float a = 2 * echoPi * static_cast<float>(k) / 3;
            const kit::Float3 d = std::cos(a) * u + std::sin(a) * v;
            into.vertices.push_back(proxyVertex(path[i] + radius * d, d, hemp, netMaterial));
        }
    }
    const auto segment = [&](std::uint32_t i, std::uint32_t j) {
        // Each of the tube's three sides is a quad of two triangles, so a segment adds 18 indices.
        // Open ends get no cap.
        for (std::uint32_t k = 0; k < 3; ++k) {
            const std::uint32_t k2 = (k + 1) % 3;
            into.indices.insert(into.indices.end(), {base + 3 * i + k, base + 3 * i + k2, base + 3 * j + k,
                                                     base + 3 * i + k2, base + 3 * j + k2, base + 3 * j + k});
        }
    };
    for (std::ptrdiff_t i = 0; i + 1 < n; ++i) {
        segment(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(i + 1));
    }
    if (closed && n > 1) {
        segment(static_cast<std::uint32_t>(n - 1), 0);
    }
}

const Proxies& make()
{
    // A local static is constructed once even when first calls coincide, and it lasts until the
    // process exits.
    static const Proxies proxies = build();
    return proxies;
}

} // namespace velmora::DazirEchoMeshes
