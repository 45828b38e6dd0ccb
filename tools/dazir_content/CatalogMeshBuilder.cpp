/*
 * Turns parametric solids into vertices and triangle indices appended to two shared arrays. The
 * ellipsoid, curve and lathe compute rings of points and pass them to closedSweep, a tube is a
 * straight curve, a box is a block, and block and torus lay out their own grids. Each solid ends
 * in finishSolid, which works on what was appended since the solid began and fills in the normals
 * that add leaves open, so one solid must be finished before the next starts.
 */
#include "CatalogMeshBuilder.hpp"

#include "ContentMath.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace dazir_content {

namespace {

using kit::Float2;
using kit::Float3;
using kit::Float4;

// Quadratic Bézier point: at t = 0.5 the weights are 0.25, 0.5 and 0.25, so the curve is pulled
// towards b without reaching it.
Float3 bezier(Float3 a, Float3 b, Float3 c, float t)
{
    const float u = 1 - t;
    return a * (u * u) + b * (2 * u * t) + c * (t * t);
}

} // namespace

// Like the other Look modifiers, works on a copy, so calls can be chained from a shared base look.
// Colour and material pass through unchanged.
CatalogMeshBuilder::Look CatalogMeshBuilder::Look::moving(int articulation, Float3 at, float reach,
                                                          float amplitude, float omega, float phase) const
{
    Look look = *this;
    look.code = articulation;
    look.pivot = at;
    look.parameters = {reach, amplitude, omega, phase};
    return look;
}

// Replaces roughness and metalness as well as transparency and keeps emission. A finish() chained
// before this is therefore lost, while one chained after it takes effect.
CatalogMeshBuilder::Look CatalogMeshBuilder::Look::glass(float transparency) const
{
    Look look = *this;
    look.material = {0.1f, 0, material.z, transparency};
    return look;
}

CatalogMeshBuilder::Look CatalogMeshBuilder::Look::lit(float emission) const
{
    Look look = *this;
    look.material.z = emission;
    return look;
}

CatalogMeshBuilder::Look CatalogMeshBuilder::Look::finish(float roughness, float metalness) const
{
    Look look = *this;
    look.material.x = roughness;
    look.material.y = metalness;
    return look;
}

// Returns the new vertex's index in the whole model, not within the solid. An unarticulated vertex
// gets a zero pivot, and the code travels as a float in articulation.w, which shift later tests.
std::uint32_t CatalogMeshBuilder::add(const Look& look, Float3 position)
{
    velmora::CatalogVertex v;
    v.position = Float4(position, 1);
    v.color = Float4(look.colour, look.pigment);
    v.material = look.material;
    v.articulation = Float4(look.code > 0 ? look.pivot : Float3{}, static_cast<float>(look.code));
    v.parameters = look.parameters;
    vertices_.push_back(v);
    return static_cast<std::uint32_t>(vertices_.size() - 1);
}

// The rings arrive as one flat list, row after row from `first` to `last`, so its size must be a
// multiple of `sides` with at least one row. Eight sides and 4 rings give 8 × 4 + 2 = 34 vertices
// and 64 triangles; the fine level's 16 and 8 give 256.
void CatalogMeshBuilder::closedSweep(const Look& look, Float3 first, const std::vector<Float3>& rings,
                                     int sides, Float3 last)
{
    const std::size_t firstVertex = vertices_.size(), firstIndex = indices_.size();
    const int count = static_cast<int>(rings.size()) / sides;
    const std::uint32_t top = add(look, first);
    for (const Float3& p : rings) {
        add(look, p);
    }
    const std::uint32_t bottom = add(look, last);
    // The modulo joins the last side to the first one's vertices, so there is no doubled seam and
    // normals run smoothly around the solid.
    const auto at = [&](int r, int s) { return top + 1 + static_cast<std::uint32_t>(r * sides + s % sides); };
    for (int s = 0; s < sides; ++s) {
        // The pole fans and the quads between them wind the same way round. finishSolid depends on
        // that: it sums a signed volume and picks one side for the whole solid.
        indices_.insert(indices_.end(), {top, at(0, s + 1), at(0, s)});
        for (int r = 0; r + 1 < count; ++r) {
            indices_.insert(indices_.end(), {at(r, s), at(r, s + 1), at(r + 1, s + 1)});
            indices_.insert(indices_.end(), {at(r, s), at(r + 1, s + 1), at(r + 1, s)});
        }
        indices_.insert(indices_.end(), {at(count - 1, s), at(count - 1, s + 1), bottom});
    }
    finishSolid(firstVertex, firstIndex);
}

