// The living things and small finds of the islands' ground: the flower, the fern, the seal, the cat, the
// book, the potted plant and the moss. Grounded models stand on z = 0 and show their side to +y.
#include "LifeForms.hpp"

#include <array>
#include <cmath>
#include <numbers>

namespace dazir_content::species {

namespace {

using kit::Float2;
using kit::Float3;

// Shared by the rocks of the flower, the seal and the moss, so a change here recolours those three
// models.
constexpr Float3 stone{0.5f, 0.5f, 0.47f};

// Five petals round a centre, facing `facing`.
void blossom(CatalogMeshBuilder& mesh, Float3 centre, Float3 facing, float size, const Look& petal,
             const Look& heart)
{
    // Petals are laid out in the plane of axes.x and axes.y, and axes.z is the way the blossom
    // faces. The caller gives petal and heart their motion beforehand; nothing is added here.
    const Axes axes = Axes::along(facing);
    for (int k = 0; k < 5; ++k) {
        const float a = 2 * pi * static_cast<float>(k) / 5;
        const Float3 out = axes.x * std::cos(a) + axes.y * std::sin(a);
        // The petal's long axis points outwards and its thin axis along the facing direction.
        // Crossing z with out, in that order, keeps the three axes right-handed.
        Axes petalAxes{out, kit::cross(axes.z, out), axes.z};
        // The distance from the centre equals the petal's half-length, 0.55 of size, so the inner
        // ends meet at the centre. At size 0.45 a petal reaches from 0 to 0.495.
        mesh.ellipsoid(petal, centre + out * (0.55f * size), Float3{0.55f, 0.3f, 0.06f} * size, petalAxes, 5,
                       2);
    }
    // The heart is raised slightly along the facing direction and covers the point where the
    // petals meet.
    mesh.ellipsoid(heart, centre + axes.z * (0.05f * size), Float3{0.25f, 0.25f, 0.12f} * size, axes, 6, 2);
}

void creviceFlower(CatalogMeshBuilder& mesh)
{
    const Look rock = paint(stone, 6, 0.9f);
    // The two rocks lean opposite ways and nearly touch: their inner ends lie at about x = -0.05
    // and 0.07, with the stem's foot at x = 0 in the gap.
    mesh.ellipsoid(rock, {-0.55f, 0, 0.35f}, {0.5f, 0.55f, 0.4f}, Axes{}.turned({0, 1, 0}, 0.25f), 8, 3);
    mesh.ellipsoid(rock, {0.55f, 0.05f, 0.3f}, {0.48f, 0.5f, 0.35f}, Axes{}.turned({0, 1, 0}, -0.3f), 8, 3);
    const Float3 foot{0, 0, 0.3f};
    // Stem, leaves and blossom all use this pivot and these motion values. If one differed, the
    // flower would come away from its stem.
    const Look stem = paint({0.3f, 0.55f, 0.22f}, 1, 0.7f).moving(6, foot, 1, 0.08f, 0.9f);
    const Float3 head{0.15f, 0.15f, 1.35f};
    mesh.curve(stem, foot, {-0.1f, 0.05f, 0.9f}, head, 0.04f, 0.025f, 4, 3);
    const Look leaf = paint({0.35f, 0.62f, 0.25f}, 5, 0.7f).moving(6, foot, 1, 0.08f, 0.9f);
    mesh.ellipsoid(leaf, {-0.2f, 0.05f, 0.7f}, {0.22f, 0.07f, 0.02f}, Axes{}.turned({0, 1, 0}, 0.5f), 5, 2);
    mesh.ellipsoid(leaf, {0.15f, 0.02f, 0.85f}, {0.2f, 0.06f, 0.02f}, Axes{}.turned({0, 1, 0}, -0.5f), 5, 2);
    // The blossom is centred on head, the stem's end point, so moving head carries both along.
    blossom(mesh, head, {0.1f, 0.6f, 0.5f}, 0.45f,
            paint({0.9f, 0.45f, 0.6f}, 1, 0.5f).moving(6, foot, 1, 0.08f, 0.9f),
            paint({0.98f, 0.82f, 0.25f}).moving(6, foot, 1, 0.08f, 0.9f));
}

void curledFern(CatalogMeshBuilder& mesh)
{
    const Float3 foot{0, 0, 0.1f};
    const Look frond = paint({0.3f, 0.56f, 0.24f}, 5, 0.7f).moving(1, foot, 1.2f, 0.06f, 0.8f);
    mesh.ellipsoid(paint({0.3f, 0.24f, 0.15f}, 5), {0, 0, 0.08f}, {0.25f, 0.25f, 0.1f}, {}, 6, 2);
    for (int k = 0; k < 6; ++k) {
        const float a = 2 * pi * static_cast<float>(k) / 6 + 0.3f;
        const Float3 out{std::cos(a), std::sin(a), 0};
        const Float3 tip = out * 1.05f + Float3{0, 0, 0.55f};
        const Float3 bend = out * 0.35f + Float3{0, 0, 1.3f};
        // The leaflets below are placed on this same curve, from foot, bend and tip.
        mesh.curve(frond, foot, bend, tip, 0.035f, 0.01f, 3, 3);
        for (int j = 1; j <= 4; ++j) {
            const float t = 0.2f * static_cast<float>(j);
            // This is the quadratic Bezier point at t, for t = 0.2, 0.4, 0.6 and 0.8. At t = 0.4
            // the weights are 0.36, 0.48 and 0.16, which gives a distance of 0.336 from the middle
            // and a height of 0.748.
            const Float3 at = foot * ((1 - t) * (1 - t)) + bend * (2 * t * (1 - t)) + tip * (t * t);
            const Float3 side{-out.y, out.x, 0};
            // Half-lengths shrink towards the tip: 0.22, 0.18, 0.14 and 0.10. The long axis runs
            // across the frond through its centre line, so one ellipsoid makes the leaflets of
            // both sides.
            const float length = 0.26f - 0.04f * static_cast<float>(j);
            mesh.ellipsoid(frond, at, {length, 0.06f, 0.015f},
                           Axes{side, kit::cross({0, 0, 1}, side), {0, 0, 1}}, 5, 2);
        }
    }
    const Look fiddle = paint({0.45f, 0.62f, 0.28f}, 5, 0.7f).moving(1, foot, 1.2f, 0.06f, 0.8f);
    mesh.curve(fiddle, foot, {0.1f, 0.2f, 0.9f}, {0.05f, 0.3f, 1.45f}, 0.04f, 0.035f, 4, 3);
    // The ring's centre is about 0.14 from the end of the stalk, and its tube covers distances
    // from 0.05 to 0.15, so the stalk ends inside the coil.
    mesh.torus(fiddle, {0.05f, 0.42f, 1.52f}, Axes::along({1, 0, 0}), 0.1f, 0.05f, 5, 4);
}

// The seal lies along x with its head at +x, which turns its side to +y. Only the neck and head
// parts move; the body, flippers and rock are still.
void baskingSeal(CatalogMeshBuilder& mesh)
{
    mesh.ellipsoid(paint(stone, 6, 0.9f), {0, 0, 0.12f}, {1.15f, 0.6f, 0.14f}, {}, 10, 3);
    const Look fur = paint({0.5f, 0.47f, 0.44f}, 5, 0.4f);
    mesh.curve(fur, {-1.0f, 0, 0.42f}, {-0.1f, 0, 0.42f}, {0.55f, 0, 0.62f}, 0.16f, 0.32f, 8, 4, 0.85f);
    mesh.ellipsoid(fur, {0.05f, 0, 0.55f}, {0.55f, 0.32f, 0.28f}, {}, 8, 3);
    const Float3 neck{0.6f, 0, 0.7f};
    // The moving copy is kept apart from fur, which is used again below for the still flippers.
    // Nose and eyes repeat the same pivot and values so that they stay on the face.
    const Look head = fur.moving(6, neck, 0.6f, 0.1f, 0.5f);
    // The neck starts well inside the chest, about 0.09 from the end of the body curve whose
    // radius there is 0.32, so the seam stays hidden as the head moves.
    mesh.curve(head, neck, {0.75f, 0, 0.95f}, {0.8f, 0, 1.1f}, 0.24f, 0.2f, 7, 2);
    mesh.ellipsoid(head, {0.86f, 0, 1.15f}, {0.22f, 0.2f, 0.2f}, {}, 7, 3);
    mesh.ellipsoid(head, {1.05f, 0, 1.12f}, {0.12f, 0.1f, 0.09f}, {}, 5, 2);
    mesh.ellipsoid(paint({0.05f, 0.05f, 0.05f}).moving(6, neck, 0.6f, 0.1f, 0.5f), {1.16f, 0, 1.15f},
                   {0.035f, 0.04f, 0.03f}, {}, 4, 2);
    for (const float side : {-1.0f, 1.0f}) {
        mesh.ellipsoid(paint({0.04f, 0.04f, 0.04f}).moving(6, neck, 0.6f, 0.1f, 0.5f),
                       {0.95f, side * 0.12f, 1.24f}, {0.04f, 0.03f, 0.04f}, {}, 4, 2);
        mesh.ellipsoid(fur, {0.35f, side * 0.32f, 0.36f}, {0.22f, 0.08f, 0.04f},
                       Axes{}.turned({0, 0, 1}, side * 0.5f), 5, 2);
    }
    for (const float side : {-1.0f, 1.0f}) {
        // The hind flippers are centred past the body's end at x = -1.0, but their half-length of
        // 0.22 reaches back to it. The sign of side mirrors the splay.
        mesh.ellipsoid(fur, {-1.2f, side * 0.1f, 0.38f}, {0.22f, 0.08f, 0.03f},
                       Axes{}.turned({0, 0, 1}, side * 0.4f), 5, 2);
    }
}

void visitingCat(CatalogMeshBuilder& mesh)
{
    const Look fur = paint({0.86f, 0.52f, 0.22f}, 2, 0.8f);
    mesh.ellipsoid(fur, {0, -0.05f, 0.45f}, {0.34f, 0.32f, 0.45f}, Axes{}.turned({1, 0, 0}, 0.15f), 8, 4);
    mesh.ellipsoid(fur, {0, 0.02f, 0.2f}, {0.4f, 0.38f, 0.22f}, {}, 8, 3);
    for (const float side : {-1.0f, 1.0f}) {
        mesh.tube(fur, {side * 0.12f, 0.2f, 0.55f}, {side * 0.12f, 0.3f, 0.03f}, 0.07f, 0.06f, 5);
        mesh.ellipsoid(fur, {side * 0.12f, 0.36f, 0.04f}, {0.08f, 0.1f, 0.05f}, {}, 5, 2);
    }
    const Float3 neck{0, 0.05f, 0.85f};
    // Muzzle, ears, eyes and nose carry these same values about neck, so the head moves as one
    // piece over a still body.
    const Look head = fur.moving(6, neck, 0.5f, 0.12f, 0.6f);
    mesh.ellipsoid(head, {0, 0.12f, 1.05f}, {0.27f, 0.24f, 0.23f}, {}, 8, 4);
    mesh.ellipsoid(head, {0, 0.32f, 0.98f}, {0.11f, 0.08f, 0.08f}, {}, 5, 2);
    for (const float side : {-1.0f, 1.0f}) {
        // An end radius of 0 brings the ear to a point.
        mesh.tube(head, {side * 0.15f, 0.1f, 1.18f}, {side * 0.22f, 0.08f, 1.45f}, 0.1f, 0, 4);
        // The pink cone sits 0.04 nearer to +y than the ear; on the same line the narrower cone
        // would be buried in the wider one.
        mesh.tube(paint({0.9f, 0.6f, 0.6f}).moving(6, neck, 0.5f, 0.12f, 0.6f), {side * 0.15f, 0.14f, 1.2f},
                  {side * 0.21f, 0.12f, 1.4f}, 0.05f, 0, 4);
        mesh.ellipsoid(paint({0.45f, 0.75f, 0.3f}, 1, 0.2f).moving(6, neck, 0.5f, 0.12f, 0.6f),
                       {side * 0.1f, 0.32f, 1.1f}, {0.05f, 0.03f, 0.055f}, {}, 5, 2);
    }
    mesh.ellipsoid(paint({0.9f, 0.5f, 0.55f}).moving(6, neck, 0.5f, 0.12f, 0.6f), {0, 0.4f, 1.01f},
                   {0.035f, 0.02f, 0.025f}, {}, 4, 2);
    const Float3 root{0.0f, -0.35f, 0.12f};
    // The tail has its own pivot, where it joins the body, and so moves independently of the head.
    // It curls round the +x side close to the ground.
    const Look tail = fur.moving(4, root, 0.5f, 0.15f, 1.2f);
    mesh.curve(tail, root, {0.55f, -0.6f, 0.05f}, {0.6f, 0.1f, 0.08f}, 0.07f, 0.05f, 5, 4);
}

void windBook(CatalogMeshBuilder& mesh)
{
    const Look cover = paint({0.6f, 0.16f, 0.13f}, 1, 0.7f);
    const Look paper = paint({0.94f, 0.9f, 0.8f}, 1, 0.9f);
    for (const float side : {-1.0f, 1.0f}) {
        // Opposite signs tilt the two halves as mirror images about the spine.
        const Axes open = Axes{}.turned({0, 1, 0}, side * 0.12f);
        mesh.box(cover, {side * 0.5f, 0, 0.06f + 0.03f}, {0.5f, 0.65f, 0.02f}, open);
        // The paper reaches from about 0.02 to 0.92 on either side while the cover runs from 0 to
        // 1, so a margin of cover shows at the outer edge.
        mesh.box(paper, {side * 0.47f, 0, 0.14f + 0.02f}, {0.45f, 0.6f, 0.06f}, open);
    }
    // Angles in radians from the flat position. The last, 1.9, is beyond a right angle (about
    // 1.57), so that page already leans over to the other half.
    const std::array<float, 4> lifts{0.5f, 0.9f, 1.35f, 1.9f};
    for (std::size_t k = 0; k < lifts.size(); ++k) {
        const Axes page = Axes{}.turned({0, 1, 0}, -lifts[k]);
        const Float3 spine{0, 0, 0.2f};
        // Moving the page by its own half-width along its turned x axis keeps one edge on the
        // spine at every angle.
        mesh.box(paper, spine + page.x * 0.45f, {0.45f, 0.59f, 0.006f}, page);
    }
    mesh.box(paint({0.8f, 0.65f, 0.25f}), {0.55f, 0.3f, 0.23f}, {0.03f, 0.3f, 0.005f});
    for (int k = 0; k < 4; ++k) {
        // The lines of print use the left half's tilt of -0.12 and lie at z = 0.22, the top of the
        // paper there (0.16 + 0.06). A different tilt would sink one end into the page.
        mesh.box(paint({0.35f, 0.33f, 0.3f}), {-0.5f, -0.3f + 0.14f * static_cast<float>(k), 0.22f},
                 {0.3f, 0.012f, 0.004f}, Axes{}.turned({0, 1, 0}, -0.12f));
    }
}

void crackedPotPlant(CatalogMeshBuilder& mesh)
{
    // Radius and height pairs, closed on the axis at both ends. The top is a flat lid at 0.72, not
    // a hollow.
    static constexpr std::array<Float2, 6> pot{
        {{0, 0}, {0.32f, 0}, {0.45f, 0.6f}, {0.52f, 0.62f}, {0.52f, 0.72f}, {0, 0.72f}}};
    const Look clay = paint({0.74f, 0.4f, 0.24f}, 5, 0.8f);
    mesh.lathe(clay, {}, {}, pot, 10, 4);
    const Look crack = paint({0.12f, 0.08f, 0.05f});
    // The pot wall is at radius 0.396 at this height, so the box, from y = 0.38 to 0.42, is partly
    // sunk and shows as a dark line on the surface.
    mesh.box(crack, {0.1f, 0.4f, 0.35f}, {0.015f, 0.02f, 0.3f}, Axes{}.turned({0, 1, 0}, 0.3f));
    mesh.box(crack, {0.0f, 0.42f, 0.55f}, {0.1f, 0.02f, 0.012f}, Axes{}.turned({0, 1, 0}, -0.4f));
    // A thin shard on the ground: the first four corners lie on z = 0 and their partners 0.04 to
    // 0.08 above.
    mesh.block(clay, {{{0.5f, 0.45f, 0},
                       {0.72f, 0.4f, 0},
                       {0.75f, 0.6f, 0},
                       {0.52f, 0.62f, 0},
                       {0.52f, 0.45f, 0.05f},
                       {0.7f, 0.42f, 0.08f},
                       {0.73f, 0.6f, 0.07f},
                       {0.55f, 0.6f, 0.04f}}});
    // The soil bulges to z = 0.75, just above the pot's lid at 0.72, and would not show if it were
    // much lower.
    mesh.ellipsoid(paint({0.25f, 0.16f, 0.1f}, 5), {0, 0, 0.7f}, {0.46f, 0.46f, 0.05f}, {}, 8, 2);
    const Float3 foot{0, 0, 0.7f};
    const Look leaf = paint({0.25f, 0.55f, 0.28f}, 5, 0.5f).moving(6, foot, 1, 0.08f, 0.9f, 0.5f);
    const Look stem = paint({0.35f, 0.55f, 0.25f}).moving(6, foot, 1, 0.08f, 0.9f, 0.5f);
    for (int k = 0; k < 6; ++k) {
        const float a = 2 * pi * static_cast<float>(k) / 6 + 0.4f;
        const Float3 out{std::cos(a), std::sin(a), 0};
        // Heights are measured from the ground and repeat as 1.2, 1.45 and 1.7, so opposite stems
        // match. The 0.7 subtracted below is the z of foot and must change with it.
        const float height = 1.2f + 0.25f * static_cast<float>(k % 3);
        const Float3 tip = foot + out * 0.35f + Float3{0, 0, height - 0.7f};
        // The middle point is straight above the foot, so a stem rises upright before it bends
        // outwards.
        mesh.curve(stem, foot, foot + Float3{0, 0, (height - 0.7f) * 0.6f}, tip, 0.03f, 0.02f, 3, 2);
        // The leaf's centre is 0.18 past the tip and its half-length is 0.24, so it overlaps the
        // stem's end. It is tilted about its own cross axis, which gives the same slope in
        // whatever direction it points.
        mesh.ellipsoid(
            leaf, tip + out * 0.18f, {0.24f, 0.14f, 0.02f},
            Axes{out, kit::cross({0, 0, 1}, out), {0, 0, 1}}.turned(kit::cross(out, {0, 0, 1}), -0.5f), 6, 2);
    }
}

void mossCarpet(CatalogMeshBuilder& mesh)
{
    // The third value is a size, not a height.
    static constexpr std::array<Float3, 6> mounds{{{0, 0, 0.45f},
                                                   {-0.55f, 0.25f, 0.3f},
                                                   {0.55f, -0.2f, 0.35f},
                                                   {0.25f, 0.45f, 0.25f},
                                                   {-0.35f, -0.4f, 0.28f},
                                                   {0.75f, 0.35f, 0.2f}}};
    const std::array<Float3, 3> greens{{{0.28f, 0.5f, 0.2f}, {0.4f, 0.58f, 0.22f}, {0.22f, 0.42f, 0.18f}}};
    for (std::size_t k = 0; k < mounds.size(); ++k) {
        // Centre and half-height are both 0.3 of r, so a mound rests exactly on z = 0. The first,
        // with r = 0.45, rises to 0.27.
        const float r = mounds[k].z;
        mesh.ellipsoid(paint(greens[k % 3], 5, 0.95f), {mounds[k].x, mounds[k].y, 0.3f * r},
                       {r * 1.4f, r * 1.2f, 0.3f * r}, {}, 8, 3);
    }
    mesh.ellipsoid(paint(stone, 6, 0.9f), {-0.1f, -0.05f, 0.2f}, {0.3f, 0.25f, 0.22f}, {}, 6, 3);
    const Look stalk = paint({0.6f, 0.45f, 0.2f}, 1, 0.7f);
    for (int k = 0; k < 7; ++k) {
        // Seven steps of 0.9 radians end at 5.4, less than a full turn, so no two stalks share a
        // place.
        const float a = 0.9f * static_cast<float>(k);
        const Float3 foot{0.45f * std::cos(a) + 0.1f, 0.35f * std::sin(a), 0.1f};
        const Float3 top = foot + Float3{0.03f, 0.02f, 0.4f + 0.05f * static_cast<float>(k % 3)};
        mesh.tube(stalk, foot, top, 0.012f, 0.01f, 3);
        mesh.ellipsoid(paint({0.55f, 0.3f, 0.15f}), top, {0.025f, 0.025f, 0.05f}, {}, 4, 2);
    }
}

} // namespace

// Builds species 25 to 31 into mesh and returns true; other numbers return false with mesh
// unchanged.
bool buildShoreSpecies(int number, CatalogMeshBuilder& mesh)
{
    using Build = void (*)(CatalogMeshBuilder&);
    // A position in this list plus 25 is the species number, so 30 gives crackedPotPlant.
    // Reordering the entries would renumber the species.
    static constexpr std::array<Build, 7> builds{creviceFlower, curledFern,      baskingSeal, visitingCat,
                                                 windBook,      crackedPotPlant, mossCarpet};
    if (number < 25 || number > 31) {
        return false;
    }
    builds[static_cast<std::size_t>(number - 25)](mesh);
    return true;
}

} // namespace dazir_content::species
