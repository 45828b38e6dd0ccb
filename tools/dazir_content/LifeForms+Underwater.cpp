// The species under the sea. Swimmers head along +y with their tails towards −y, where the tail motions
// of the catalog deformation bend them.
#include "LifeForms.hpp"

#include <array>
#include <cmath>
#include <numbers>

namespace dazir_content::species {

namespace {

using kit::Float2;
using kit::Float3;

// One small fish at `at`, its tail fin beating sideways.
void fish(CatalogMeshBuilder& mesh, Float3 at, float size, float phase, Float3 colour)
{
    // All offsets and radii are multiplied by size, so a fish keeps its proportions; at 1.5 the
    // body is 0.9 long.
    const Look body = paint(colour, 3, 0.35f).finish(0.35f, 0.55f);
    mesh.ellipsoid(body, at, Float3{0.07f, 0.3f, 0.085f} * size, {}, 6, 3);
    // The root lies 0.26 behind the middle and the body reaches 0.3, so the fin grows out of the
    // body and its joint stays hidden as it beats.
    const Float3 root = at - Float3{0, 0.26f, 0} * size;
    const Look tail = body.moving(4, root, 0.2f * size, 0.12f, 6.0f, phase);
    // The fin grows from 0.02 to 0.1 in half-height over a length of 0.16, all multiplied by size,
    // and keeps its thickness.
    mesh.block(tail,
               {{root + Float3{-0.01f, 0, -0.02f} * size, root + Float3{0.01f, 0, -0.02f} * size,
                 root + Float3{0.01f, -0.16f, -0.1f} * size, root + Float3{-0.01f, -0.16f, -0.1f} * size,
                 root + Float3{-0.01f, 0, 0.02f} * size, root + Float3{0.01f, 0, 0.02f} * size,
                 root + Float3{0.01f, -0.16f, 0.1f} * size, root + Float3{-0.01f, -0.16f, 0.1f} * size}});
    // A single ellipsoid makes both eyes. It is 0.075 wide to each side, while the body there is
    // only about 0.052, so it comes out on the left and the right.
    mesh.ellipsoid(paint({0.05f, 0.05f, 0.06f}), at + Float3{0, 0.2f, 0.02f} * size,
                   Float3{0.075f, 0.03f, 0.03f} * size, {}, 4, 2);
}

void sardineSchool(CatalogMeshBuilder& mesh)
{
    // The middles of the fish. Each is built at size 1.5 and reaches 0.45 forward, so new places
    // need about that much room.
    static constexpr std::array<Float3, 9> places{{{0, 0.3f, 0.6f},
                                                   {-0.45f, 0.05f, 0.75f},
                                                   {0.42f, 0.0f, 0.8f},
                                                   {-0.2f, -0.45f, 0.45f},
                                                   {0.25f, -0.4f, 0.3f},
                                                   {-0.55f, -0.2f, 0.25f},
                                                   {0.55f, 0.35f, 0.4f},
                                                   {0.1f, 0.7f, 0.95f},
                                                   {-0.3f, 0.55f, 0.2f}}};
    for (std::size_t k = 0; k < places.size(); ++k) {
        // The shade repeats every three fish, adding 0, 0.05 or 0.10 to red and green. The phase
        // grows by 0.9 per fish, so the tails don't beat together.
        const float shade = 0.05f * static_cast<float>(k % 3);
        fish(mesh, places[k], 1.5f, 0.9f * static_cast<float>(k), {0.55f + shade, 0.62f + shade, 0.72f});
    }
}

void leapingDolphin(CatalogMeshBuilder& mesh)
{
    const Look grey = paint({0.45f, 0.5f, 0.58f}, 3, 0.35f);
    const Float3 tailRoot{0, -0.45f, 0.3f};
    // The tail stock and the fluke both use this look, so they bend about the same root. That root
    // is inside the body, which ends at y = -0.65, and the body itself stays still.
    const Look tail = grey.moving(3, tailRoot, 0.7f, 0.25f, 3.1f);
    mesh.ellipsoid(grey, {0, 0.1f, 0.32f}, {0.3f, 0.75f, 0.3f}, {}, 10, 5);
    mesh.curve(grey, {0, 0.7f, 0.36f}, {0, 0.95f, 0.3f}, {0, 1.15f, 0.26f}, 0.14f, 0.06f, 6, 2);
    mesh.curve(tail, tailRoot, {0, -0.8f, 0.32f}, {0, -1.1f, 0.36f}, 0.2f, 0.05f, 6, 3);
    mesh.ellipsoid(tail, {0, -1.18f, 0.36f}, {0.4f, 0.14f, 0.025f}, Axes{}.turned({0, 0, 1}, 0), 8, 2);
    // The back fin's base at 0.55 is sunk in the back, which is above 0.6 there. Its top is
    // shifted towards the tail, which gives the swept shape.
    mesh.block(grey, {{{-0.03f, -0.05f, 0.55f},
                       {0.03f, -0.05f, 0.55f},
                       {0.03f, 0.3f, 0.55f},
                       {-0.03f, 0.3f, 0.55f},
                       {-0.01f, -0.28f, 0.95f},
                       {0.01f, -0.28f, 0.95f},
                       {0.01f, -0.15f, 0.95f},
                       {-0.01f, -0.15f, 0.95f}}});
    for (const float side : {-1.0f, 1.0f}) {
        // Both the position and the two angles take the sign of side, so the flippers mirror each
        // other.
        mesh.ellipsoid(grey, {side * 0.35f, 0.3f, 0.15f}, {0.25f, 0.1f, 0.03f},
                       Axes{}.turned({0, 0, 1}, side * 0.5f).turned({0, 1, 0}, side * 0.5f), 6, 2);
        mesh.ellipsoid(paint({0.04f, 0.04f, 0.05f}), {side * 0.2f, 0.62f, 0.4f}, {0.03f, 0.04f, 0.04f}, {}, 4,
                       2);
    }
}

void seaTurtle(CatalogMeshBuilder& mesh)
{
    const Look shell = paint({0.4f, 0.34f, 0.18f}, 5, 0.5f);
    const Look skin = paint({0.55f, 0.58f, 0.42f}, 5, 0.7f);
    mesh.ellipsoid(shell, {0, 0, 0.3f}, {0.62f, 0.78f, 0.3f}, {}, 10, 4);
    mesh.ellipsoid(paint({0.78f, 0.72f, 0.5f}), {0, 0, 0.18f}, {0.55f, 0.7f, 0.12f}, {}, 10, 3);
    mesh.curve(skin, {0, 0.6f, 0.25f}, {0, 0.85f, 0.3f}, {0, 1.0f, 0.3f}, 0.14f, 0.16f, 6, 2);
    mesh.ellipsoid(skin, {0, 1.05f, 0.32f}, {0.17f, 0.2f, 0.14f}, {}, 6, 3);
    for (const float side : {-1.0f, 1.0f}) {
        // The shoulder lies inside the shell and is also the flipper's pivot. The flipper's middle
        // is 0.42 further out but its half-length is 0.48, so it still covers the shoulder and
        // stays joined when it swings.
        const Float3 shoulder{side * 0.45f, 0.4f, 0.22f};
        const Look flipper = skin.moving(5, shoulder, 0.5f, 0.3f, 1.4f);
        mesh.ellipsoid(flipper, shoulder + Float3{side * 0.42f, 0.0f, 0}, {0.48f, 0.14f, 0.03f},
                       Axes{}.turned({0, 0, 1}, -side * 0.45f), 6, 2);
        // The hind flippers use the plain skin and don't move; only the front pair swims.
        mesh.ellipsoid(skin, {side * 0.42f, -0.62f, 0.2f}, {0.22f, 0.1f, 0.03f},
                       Axes{}.turned({0, 0, 1}, side * 0.6f), 6, 2);
        mesh.ellipsoid(paint({0.04f, 0.04f, 0.04f}), {side * 0.1f, 1.15f, 0.36f}, {0.03f, 0.03f, 0.03f}, {},
                       4, 2);
    }
    // The end radius of 0 makes the tail a point.
    mesh.tube(skin, {0, -0.7f, 0.22f}, {0, -0.95f, 0.2f}, 0.06f, 0.0f, 4);
}

void mantaRay(CatalogMeshBuilder& mesh)
{
    const Look top = paint({0.16f, 0.19f, 0.24f}, 3, 0.4f);
    mesh.ellipsoid(top, {0, 0, 0.2f}, {0.35f, 0.6f, 0.14f}, {}, 8, 4);
    for (const float side : {-1.0f, 1.0f}) {
        // Each wing gets its own pivot on its side of the body, at x = 0.25, which is inside the
        // body's half-width of 0.35.
        const Look wing = top.moving(5, {side * 0.25f, 0, 0.2f}, 0.8f, 0.3f, 1.6f);
        // Two corners of each face coincide at the rear root, so the block becomes a triangle of
        // rear root, front root and tip. It thins from 0.11 at the root to 0.02 at the tip.
        mesh.block(wing, {{{side * 0.25f, -0.35f, 0.15f},
                           {side * 0.25f, -0.35f, 0.15f},
                           {side * 0.25f, 0.45f, 0.15f},
                           {side * 1.35f, -0.15f, 0.18f},
                           {side * 0.25f, -0.35f, 0.26f},
                           {side * 0.25f, -0.35f, 0.26f},
                           {side * 0.25f, 0.45f, 0.26f},
                           {side * 1.35f, -0.15f, 0.2f}}});
        mesh.curve(top, {side * 0.22f, 0.5f, 0.2f}, {side * 0.3f, 0.8f, 0.18f}, {side * 0.18f, 0.85f, 0.1f},
                   0.06f, 0.03f, 4, 2);
    }
    // The pivot is the same point as the start of the curve, just inside the body's rear end at
    // -0.6, so the tail swings from where it joins.
    mesh.curve(top.moving(3, {0, -0.55f, 0.2f}, 0.8f, 0.2f, 2.0f), {0, -0.55f, 0.2f}, {0, -1.1f, 0.2f},
               {0, -1.6f, 0.3f}, 0.04f, 0.008f, 4, 4);
}

void moonJelly(CatalogMeshBuilder& mesh)
{
    // Radius and height. The underside starts at 0.35 on the axis, the bell is widest at 0.5 and
    // it closes on the axis at 0.98.
    static constexpr std::array<Float2, 7> bell{
        {{0, 0.35f}, {0.62f, 0.4f}, {0.82f, 0.5f}, {0.75f, 0.72f}, {0.5f, 0.9f}, {0.2f, 0.97f}, {0, 0.98f}}};
    const Float3 pivot{0, 0, 0.4f};
    mesh.lathe(paint({0.8f, 0.74f, 0.9f}).glass(0.6f).moving(8, pivot, 1, 0.12f, 1.45f), {}, {}, bell, 10, 4);
    // Bell and rings share the pivot and all motion arguments, so the rings keep their place in
    // the bell as it moves.
    const Look gonad = paint({0.85f, 0.55f, 0.8f}, 1, 0.4f).lit(0.4f).moving(8, pivot, 1, 0.12f, 1.45f);
    for (int k = 0; k < 4; ++k) {
        const float a = pi / 2 * static_cast<float>(k);
        mesh.torus(gonad, {0.2f * std::cos(a), 0.2f * std::sin(a), 0.62f}, {}, 0.12f, 0.035f, 6, 3);
    }
    // The arms and the fringe take a motion of their own, equal for both, instead of the bell's.
    const Look arm = paint({0.88f, 0.72f, 0.92f}).glass(0.45f).moving(15, {0, 0, 0.2f}, 0.8f, 0.08f, 1.2f);
    for (int k = 0; k < 4; ++k) {
        // The quarter turn of pi / 4 puts the arms between the four rings above. Each arm passes
        // its own outward direction to curve, so all four are shaped alike around the axis.
        const float a = pi / 4 + pi / 2 * static_cast<float>(k);
        const Float3 out{std::cos(a), std::sin(a), 0};
        mesh.curve(arm, out * 0.12f + Float3{0, 0, 0.38f}, out * 0.3f + Float3{0, 0, -0.3f},
                   out * 0.15f + Float3{0, 0, -0.9f}, 0.08f, 0.02f, 4, 3, 0.4f, out);
    }
    const Look fringe = paint({0.9f, 0.85f, 0.95f}).glass(0.4f).moving(15, {0, 0, 0.2f}, 0.8f, 0.08f, 1.2f);
    for (int k = 0; k < 8; ++k) {
        // The added 0.2 keeps the eight threads out of line with the four arms, which lie at odd
        // multiples of pi / 4.
        const float a = pi / 4 * static_cast<float>(k) + 0.2f;
        const Float3 rim{0.8f * std::cos(a), 0.8f * std::sin(a), 0.45f};
        // Multiplying rim also scales its height, so the middle point is at 0.45 * 1.05 - 0.35 =
        // 0.1225 and the end at 0.45 * 0.95 - 1.0 = -0.5725.
        mesh.curve(fringe, rim, rim * 1.05f + Float3{0, 0, -0.35f}, rim * 0.95f - Float3{0, 0, 1.0f}, 0.015f,
                   0.006f, 3, 2);
    }
    mesh.lamp({0, 0, 0.55f}, 0.2f, 1.8f);
}

void seahorse(CatalogMeshBuilder& mesh)
{
    // All parts of the animal must carry this motion. The eyes below need another colour and so
    // repeat its arguments by hand.
    const Look gold = paint({0.88f, 0.62f, 0.2f}, 5, 0.6f).moving(6, {0, 0, 0.3f}, 0.6f, 0.08f, 0.9f);
    // The weed has its pivot at its foot and a slower motion of its own, so the seahorse doesn't
    // move rigidly with it.
    mesh.curve(paint({0.3f, 0.55f, 0.3f}, 1, 0.7f).moving(6, {0, 0, 0}, 1, 0.06f, 0.7f), {-0.1f, 0.05f, 0},
               {-0.3f, 0.1f, 1.0f}, {-0.15f, 0.05f, 2.0f}, 0.05f, 0.02f, 4, 3);
    mesh.curve(gold, {0.1f, 0, 1.45f}, {0.35f, 0, 1.1f}, {0.15f, 0, 0.7f}, 0.2f, 0.14f, 7, 3, 0.75f,
               {0, 1, 0});
    // The second curve starts at 0.72, slightly above the end of the first at 0.7, with the same
    // radius of 0.14 and the same 0.75, so the two pass for one body.
    mesh.curve(gold, {0.15f, 0, 0.72f}, {-0.05f, 0, 0.4f}, {0.05f, 0, 0.25f}, 0.14f, 0.06f, 6, 3, 0.75f,
               {0, 1, 0});
    mesh.torus(gold, {-0.07f, 0.02f, 0.22f}, Axes::along({0, 1, 0}), 0.1f, 0.045f, 5, 4);
    mesh.ellipsoid(gold, {0.05f, 0, 1.6f}, {0.16f, 0.14f, 0.17f}, {}, 7, 3);
    mesh.tube(gold, {0.12f, 0, 1.58f}, {0.5f, 0, 1.5f}, 0.07f, 0.04f, 5);
    mesh.tube(gold, {0.0f, 0, 1.72f}, {-0.05f, 0, 1.86f}, 0.05f, 0.01f, 4);
    // The two faces of this block are stacked along x instead of z: the first four corners are at
    // the back and the last four at the fin's outer edge.
    mesh.block(gold, {{{-0.18f, -0.01f, 0.85f},
                       {-0.18f, 0.01f, 0.85f},
                       {-0.18f, 0.01f, 1.1f},
                       {-0.18f, -0.01f, 1.1f},
                       {-0.38f, -0.01f, 0.85f},
                       {-0.38f, 0.01f, 0.85f},
                       {-0.35f, 0.01f, 1.12f},
                       {-0.35f, -0.01f, 1.12f}}});
    for (const float side : {-1.0f, 1.0f}) {
        mesh.ellipsoid(paint({0.05f, 0.05f, 0.05f}).moving(6, {0, 0, 0.3f}, 0.6f, 0.08f, 0.9f),
                       {0.12f, side * 0.13f, 1.64f}, {0.035f, 0.02f, 0.035f}, {}, 4, 2);
    }
}

void hermitCrab(CatalogMeshBuilder& mesh)
{
    const Look shell = paint({0.86f, 0.72f, 0.58f}, 5, 0.4f);
    for (int k = 0; k < 4; ++k) {
        const float f = static_cast<float>(k);
        // Each whorl is 0.2 higher and smaller than the last, from radii of 0.3 and 0.2 down to
        // 0.09 and 0.065. Both stay positive only up to k = 4, so more whorls need smaller steps.
        mesh.torus(shell, {-0.3f + 0.05f * f, -0.2f + 0.02f * f, 0.35f + 0.2f * f},
                   Axes::along({0.3f, 0.2f, 1}), 0.3f - 0.07f * f, 0.2f - 0.045f * f, 8, 3);
    }
    // The tip starts at 1.0, just inside the last whorl, which it closes.
    mesh.ellipsoid(shell, {-0.15f, -0.12f, 1.12f}, {0.06f, 0.06f, 0.12f}, {}, 5, 2);
    const Look red = paint({0.82f, 0.32f, 0.18f}, 5, 0.5f);
    mesh.ellipsoid(red, {0.05f, 0.3f, 0.32f}, {0.3f, 0.28f, 0.2f}, {}, 8, 3);
    // The claws differ on purpose in size and are written out one by one, so they aren't part of
    // the mirrored loop below.
    mesh.ellipsoid(red, {0.32f, 0.62f, 0.35f}, {0.2f, 0.24f, 0.14f}, Axes{}.turned({0, 0, 1}, -0.4f), 7, 3);
    mesh.ellipsoid(red, {-0.22f, 0.6f, 0.3f}, {0.12f, 0.15f, 0.09f}, Axes{}.turned({0, 0, 1}, 0.4f), 6, 2);
    for (const float side : {-1.0f, 1.0f}) {
        mesh.tube(red, {side * 0.08f, 0.45f, 0.45f}, {side * 0.12f, 0.55f, 0.75f}, 0.025f, 0.02f, 4);
        mesh.ellipsoid(paint({0.05f, 0.05f, 0.05f}), {side * 0.12f, 0.55f, 0.78f}, {0.05f, 0.05f, 0.05f}, {},
                       4, 2);
        for (int k = 0; k < 3; ++k) {
            const float y = 0.15f + 0.17f * static_cast<float>(k);
            const Float3 hip{side * 0.25f, y, 0.3f};
            // Each leg turns about its own hip, with k as its phase, so the three legs of a side
            // follow one another. The two legs of a pair share a phase.
            mesh.curve(red.moving(10, hip, 1, 0.08f, 3.0f, static_cast<float>(k)), hip,
                       hip + Float3{side * 0.3f, 0.05f, 0.15f}, hip + Float3{side * 0.45f, 0.12f, 0.0f},
                       0.04f, 0.02f, 4, 2);
        }
    }
}

} // namespace

bool buildUnderwaterSpecies(int number, CatalogMeshBuilder& mesh)
{
    using Build = void (*)(CatalogMeshBuilder&);
    static constexpr std::array<Build, 7> builds{sardineSchool, leapingDolphin, seaTurtle, mantaRay,
                                                 moonJelly,     seahorse,       hermitCrab};
    // Numbers outside 13 to 19 are passed on to buildReefSpecies, and its result becomes the
    // answer. A false here therefore means that the reef builder refused the number too.
    if (number < 13 || number > 19) {
        return buildReefSpecies(number, mesh);
    }
    builds[static_cast<std::size_t>(number - 13)](mesh);
    return true;
}

} // namespace dazir_content::species