void CatalogMeshBuilder::ellipsoid(const Look& look, Float3 centre, Float3 radii, const Axes& axes, int sides,
                                   int rings)
{
    const int s = fine(sides), r = fine(rings);
    std::vector<Float3> points;
    for (int k = 0; k < r; ++k) {
        // Dividing by r + 1 keeps the rings off the poles, which closedSweep adds as single
        // vertices. Four rings lie at 36, 72, 108 and 144 degrees from the axes' +z.
        const float phi = pi * static_cast<float>(k + 1) / static_cast<float>(r + 1);
        for (int j = 0; j < s; ++j) {
            const float theta = 2 * pi * static_cast<float>(j) / static_cast<float>(s);
            const Float3 unit{std::sin(phi) * std::cos(theta), std::sin(phi) * std::sin(theta),
                              std::cos(phi)};
            points.push_back(centre + axes.apply(unit * radii));
        }
    }
    closedSweep(look, centre + axes.z * radii.z, points, s, centre - axes.z * radii.z);
}

void CatalogMeshBuilder::curve(const Look& look, Float3 from, Float3 bend, Float3 to, float fromRadius,
                               float toRadius, int sides, int rings, float flatness, Float3 flatAxis)
{
    const int s = fine(sides), r = fine(rings);
    std::vector<Float3> points;
    for (int k = 0; k < r; ++k) {
        // The rings include both ends, so the poles lie in the planes of the first and last ring
        // and make flat caps. At least two rings are needed, or this divides by zero.
        const float t = static_cast<float>(k) / static_cast<float>(r - 1);
        const Float3 centre = bezier(from, bend, to, t);
        // The curve's derivative without its factor of 2, which normalising would remove anyway.
        const Float3 tangent = kit::normalize((bend - from) * (1 - t) + (to - bend) * t);
        // The part of flatAxis at right angles to the curve. When the curve runs almost along
        // flatAxis nothing usable is left, and normalising it would give a meaningless direction,
        // hence the fallback below.
        Float3 across = flatAxis - tangent * kit::dot(flatAxis, tangent);
        if (kit::length(across) < 1e-3f) {
            across = Axes::along(tangent).y;
        }
        const Float3 v = kit::normalize(across);
        const Float3 u = kit::cross(v, tangent);
        const float radius = fromRadius + (toRadius - fromRadius) * t;
        for (int j = 0; j < s; ++j) {
            const float theta = 2 * pi * static_cast<float>(j) / static_cast<float>(s);
            // Flatness scales v alone: with radius 0.04 and flatness 0.5 the section reaches 0.04
            // along u and 0.02 along v.
            points.push_back(centre + u * (radius * std::cos(theta)) +
                             v * (radius * flatness * std::sin(theta)));
        }
    }
    closedSweep(look, from, points, s, to);
}

void CatalogMeshBuilder::tube(const Look& look, Float3 from, Float3 to, float fromRadius, float toRadius,
                              int sides, float flatness)
{
    // With the midpoint as bend the curve is a straight line and its tangent is constant. Two
    // coarse rings are enough, one at each end.
    curve(look, from, (from + to) * 0.5f, to, fromRadius, toRadius, sides, 2, flatness,
          Axes::along(to - from).y);
}

