// The species of space: the comet, the tea station, the prism rock, the meteor, the star whale and the
// distant planet.
#include "LifeForms.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace dazir_content::species {

namespace {

using kit::Float2;
using kit::Float3;

// A lumpy rock of a few overlapping stones about `centre`.
void lumps(CatalogMeshBuilder& mesh, const Look& look, Float3 centre, float size)
{
    static constexpr std::array<Float3, 4> offsets{
        {{0, 0, 0}, {0.35f, 0.1f, 0.2f}, {-0.3f, -0.15f, 0.1f}, {0.05f, 0.2f, -0.3f}}};
    // The first stone has radius 0.6 * size and the rest 0.38 * size. Each offset is shorter than
    // the first stone's smallest semi-axis (0.54 * size), so the smaller stones always grow out of
    // the big one and leave no gap. The turn of 0.7 * k radians leaves the first stone unturned.
    for (std::size_t k = 0; k < offsets.size(); ++k) {
        const float r = (k == 0 ? 0.6f : 0.38f) * size;
        mesh.ellipsoid(look, centre + offsets[k] * size, {r * 1.1f, r * 0.9f, r},
                       Axes{}.turned({1, 1, 0}, 0.7f * static_cast<float>(k)), 7, 3);
    }
}

void comet(CatalogMeshBuilder& mesh)
{
    // Both tails start at head and pass it to moving as their pivot, so shifting the comet means
    // changing this one point.
    const Float3 head{0.8f, 0, 0.6f};
    lumps(mesh, paint({0.75f, 0.82f, 0.9f}, 6, 0.7f), head, 0.35f);
    // The stones reach at most about 0.29 from head (0.415 * 0.35 for the farthest offset plus
    // 0.38 * 0.35 * 1.1), so this glass shell encloses them fully.
    mesh.ellipsoid(paint({0.7f, 0.85f, 1.0f}).glass(0.5f).lit(1.2f), head, {0.45f, 0.4f, 0.4f}, {}, 8, 4);
    const Look ion = paint({0.55f, 0.75f, 1.0f}).glass(0.45f).lit(1.0f).moving(14, head, 1, 0.05f, 0.8f);
    mesh.curve(ion, head, head + Float3{-1.0f, 0, 0.05f}, head + Float3{-2.2f, 0, 0.1f}, 0.34f, 0.05f, 8, 5,
               0.6f, {0, 1, 0});
    // The dust tail sinks faster towards its end, by 0.2 and then 0.65, while the ion tail runs
    // nearly straight. The closing 1.0 is a phase, as in fish, which keeps the two from moving in
    // step.
    const Look dust =
        paint({1.0f, 0.85f, 0.55f}).glass(0.4f).lit(0.8f).moving(14, head, 1, 0.07f, 0.7f, 1.0f);
    mesh.curve(dust, head, head + Float3{-0.9f, 0, -0.2f}, head + Float3{-1.7f, 0, -0.65f}, 0.3f, 0.08f, 8, 4,
               0.4f, {0, 1, 0});
}

void teaStation(CatalogMeshBuilder& mesh)
{
    // Pairs of radius and height, climbing from the axis at the base back to the axis at the top,
    // so the lathed body is closed at both ends. The lathe adds 0.05 to each height.
    static constexpr std::array<Float2, 8> pot{{{0, 0},
                                                {0.3f, 0},
                                                {0.5f, 0.15f},
                                                {0.55f, 0.4f},
                                                {0.45f, 0.62f},
                                                {0.22f, 0.7f},
                                                {0.24f, 0.75f},
                                                {0, 0.75f}}};
    const Look porcelain = paint({0.92f, 0.9f, 0.85f}, 1, 0.3f);
    mesh.lathe(porcelain, {0, 0, 0.05f}, {}, pot, 10, 5);
    mesh.ellipsoid(paint({0.3f, 0.55f, 0.5f}), {0, 0, 0.83f}, {0.08f, 0.08f, 0.07f}, {}, 5, 2);
    // The band sits at profile height 0.4, where the pot is 0.55 wide, so a ring of 0.54 with a
    // 0.03 tube straddles the wall.
    mesh.torus(paint({0.3f, 0.55f, 0.5f}), {0, 0, 0.45f}, {}, 0.54f, 0.03f, 4, 10);
    mesh.curve(porcelain, {0.45f, 0, 0.3f}, {0.75f, 0, 0.35f}, {0.85f, 0, 0.7f}, 0.08f, 0.04f, 5, 3);
    mesh.torus(porcelain, {-0.55f, 0, 0.42f}, Axes::along({0, 1, 0}), 0.18f, 0.035f, 4, 6);
    mesh.curve(paint({0.9f, 0.92f, 0.95f}).glass(0.7f), {0.87f, 0, 0.72f}, {1.0f, 0, 0.95f}, {0.85f, 0, 1.2f},
               0.04f, 0.1f, 5, 3);
    // The ring, its lamps and the panels repeat the same motion arguments. They have to stay
    // equal, or the parts would drift away from each other.
    const Look ring = paint({0.7f, 0.72f, 0.78f}).finish(0.35f, 0.8f).moving(11, {0, 0, 0.4f}, 1, 0, 0.4f);
    mesh.torus(ring, {0, 0, 0.4f}, scaled({}, {1, 1, 0.6f}), 1.25f, 0.12f, 6, 12);
    for (int k = 0; k < 3; ++k) {
        const float a = 2 * pi * static_cast<float>(k) / 3;
        const Float3 out{std::cos(a), std::sin(a), 0};
        // Each spoke starts inside the pot's wall and ends at 1.15, just within the ring's tube,
        // which begins at 1.25 - 0.12 = 1.13.
        mesh.tube(ring, out * 0.5f + Float3{0, 0, 0.4f}, out * 1.15f + Float3{0, 0, 0.4f}, 0.03f, 0.03f, 4);
        mesh.ellipsoid(paint({1.0f, 0.8f, 0.5f}).lit(0.8f).moving(11, {0, 0, 0.4f}, 1, 0, 0.4f),
                       out * 1.25f + Float3{0, 0, 0.5f}, {0.05f, 0.05f, 0.04f}, {}, 4, 2);
    }
    const Look panel = paint({0.12f, 0.18f, 0.4f}).finish(0.3f, 0.5f).moving(11, {0, 0, 0.4f}, 1, 0, 0.4f);
    for (const float side : {-1.0f, 1.0f}) {
        mesh.box(panel, {0, side * 1.75f, 0.4f}, {0.28f, 0.38f, 0.015f});
        // The ring ends at 1.25 + 0.12 = 1.37, which is also the panel's inner edge (1.75 - 0.38).
        // The strut from 1.3 to 1.38 overlaps both and hides the seam.
        mesh.tube(ring, {0, side * 1.3f, 0.4f}, {0, side * 1.38f, 0.4f}, 0.03f, 0.03f, 4);
    }
}

// A six-sided crystal from `foot` along `axis`, ending in a point.
void crystal(CatalogMeshBuilder& mesh, const Look& look, Float3 foot, Float3 axis, float width, float length)
{
    const Axes axes = Axes::along(axis);
    // The sides keep their full width for three quarters of the length, then taper to a small flat
    // tip. A width of 0.2 and a length of 1.5 put the shoulder at 1.125 and leave a tip radius of
    // 0.03.
    const std::array<Float2, 5> profile{
        {{0, 0}, {width, 0}, {width, length * 0.75f}, {width * 0.15f, length}, {0, length}}};
    mesh.lathe(look, foot, axes, profile, 3, 4);
}

void prismRock(CatalogMeshBuilder& mesh)
{
    lumps(mesh, paint({0.22f, 0.2f, 0.24f}, 6, 0.9f), {0, 0, 0.3f}, 0.6f);
    struct Shard {
        Float3 foot, axis;
        float width, length;
        Float3 colour;
    };
    // Each foot lies inside the largest stone of the rock, so the crystals seem to grow out of it.
    // A new shard needs its foot there too.
    static constexpr std::array<Shard, 6> shards{
        {{{0, 0, 0.4f}, {0, 0.1f, 1}, 0.2f, 1.5f, {0.55f, 0.85f, 0.95f}},
         {{0.2f, 0.05f, 0.4f}, {0.6f, 0.1f, 1}, 0.14f, 1.0f, {0.75f, 0.55f, 0.95f}},
         {{-0.2f, 0, 0.4f}, {-0.7f, 0.2f, 1}, 0.15f, 1.1f, {0.95f, 0.6f, 0.8f}},
         {{0.05f, 0.2f, 0.35f}, {0.1f, 0.9f, 0.6f}, 0.11f, 0.8f, {0.6f, 0.95f, 0.75f}},
         {{-0.1f, -0.2f, 0.35f}, {-0.2f, -0.8f, 0.7f}, 0.12f, 0.8f, {0.95f, 0.9f, 0.55f}},
         {{0.35f, -0.1f, 0.3f}, {0.9f, -0.3f, 0.3f}, 0.1f, 0.6f, {0.6f, 0.7f, 1.0f}}}};
    for (const Shard& shard : shards) {
        crystal(mesh, paint(shard.colour, 1, 0.1f).glass(0.45f).lit(0.35f), shard.foot, shard.axis,
                shard.width, shard.length);
    }
}

void meteor(CatalogMeshBuilder& mesh)
{
    const Float3 head{0.7f, 0, 0.7f};
    lumps(mesh, paint({0.3f, 0.25f, 0.22f}, 6, 0.9f), head, 0.4f);
    // The fireball is shifted towards +x and down, opposite to the way the flame and smoke trail,
    // so it leads the fall.
    mesh.ellipsoid(paint({1.0f, 0.55f, 0.2f}).lit(1.5f), head + Float3{0.12f, 0, -0.06f}, {0.3f, 0.3f, 0.3f},
                   {}, 7, 3);
    const Look flame = paint({1.0f, 0.5f, 0.15f}).glass(0.4f).lit(1.4f).moving(14, head, 1, 0.08f, 3.0f);
    mesh.curve(flame, head, head + Float3{-0.8f, 0, 0.3f}, head + Float3{-1.8f, 0, 0.8f}, 0.4f, 0.04f, 8, 4,
               0.7f, {0, 1, 0});
    const Look smoke = paint({0.9f, 0.8f, 0.6f}).glass(0.5f).lit(0.5f).moving(14, head, 1, 0.1f, 2.2f, 1.0f);
    mesh.curve(smoke, head + Float3{-0.2f, 0, 0.2f}, head + Float3{-1.0f, 0, 0.55f},
               head + Float3{-2.1f, 0, 1.1f}, 0.18f, 0.02f, 6, 3);
}

void starWhale(CatalogMeshBuilder& mesh)
{
    const Look skin = paint({0.12f, 0.2f, 0.42f}, 3, 0.4f);
    mesh.ellipsoid(skin, {0.2f, 0, 0.6f}, {1.1f, 0.42f, 0.45f}, {}, 12, 6);
    mesh.ellipsoid(paint({0.55f, 0.62f, 0.75f}, 2, 0.5f), {0.35f, 0, 0.35f}, {0.85f, 0.3f, 0.2f}, {}, 10, 3);
    const Float3 root{-0.8f, 0, 0.65f};
    // The tail stock and the fluke share this look and so one pivot. The root lies inside the
    // body, which reaches back to x = -0.9, so the joint stays covered.
    const Look tail = skin.moving(7, root, 1, 0.2f, 0.9f);
    mesh.curve(tail, root, {-1.3f, 0, 0.7f}, {-1.6f, 0, 0.85f}, 0.3f, 0.08f, 8, 3);
    mesh.ellipsoid(tail, {-1.7f, 0, 0.88f}, {0.18f, 0.55f, 0.03f}, Axes{}.turned({0, 1, 0}, -0.3f), 8, 2);
    for (const float side : {-1.0f, 1.0f}) {
        mesh.ellipsoid(skin.moving(5, {0.6f, side * 0.35f, 0.4f}, 1, 0.2f, 0.8f), {0.5f, side * 0.65f, 0.3f},
                       {0.32f, 0.12f, 0.03f},
                       Axes{}.turned({0, 0, 1}, side * 0.6f).turned({1, 0, 0}, side * 0.4f), 6, 2);
        mesh.ellipsoid(paint({0.9f, 0.95f, 1.0f}).lit(0.6f), {0.95f, side * 0.33f, 0.68f},
                       {0.06f, 0.03f, 0.06f}, {}, 4, 2);
    }
    const Look star = paint({1.0f, 0.95f, 0.75f}).lit(2.0f);
    for (int k = 0; k < 9; ++k) {
        const float a = 2.4f * static_cast<float>(k);
        const float x = -0.6f + 0.17f * static_cast<float>(k);
        // The root is the body's outline at x as a fraction of its full height, with 1.21 the
        // square of the half-length 1.1. For k = 0, x is -0.6 and the root is about 0.69. Nine
        // stars stay within the body's length; from k = 12 on, x would pass its nose and only the
        // max would keep the root from becoming NaN.
        const float z = 0.6f + 0.4f * std::sqrt(std::max(0.0f, 1 - (x - 0.2f) * (x - 0.2f) / 1.21f)) *
                                   (0.75f + 0.2f * std::sin(a));
        mesh.ellipsoid(star, {x, 0.12f * std::cos(a), z + 0.02f}, {0.035f, 0.035f, 0.035f}, {}, 4, 2);
    }
}

void distantPlanet(CatalogMeshBuilder& mesh)
{
    const Float3 centre{0, 0, 0.9f};
    mesh.ellipsoid(paint({0.78f, 0.55f, 0.35f}, 5, 0.8f), centre, {0.7f, 0.7f, 0.7f}, {}, 12, 6);
    const Look band = paint({0.6f, 0.35f, 0.25f}, 5, 0.8f);
    for (const float z : {-0.25f, 0.2f}) {
        // This is the sphere's radius at height z, about 0.654 for -0.25 and 0.671 for 0.2. Taking
        // off 0.01 sinks the band slightly into the surface.
        const float r = std::sqrt(0.7f * 0.7f - z * z);
        mesh.torus(band, centre + Float3{0, 0, z}, scaled({}, {1, 1, 1.6f}), r - 0.01f, 0.04f, 4, 12);
    }
    const Look ring = paint({0.85f, 0.8f, 0.68f}, 1, 0.7f);
    const Axes tilt = Axes{}.turned({1, 0, 0}, 0.35f);
    // The ring spans 0.83 to 1.27 from the centre, clear of the planet's 0.7. The 0.08 scale
    // squashes its tube into a thin disc.
    mesh.torus(ring, centre, scaled(tilt, {1, 1, 0.08f}), 1.05f, 0.22f, 4, 16);
    mesh.ellipsoid(paint({0.7f, 0.7f, 0.72f}, 6, 0.9f), centre + Float3{-1.35f, 0.2f, 0.55f},
                   {0.16f, 0.16f, 0.16f}, {}, 6, 3);
}

} // namespace

bool buildSpaceSpecies(int number, CatalogMeshBuilder& mesh)
{
    using Build = void (*)(CatalogMeshBuilder&);
    static constexpr std::array<Build, 6> builds{comet,  teaStation, prismRock,
                                                 meteor, starWhale,  distantPlanet};
    // Numbers outside 45 to 50 return false and leave the mesh untouched. The check also protects
    // the cast below, which would turn a negative index into a huge one. A new species needs the
    // table size, its order and these bounds changed together.
    if (number < 45 || number > 50) {
        return false;
    }
    builds[static_cast<std::size_t>(number - 45)](mesh);
    return true;
}

} // namespace dazir_content::species
