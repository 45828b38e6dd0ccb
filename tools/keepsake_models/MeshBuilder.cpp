/*
 * Builds flat-shaded triangle meshes from boxes, turned profiles and extruded outlines, sorted
 * into one part per colour. Each shape looks up its part once, then breaks its surface into quads
 * and triangles that all end in `triangle`, where corners are rounded and the face normal is
 * worked out. Corners must be listed counter-clockwise as seen from outside, because that order
 * alone decides which way a face points. The shape methods return the builder, so calls can be
 * chained.
 */
#include "MeshBuilder.hpp"

#include <cmath>

namespace keepsake_models {

namespace {

// A power of two, so rounded coordinates are exact in a float and tiny differences in sine or
// cosine results vanish. 0.1 becomes 410 / 4096, about 0.1001.
constexpr float grid = 4096.0f;

float snap(float value)
{
    return std::round(value * grid) / grid;
}

Vec3 snapped(Vec3 v)
{
    return {snap(v[0]), snap(v[1]), snap(v[2])};
}

Vec3 subtract(Vec3 a, Vec3 b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

Vec3 cross(Vec3 a, Vec3 b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// The result is rounded as well, so its length is only very close to 1. A zero vector gives
// straight up instead of dividing by zero.
Vec3 normalised(Vec3 v)
{
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length <= 0) {
        return {0, 1, 0};
    }
    return snapped({v[0] / length, v[1] / length, v[2] / length});
}

// Turns about the y axis first, then about z; swapping the two gives another result. A positive
// roll lifts the +x end.
Vec3 rotated(Vec3 v, float yaw, float roll)
{
    const float cy = std::cos(yaw);
    const float sy = std::sin(yaw);
    Vec3 turned{v[0] * cy + v[2] * sy, v[1], -v[0] * sy + v[2] * cy};
    const float cr = std::cos(roll);
    const float sr = std::sin(roll);
    return {turned[0] * cr - turned[1] * sr, turned[0] * sr + turned[1] * cr, turned[2]};
}

Vec3 add(Vec3 a, Vec3 b)
{
    return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}

} // namespace

// Indices are 16-bit, so a part stops taking new shapes at 60000 vertices. The check runs once per
// shape, and the margin up to 65535 has to hold that whole shape. Use the returned reference
// before asking for another part, as adding one may move the others.
MeshPart& MeshBuilder::part(Colour colour)
{
    for (MeshPart& existing : parts_) {
        if (existing.colour == colour && existing.positions.size() / 3 < 60000) {
            return existing;
        }
    }
    parts_.push_back(MeshPart{colour, {}, {}, {}});
    return parts_.back();
}

void MeshBuilder::triangle(MeshPart& part, Vec3 a, Vec3 b, Vec3 c)
{
    a = snapped(a);
    b = snapped(b);
    c = snapped(c);
    const Vec3 raw = cross(subtract(b, a), subtract(c, a));
    // An exact comparison works because corners that round to the same point give an edge of
    // exactly zero.
    if (raw == Vec3{0, 0, 0}) {
        return; // degenerate: a closed pole of a surface of revolution
    }
    const Vec3 normal = normalised(raw);
    // Corners are not shared between triangles, so each keeps its own flat normal; a box takes 6 *
    // 2 * 3 = 36 vertices.
    for (const Vec3& vertex : {a, b, c}) {
        part.indices.push_back(static_cast<std::uint16_t>(part.positions.size() / 3));
        part.positions.insert(part.positions.end(), vertex.begin(), vertex.end());
        part.normals.insert(part.normals.end(), normal.begin(), normal.end());
    }
}

void MeshBuilder::quad(MeshPart& part, Vec3 a, Vec3 b, Vec3 c, Vec3 d)
{
    triangle(part, a, b, c);
    triangle(part, a, c, d);
}

MeshBuilder& MeshBuilder::box(Vec3 centre, Vec3 size, Colour colour)
{
    return turnedBox(centre, size, 0, 0, colour);
}

MeshBuilder& MeshBuilder::turnedBox(Vec3 centre, Vec3 size, float yaw, float roll, Colour colour)
{
    MeshPart& target = part(colour);
    auto corner = [&](int x, int y, int z) {
        // The corner is turned around the box's own centre and only then moved into place.
        const Vec3 local{(x ? 0.5f : -0.5f) * size[0], (y ? 0.5f : -0.5f) * size[1],
                         (z ? 0.5f : -0.5f) * size[2]};
        return add(centre, rotated(local, yaw, roll));
    };
    quad(target, corner(0, 0, 1), corner(1, 0, 1), corner(1, 1, 1), corner(0, 1, 1)); // +z
    quad(target, corner(1, 0, 0), corner(0, 0, 0), corner(0, 1, 0), corner(1, 1, 0)); // -z
    quad(target, corner(1, 0, 1), corner(1, 0, 0), corner(1, 1, 0), corner(1, 1, 1)); // +x
    quad(target, corner(0, 0, 0), corner(0, 0, 1), corner(0, 1, 1), corner(0, 1, 0)); // -x
    quad(target, corner(0, 1, 1), corner(1, 1, 1), corner(1, 1, 0), corner(0, 1, 0)); // +y
    quad(target, corner(0, 0, 0), corner(1, 0, 0), corner(1, 0, 1), corner(0, 0, 1)); // -y
    return *this;
}

// Spins (radius, height) pairs about a vertical axis through `base`. Faces point outwards where
// the profile climbs, down where it runs away from the axis and up where it returns, so the order
// of the points matters.
MeshBuilder& MeshBuilder::lathe(Vec3 base, const std::vector<std::pair<float, float>>& profile, int segments,
                                Colour colour)
{
    MeshPart& target = part(colour);
    auto at = [&](std::size_t row, int column) {
        // The modulo makes the last column reuse angle 0 exactly, which closes the seam.
        const float angle = 2 * pi * static_cast<float>(column % segments) / static_cast<float>(segments);
        const auto [radius, height] = profile[row];
        return add(base, Vec3{radius * std::cos(angle), height, -radius * std::sin(angle)});
    };
    for (std::size_t row = 0; row + 1 < profile.size(); ++row) {
        for (int column = 0; column < segments; ++column) {
            quad(target, at(row, column), at(row, column + 1), at(row + 1, column + 1), at(row + 1, column));
        }
    }
    return *this;
}

// Sweeps an outline from z 0 to `depth`. It must run counter-clockwise, and the average of its
// points must see every edge, since both end faces are fans around that point.
MeshBuilder& MeshBuilder::extrusion(Vec3 base, const std::vector<std::pair<float, float>>& outline,
                                    float depth, Colour colour)
{
    MeshPart& target = part(colour);
    float cx = 0;
    float cy = 0;
    for (const auto& [x, y] : outline) {
        cx += x;
        cy += y;
    }
    cx /= static_cast<float>(outline.size());
    cy /= static_cast<float>(outline.size());
    auto front = [&](float x, float y) { return add(base, Vec3{x, y, depth}); };
    auto back = [&](float x, float y) { return add(base, Vec3{x, y, 0}); };
    const std::size_t n = outline.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto [x0, y0] = outline[i];
        const auto [x1, y1] = outline[(i + 1) % n];
        triangle(target, front(cx, cy), front(x0, y0), front(x1, y1));
        // The last two corners are swapped compared with the front, so the back face points the
        // other way.
        triangle(target, back(cx, cy), back(x1, y1), back(x0, y0));
        quad(target, back(x0, y0), back(x1, y1), front(x1, y1), front(x0, y0));
    }
    return *this;
}

} // namespace keepsake_models