void CatalogMeshBuilder::lathe(const Look& look, Float3 base, const Axes& axes,
                               std::span<const Float2> profile, int sides, int rings)
{
    const int s = fine(sides), r = fine(rings);
    // Running length of the profile up to each point; rings are spaced by this length, not by
    // point, so the ring count is independent of the profile's detail. The profile needs at least
    // two points.
    std::vector<float> along{0};
    for (std::size_t i = 1; i < profile.size(); ++i) {
        along.push_back(along.back() + kit::length(profile[i] - profile[i - 1]));
    }
    std::vector<Float3> points;
    for (int k = 0; k < r; ++k) {
        // Leaves out both ends, where closedSweep puts a pole on the axis. For lengths 0, 0.204
        // and 0.379 and three rings the targets are 0.095, 0.190 and 0.284: two rings on the first
        // piece and one on the second.
        const float target = along.back() * static_cast<float>(k + 1) / static_cast<float>(r + 1);
        std::size_t i = 1;
        while (i + 1 < profile.size() && along[i] < target) {
            ++i;
        }
        // Two equal neighbouring profile points make a piece of length 0; the floor avoids
        // dividing by it.
        const float piece = std::max(along[i] - along[i - 1], 1e-6f);
        const Float2 p = profile[i - 1] + (profile[i] - profile[i - 1]) * ((target - along[i - 1]) / piece);
        for (int j = 0; j < s; ++j) {
            const float theta = 2 * pi * static_cast<float>(j) / static_cast<float>(s);
            points.push_back(base + axes.apply({p.x * std::cos(theta), p.x * std::sin(theta), p.y}));
        }
    }
    // Runs from bottom to top, the reverse of the ellipsoid, so the triangles wind the other way;
    // finishSolid's sign test still turns the normals outwards.
    closedSweep(look, base + axes.z * profile.front().y, points, s, base + axes.z * profile.back().y);
}

void CatalogMeshBuilder::block(const Look& look, const std::array<Float3, 8>& c)
{
    const std::size_t firstVertex = vertices_.size(), firstIndex = indices_.size();
    // Divisions along each face edge: 1 gives 2 triangles a face and 12 a block, 2 gives 8 and 48,
    // which keeps the ratio of four between the levels.
    const int n = fine(1);
    static constexpr std::array<std::array<int, 4>, 6> faces{
        {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}}};
    for (const auto& face : faces) {
        // A face lists its corners in a loop, so the fourth lies next to the first. Taking d from
        // face[3] and e from face[2] makes the edges a-b and d-e run the same way; swapped, the
        // patch would cross itself.
        const Float3 a = c[face[0]], b = c[face[1]], d = c[face[3]], e = c[face[2]];
        // Each face has its own vertices, even along shared edges, so normals are not averaged
        // across them and the edges stay sharp.
        const auto base = static_cast<std::uint32_t>(vertices_.size());
        for (int j = 0; j <= n; ++j) {
            const float v = static_cast<float>(j) / static_cast<float>(n);
            for (int i = 0; i <= n; ++i) {
                const float u = static_cast<float>(i) / static_cast<float>(n);
                add(look, kit::mix(kit::mix(a, b, u), kit::mix(d, e, u), v));
            }
        }
        const auto at = [&](int i, int j) { return base + static_cast<std::uint32_t>(j * (n + 1) + i); };
        for (int j = 0; j < n; ++j) {
            for (int i = 0; i < n; ++i) {
                indices_.insert(indices_.end(), {at(i, j), at(i + 1, j), at(i + 1, j + 1)});
                indices_.insert(indices_.end(), {at(i, j), at(i + 1, j + 1), at(i, j + 1)});
            }
        }
    }
    finishSolid(firstVertex, firstIndex);
}

void CatalogMeshBuilder::box(const Look& look, Float3 centre, Float3 half, const Axes& axes)
{
    std::array<Float3, 8> corners;
    for (int k = 0; k < 8; ++k) {
        // k % 4 walks (-,-), (+,-), (+,+), (-,+) in x and y, and k >= 4 repeats the walk on top:
        // the corner order block expects.
        const float x = (k % 4 == 1 || k % 4 == 2) ? 1.0f : -1.0f;
        const float y = (k % 4 >= 2) ? 1.0f : -1.0f;
        const float z = k >= 4 ? 1.0f : -1.0f;
        corners[static_cast<std::size_t>(k)] = centre + axes.apply(Float3{x, y, z} * half);
    }
    block(look, corners);
}

void CatalogMeshBuilder::torus(const Look& look, Float3 centre, const Axes& axes, float major, float minor,
                               int sides, int rings)
{
    const std::size_t firstVertex = vertices_.size(), firstIndex = indices_.size();
    const int s = fine(sides), r = fine(rings);
    const auto base = static_cast<std::uint32_t>(vertices_.size());
    for (int k = 0; k < r; ++k) {
        const float around = 2 * pi * static_cast<float>(k) / static_cast<float>(r);
        for (int j = 0; j < s; ++j) {
            const float theta = 2 * pi * static_cast<float>(j) / static_cast<float>(s);
            const float reach = major + minor * std::cos(theta);
            add(look, centre + axes.apply({reach * std::cos(around), reach * std::sin(around),
                                           minor * std::sin(theta)}));
        }
    }
    // Wraps in both directions, since a ring has no poles: the last section joins the first.
    const auto at = [&](int k, int j) { return base + static_cast<std::uint32_t>((k % r) * s + j % s); };
    for (int k = 0; k < r; ++k) {
        for (int j = 0; j < s; ++j) {
            indices_.insert(indices_.end(), {at(k, j), at(k + 1, j), at(k + 1, j + 1)});
            indices_.insert(indices_.end(), {at(k, j), at(k + 1, j + 1), at(k, j + 1)});
        }
    }
    finishSolid(firstVertex, firstIndex);
}

void CatalogMeshBuilder::lamp(Float3 centre, float radius, float emission, Float3 colour)
{
    Look look;
    look.colour = colour;
    look.material = {0.3f, 0, emission, 0};
    ellipsoid(look, centre, {radius, radius, radius}, {}, 6, 3);
    // The threshold keeps dim lamps from becoming the model's light. Among equally bright lamps
    // the last one added wins.
    if (emission > 0.9f && emission >= glowEmission_) {
        glow_ = centre;
        glowEmission_ = emission;
    }
}

// Area-weighted face normals, turned outwards by the solid's signed volume (the catalog is drawn without
// culling, so only the normals need a side), and an ambient visibility that darkens undersides.
void CatalogMeshBuilder::finishSolid(std::size_t firstVertex, std::size_t firstIndex)
{
    // For a closed solid the signed volume is the same from any reference point; measuring from
    // the middle limits rounding when the solid lies far from the origin.
    Float3 middle;
    for (std::size_t i = firstVertex; i < vertices_.size(); ++i) {
        middle += vertices_[i].position.xyz();
    }
    middle = middle / static_cast<float>(vertices_.size() - firstVertex);
    std::vector<Float3> sums(vertices_.size() - firstVertex);
    float volume = 0;
    for (std::size_t t = firstIndex; t < indices_.size(); t += 3) {
        const std::uint32_t a = indices_[t], b = indices_[t + 1], c = indices_[t + 2];
        const Float3 pa = vertices_[a].position.xyz(), pb = vertices_[b].position.xyz(),
                     pc = vertices_[c].position.xyz();
        // The cross product is twice the triangle's area long, so adding it unnormalised weights
        // large faces more.
        const Float3 face = kit::cross(pb - pa, pc - pa);
        volume += kit::dot(face, pa - middle);
        for (const std::uint32_t k : {a, b, c}) {
            sums[k - firstVertex] += face;
        }
    }
    const float side = volume < 0 ? -1.0f : 1.0f;
    for (std::size_t i = firstVertex; i < vertices_.size(); ++i) {
        const Float3 sum = sums[i - firstVertex];
        // A vertex whose faces cancel out has no direction to normalise and gets straight up
        // instead.
        const Float3 n = kit::length(sum) > 1e-12f ? kit::normalize(sum) * side : Float3{0, 0, 1};
        // The visibility runs from 0.55 for a normal facing down, through 0.775 sideways, to 1
        // facing up.
        vertices_[i].normal = Float4(n, 0.55f + 0.45f * (0.5f + 0.5f * n.z));
    }
    ++parts_;
}

void CatalogMeshBuilder::shift(Float3 offset)
{
    for (velmora::CatalogVertex& v : vertices_) {
        v.position = Float4(v.position.xyz() + offset, v.position.w);
        // An unarticulated vertex has code 0 and keeps its zero pivot. Moving pivots along with
        // positions keeps each part turning about the same spot on the model.
        if (v.articulation.w > 0.5f) {
            v.articulation = Float4(v.articulation.xyz() + offset, v.articulation.w);
        }
    }
    if (glow_) {
        *glow_ = *glow_ + offset;
    }
}

} // namespace dazir_content
