// The floating species: the sea surface is z = 0, so what lies below it is drawn only in the underwater
// passes.
#include "LifeForms.hpp"

#include <array>
#include <cmath>
#include <numbers>

namespace dazir_content::species {

namespace {

using kit::Float2;
using kit::Float3;

constexpr Float3 paleWood{0.62f, 0.5f, 0.36f};
// A colour, not a look: the functions below pass it to paint.
constexpr Float3 rope{0.62f, 0.52f, 0.36f};

// A boat's hull along y, bow at +y: a body narrowing to the keel and a bow wedge closing on the stem.
void hull(CatalogMeshBuilder& mesh, const Look& look, float length, float beam, float depth, float freeboard)
{
    // The callers give full length and beam, and the corners are placed with halves of them. At
    // mid, 0.3 of the half-length ahead of the centre, the body hands over to the bow wedge.
    const float l = length / 2, b = beam / 2, mid = 0.3f * l;
    // The corners go round the lower face first and then round the upper face in the same order,
    // so each upper corner belongs to the lower one four places before it. The other upright
    // blocks here follow the same order.
    mesh.block(look, {{{-0.45f * b, -0.95f * l, -depth},
                       {0.45f * b, -0.95f * l, -depth},
                       {0.4f * b, mid, -depth},
                       {-0.4f * b, mid, -depth},
                       {-0.85f * b, -l, freeboard},
                       {0.85f * b, -l, freeboard},
                       {b, mid, freeboard},
                       {-b, mid, freeboard}}});
    // The first two corners and the fifth and sixth repeat the body's front face exactly, so the
    // two blocks meet without a gap. The stem is 0.02 * b to each side, and the rail rises to 1.35
    // * freeboard there. It also runs past the nominal length: a hull of 2.4 ends at 1.08 * 1.2 =
    // 1.296 ahead, not 1.2.
    mesh.block(look, {{{-0.4f * b, mid, -depth},
                       {0.4f * b, mid, -depth},
                       {0.02f * b, 0.92f * l, -0.4f * depth},
                       {-0.02f * b, 0.92f * l, -0.4f * depth},
                       {-b, mid, freeboard},
                       {b, mid, freeboard},
                       {0.02f * b, 1.08f * l, 1.35f * freeboard},
                       {-0.02f * b, 1.08f * l, 1.35f * freeboard}}});
}

// The z axis of this frame points along x. A lathe climbs along its frame's z, so a profile drawn
// upright comes out lying down.
const Axes alongX = Axes::along({1, 0, 0});

void driftwood(CatalogMeshBuilder& mesh)
{
    const Look bark = paint({0.56f, 0.5f, 0.43f}, 4, 0.8f);
    mesh.curve(bark, {-1.15f, -0.1f, 0.02f}, {0, 0.25f, 0.14f}, {1.1f, -0.05f, 0.04f}, 0.2f, 0.12f, 7, 4);
    mesh.curve(bark, {0.2f, 0.12f, 0.12f}, {0.45f, 0.45f, 0.3f}, {0.55f, 0.8f, 0.5f}, 0.08f, 0.03f, 5, 2);
    mesh.curve(bark, {-0.5f, 0.02f, 0.1f}, {-0.7f, -0.35f, 0.25f}, {-0.65f, -0.6f, 0.42f}, 0.07f, 0.025f, 5,
               2);
    // The swollen end is centred on the start of the trunk and is wider than its radius of 0.2, so
    // it covers the cut.
    mesh.ellipsoid(bark, {-1.15f, -0.1f, 0.04f}, {0.16f, 0.3f, 0.26f}, {}, 7, 3);
    mesh.ellipsoid(paint({0.3f, 0.45f, 0.22f}, 5), {0.3f, 0.15f, 0.16f}, {0.16f, 0.12f, 0.05f}, {}, 6, 2);
}

void messageBottle(CatalogMeshBuilder& mesh)
{
    // Radius and height, from the centre of the base through the shoulder and neck to the closed
    // mouth at 1.18.
    static constexpr std::array<Float2, 9> profile{{{0, 0},
                                                    {0.3f, 0},
                                                    {0.33f, 0.08f},
                                                    {0.33f, 0.62f},
                                                    {0.22f, 0.82f},
                                                    {0.11f, 0.9f},
                                                    {0.1f, 1.12f},
                                                    {0.12f, 1.16f},
                                                    {0, 1.18f}}};
    // Everything in the bottle is placed with steps along tilted.z, its length, and tilted.x,
    // across it. A change of tilt or base therefore carries the cork, letter and lamp along.
    const Axes tilted = alongX.turned({0, 1, 0}, -0.42f);
    const Float3 base{-0.62f, 0, -0.2f};
    mesh.lathe(paint({0.45f, 0.72f, 0.55f}).glass(0.55f), base, tilted, profile, 8, 6);
    // The cork runs from 1.1 to 1.3 while the glass ends at 1.18, so it sits in the mouth and
    // stands out by 0.12.
    mesh.tube(paint({0.62f, 0.45f, 0.28f}, 4, 0.9f), base + tilted.z * 1.1f, base + tilted.z * 1.3f, 0.11f,
              0.12f, 6);
    // The rolled letter is 0.12 thick and 0.05 off the axis, so it reaches 0.17 out. The glass is
    // still about 0.24 wide at 0.78, where the roll ends, so it doesn't poke through.
    mesh.tube(paint({0.93f, 0.88f, 0.74f}, 1, 0.9f), base + tilted.z * 0.2f + tilted.x * 0.05f,
              base + tilted.z * 0.78f + tilted.x * 0.05f, 0.12f, 0.12f, 6);
    // The ribbon's radius is 0.01 more than the letter's; at the same radius the two surfaces
    // would coincide.
    mesh.tube(paint({0.7f, 0.2f, 0.18f}), base + tilted.z * 0.44f + tilted.x * 0.05f,
              base + tilted.z * 0.5f + tilted.x * 0.05f, 0.13f, 0.13f, 6);
    mesh.lamp(base + tilted.z * 0.5f - tilted.x * 0.12f, 0.14f, 2.5f);
}

void keepsakeRaft(CatalogMeshBuilder& mesh)
{
    const Look log = paint(wood, 4, 0.8f);
    for (int k = 0; k < 5; ++k) {
        // Logs of radius 0.13 at a spacing of 0.28 leave gaps of 0.02. Changing the count needs a
        // new first y to keep the raft centred.
        const float y = -0.56f + 0.28f * static_cast<float>(k);
        mesh.tube(log, {-0.95f, y, 0.02f}, {0.95f, y, 0.02f}, 0.13f, 0.13f, 6);
    }
    mesh.box(paint({0.45f, 0.25f, 0.14f}, 4), {-0.3f, 0, 0.4f}, {0.32f, 0.22f, 0.22f});
    // The lid starts at 0.60, just below the chest's top at 0.62, and stands out 0.02 on each
    // side, so no gap shows between them.
    mesh.box(paint({0.5f, 0.28f, 0.16f}, 4), {-0.3f, 0, 0.66f}, {0.34f, 0.24f, 0.06f});
    mesh.box(paint({0.78f, 0.64f, 0.3f}, 1, 0.3f).finish(0.3f, 0.8f), {-0.3f, 0.23f, 0.4f},
             {0.05f, 0.02f, 0.07f});
    static constexpr std::array<Float2, 7> vase{
        {{0, 0}, {0.12f, 0}, {0.2f, 0.18f}, {0.16f, 0.4f}, {0.08f, 0.5f}, {0.11f, 0.58f}, {0, 0.58f}}};
    mesh.lathe(paint({0.3f, 0.45f, 0.72f}, 1, 0.3f), {0.45f, -0.1f, 0.16f}, {}, vase, 8, 4);
    mesh.box(paint({0.82f, 0.6f, 0.55f}, 1, 0.9f), {0.4f, 0.35f, 0.2f}, {0.3f, 0.16f, 0.06f},
             Axes{}.turned({0, 0, 1}, 0.3f));
}

void mendedRaft(CatalogMeshBuilder& mesh)
{
    const std::array<Float3, 6> planks{
        {paleWood, paleWood, {0.35f, 0.42f, 0.5f}, paleWood, {0.6f, 0.3f, 0.2f}, paleWood}};
    for (int k = 0; k < 6; ++k) {
        const float y = -0.6f + 0.24f * static_cast<float>(k);
        // The third plank is shorter and shifted by 0.2. It runs from -0.55 to 0.95, flush with
        // the others at one end and 0.4 short at the other.
        const float length = k == 2 ? 0.75f : 0.95f;
        mesh.box(paint(planks[static_cast<std::size_t>(k)], 4, 0.8f), {k == 2 ? 0.2f : 0, y, 0.05f},
                 {length, 0.11f, 0.06f});
    }
    // Calling this rope would make the initialiser refer to the new variable instead of the
    // colour, hence the other name.
    const Look rope0 = paint(rope, 1, 0.9f);
    for (const float x : {-0.8f, 0.8f}) {
        mesh.box(paint(wood, 4), {x, 0, 0.14f}, {0.07f, 0.72f, 0.04f});
        mesh.torus(rope0, {x, -0.6f, 0.1f}, Axes::along({0, 1, 0}), 0.1f, 0.025f, 6, 4);
    }
    mesh.tube(paint(wood, 4), {0.1f, 0.2f, 0.1f}, {0.1f, 0.2f, 1.3f}, 0.04f, 0.03f, 6);
    mesh.box(paint({0.85f, 0.78f, 0.62f}, 1, 0.9f), {0.42f, 0.2f, 1.05f}, {0.3f, 0.015f, 0.2f});
    // The patch lies 0.01 further along +y than the sail and is slightly thicker, so it stands out
    // on that side only.
    mesh.box(paint({0.55f, 0.2f, 0.25f}, 1, 0.9f), {0.5f, 0.21f, 1.1f}, {0.1f, 0.02f, 0.08f});
}

void sproutingCrate(CatalogMeshBuilder& mesh)
{
    const Look slat = paint({0.6f, 0.46f, 0.3f}, 4, 0.8f);
    mesh.box(paint({0.34f, 0.25f, 0.16f}, 4), {0, 0, 0.2f}, {0.5f, 0.4f, 0.34f});
    for (const float z : {0.0f, 0.4f}) {
        mesh.box(slat, {0, 0.41f, z}, {0.52f, 0.03f, 0.12f});
        mesh.box(slat, {0.51f, 0, z}, {0.03f, 0.42f, 0.12f});
    }
    // The soil bulges to 0.61, above the crate's top at 0.54.
    mesh.ellipsoid(paint({0.25f, 0.18f, 0.1f}, 5), {0, 0, 0.55f}, {0.45f, 0.36f, 0.06f}, {}, 8, 2);
    const Look stem = paint({0.35f, 0.6f, 0.25f}, 1, 0.7f);
    const Look leaf = paint({0.42f, 0.72f, 0.3f}, 5, 0.7f);
    const std::array<Float3, 4> tips{
        {{-0.25f, 0.1f, 1.25f}, {0.2f, -0.1f, 1.05f}, {0.05f, 0.2f, 1.45f}, {0.3f, 0.2f, 0.9f}}};
    for (std::size_t k = 0; k < tips.size(); ++k) {
        // Each stem starts halfway between the middle of the crate and its tip, at 0.58, just
        // under the soil's surface. The curve's middle point is straight above the foot, so the
        // stem rises first and then leans. The first one goes from (-0.125, 0.05) up to z = 1.0
        // and over to its tip at 1.25.
        const Float3 foot{tips[k].x * 0.5f, tips[k].y * 0.5f, 0.58f};
        mesh.curve(stem, foot, {foot.x, foot.y, tips[k].z * 0.8f}, tips[k], 0.035f, 0.02f, 4, 2);
        const float turn = static_cast<float>(k) * 1.7f;
        const Axes leafAxes = Axes{}.turned({0, 0, 1}, turn);
        // Two leaves lie on opposite sides of the tip, tilted by opposite angles. Their
        // half-length of 0.16 is more than the 0.14 offset, so they overlap at the stem. The turn
        // of 1.7 radians per stem keeps the pairs from lining up.
        mesh.ellipsoid(leaf, tips[k] + leafAxes.x * 0.14f, {0.16f, 0.07f, 0.02f},
                       leafAxes.turned(leafAxes.y, -0.4f), 6, 2);
        mesh.ellipsoid(leaf, tips[k] - leafAxes.x * 0.14f, {0.16f, 0.07f, 0.02f},
                       leafAxes.turned(leafAxes.y, 0.4f), 6, 2);
    }
}

void floatingGreens(CatalogMeshBuilder& mesh)
{
    mesh.ellipsoid(paint({0.38f, 0.3f, 0.2f}, 5, 0.9f), {0, 0, -0.05f}, {1.0f, 0.8f, 0.3f}, {}, 10, 4);
    // The green layer spans z = 0 to 0.28, so it begins right at the waterline, while the brown
    // mat beneath reaches down to -0.35.
    mesh.ellipsoid(paint({0.3f, 0.52f, 0.22f}, 5, 0.9f), {0, 0, 0.14f}, {0.95f, 0.75f, 0.14f}, {}, 10, 3);
    mesh.tube(paint({0.4f, 0.28f, 0.16f}, 4), {0.2f, 0, 0.2f}, {0.25f, 0.05f, 1.0f}, 0.07f, 0.04f, 6);
    const Look crown = paint({0.25f, 0.5f, 0.2f}, 5, 0.8f);
    // The crown's underside is at 0.85 and the trunk ends at 1.0, so the trunk's top is hidden in
    // the leaves.
    mesh.ellipsoid(crown, {0.25f, 0.05f, 1.15f}, {0.38f, 0.34f, 0.3f}, {}, 8, 4);
    mesh.ellipsoid(crown, {0.05f, 0.1f, 0.95f}, {0.25f, 0.22f, 0.2f}, {}, 8, 3);
    const Look grass = paint({0.5f, 0.7f, 0.3f}, 1, 0.8f);
    for (int k = 0; k < 5; ++k) {
        const float a = 1.3f * static_cast<float>(k);
        const Float3 foot{-0.55f + 0.12f * std::cos(a), -0.2f + 0.3f * std::sin(a), 0.2f};
        // Each blade leans out along the angle that placed its foot and ends in a point, since its
        // upper radius is 0.
        mesh.tube(grass, foot, foot + Float3{0.1f * std::cos(a), 0.1f * std::sin(a), 0.4f}, 0.04f, 0, 4);
    }
    mesh.ellipsoid(paint({0.9f, 0.85f, 0.4f}), {-0.4f, 0.4f, 0.3f}, {0.07f, 0.07f, 0.05f}, {}, 6, 2);
}

void glassFloat(CatalogMeshBuilder& mesh)
{
    mesh.ellipsoid(paint({0.45f, 0.78f, 0.72f}).glass(0.6f), {0, 0, 0.3f}, {0.7f, 0.7f, 0.7f}, {}, 10, 5);
    const Look net = paint(rope, 1, 0.9f);
    // The net's radius is 0.01 more than the glass, so the rope lies half sunk in the surface. Net
    // and glass must keep the same centre.
    mesh.torus(net, {0, 0, 0.3f}, {}, 0.71f, 0.03f, 10, 3);
    // Each upright circle passes over the top and down both sides, so three turns of 60 degrees
    // give six evenly spaced strands. A turn of pi would only repeat the first circle. The knot
    // below sits where they all cross.
    for (const float turn : {0.0f, pi / 3, 2 * pi / 3}) {
        mesh.torus(net, {0, 0, 0.3f}, Axes::along({std::cos(turn), std::sin(turn), 0}), 0.71f, 0.025f, 10, 3);
    }
    mesh.ellipsoid(net, {0, 0, 1.03f}, {0.08f, 0.08f, 0.06f}, {}, 5, 2);
    mesh.lamp({0, 0, 0.35f}, 0.3f, 3.0f);
}

void paperBoat(CatalogMeshBuilder& mesh)
{
    const Look paper = paint({0.93f, 0.91f, 0.85f}, 1, 0.8f);
    // The hull flares from the waterline up, and its length runs along x, unlike the boats made
    // with hull.
    mesh.block(paper, {{{-0.5f, -0.12f, -0.1f},
                        {0.5f, -0.12f, -0.1f},
                        {0.5f, 0.12f, -0.1f},
                        {-0.5f, 0.12f, -0.1f},
                        {-1.15f, -0.3f, 0.35f},
                        {1.15f, -0.3f, 0.35f},
                        {1.15f, 0.3f, 0.35f},
                        {-1.15f, 0.3f, 0.35f}}});
    // The peak starts at 0.3, inside the hull whose rim is at 0.35, and narrows to an edge 0.04
    // across.
    mesh.block(paper, {{{-0.55f, -0.05f, 0.3f},
                        {0.55f, -0.05f, 0.3f},
                        {0.55f, 0.05f, 0.3f},
                        {-0.55f, 0.05f, 0.3f},
                        {-0.02f, -0.02f, 1.05f},
                        {0.02f, -0.02f, 1.05f},
                        {0.02f, 0.02f, 1.05f},
                        {-0.02f, 0.02f, 1.05f}}});
    mesh.box(paint({0.78f, 0.8f, 0.82f}, 1, 0.8f), {0, 0, 0.36f}, {0.9f, 0.26f, 0.012f});
}

void bellBuoy(CatalogMeshBuilder& mesh)
{
    static constexpr std::array<Float2, 6> body{
        {{0, -0.45f}, {0.35f, -0.4f}, {0.55f, 0.05f}, {0.6f, 0.3f}, {0.45f, 0.4f}, {0, 0.4f}}};
    const Look red = paint({0.75f, 0.2f, 0.15f}, 1, 0.5f);
    mesh.lathe(red, {}, {}, body, 10, 4);
    mesh.torus(paint({0.9f, 0.88f, 0.82f}), {0, 0, 0.22f}, {}, 0.58f, 0.05f, 10, 3);
    // The cage, bell and lamp take the same motion about the top of the body, so they sway as one
    // while the red body stays still. The arguments are repeated for the bell and lamp and must be
    // changed together.
    const Look cage = red.moving(6, {0, 0, 0.4f}, 0.5f, 0.12f, 1.6f);
    for (int k = 0; k < 4; ++k) {
        const float a = pi / 4 + pi / 2 * static_cast<float>(k);
        // The legs start at 0.38, just inside the body, so their lower ends don't show.
        mesh.tube(cage, {0.4f * std::cos(a), 0.4f * std::sin(a), 0.38f},
                  {0.12f * std::cos(a), 0.12f * std::sin(a), 1.45f}, 0.035f, 0.03f, 4);
    }
    // At z = 0.95 the legs have closed in to a radius of about 0.25, which the hoop's tube, from
    // 0.24 to 0.30, still touches.
    mesh.torus(cage, {0, 0, 0.95f}, {}, 0.27f, 0.03f, 8, 2);
    static constexpr std::array<Float2, 6> bell{
        {{0, 0.62f}, {0.24f, 0.62f}, {0.2f, 0.75f}, {0.14f, 0.95f}, {0.08f, 1.02f}, {0, 1.02f}}};
    mesh.lathe(paint({0.62f, 0.5f, 0.25f}).finish(0.35f, 0.9f).moving(6, {0, 0, 0.4f}, 0.5f, 0.12f, 1.6f), {},
               {}, bell, 8, 3);
    mesh.tube(cage, {0, 0, 1.4f}, {0, 0, 1.5f}, 0.16f, 0.16f, 6);
    mesh.ellipsoid(paint({1.0f, 0.85f, 0.5f}).lit(0.4f).moving(6, {0, 0, 0.4f}, 0.5f, 0.12f, 1.6f),
                   {0, 0, 1.6f}, {0.12f, 0.12f, 0.12f}, {}, 6, 3);
}

void patchedSailboat(CatalogMeshBuilder& mesh)
{
    hull(mesh, paint({0.36f, 0.42f, 0.5f}, 4), 2.4f, 0.8f, 0.3f, 0.25f);
    mesh.box(paint(paleWood, 4), {0, 0, 0.27f}, {0.32f, 0.75f, 0.03f});
    const Float3 mastFoot{0, 0.25f, 0.25f};
    mesh.tube(paint(wood, 4), mastFoot, mastFoot + Float3{0, 0, 2.0f}, 0.045f, 0.03f, 6);
    // Turned about the upright axis: boom.y runs along the boom and boom.x points out of the
    // sail's face.
    const Axes boom = Axes{}.turned({0, 0, 1}, 0.6f);
    const Look sway = paint({0.9f, 0.86f, 0.76f}, 1, 0.9f).moving(7, mastFoot, 1, 0.05f, 1.3f);
    const Float3 foot = mastFoot + Float3{0, 0, 0.25f}, head = mastFoot + Float3{0, 0, 1.95f};
    const Float3 clew = foot - boom.y * 1.2f;
    const Float3 n = boom.x * 0.015f;
    // The upper four corners fall together in pairs at the head, which turns the block into a
    // triangular sail 0.03 thick.
    mesh.block(sway, {{foot - n, foot + n, clew + n, clew - n, head - n, head + n, head + n, head - n}});
    // Boom, sail and patches share the mast's foot as pivot and the same motion, though the mast
    // itself has none.
    mesh.tube(paint(wood, 4).moving(7, mastFoot, 1, 0.05f, 1.3f), foot, clew, 0.03f, 0.03f, 4);
    const std::array<Float3, 3> patchColours{
        {{0.75f, 0.35f, 0.25f}, {0.4f, 0.55f, 0.7f}, {0.85f, 0.7f, 0.35f}}};
    const std::array<Float3, 3> at{{{0.25f, 0.3f, 0}, {0.55f, 0.2f, 0}, {0.3f, 0.6f, 0}}};
    for (std::size_t k = 0; k < 3; ++k) {
        // Goes along the boom by at[k].x, then from there towards the head by at[k].y; fractions
        // between 0 and 1 keep the middle on the sail. The first patch is 0.3 along the boom and
        // 0.3 of the way up, at z = 0.5 + 0.3 * 1.7 = 1.01.
        const Float3 middle = mix(mix(foot, clew, at[k].x), head, at[k].y);
        // The shift along boom.x brings the patch out of one face of the sail; on the other face
        // it stays buried.
        mesh.box(paint(patchColours[k], 1, 0.9f).moving(7, mastFoot, 1, 0.05f, 1.3f), middle + boom.x * 0.02f,
                 {0.025f, 0.12f, 0.1f}, boom);
    }
}

void solarSkiff(CatalogMeshBuilder& mesh)
{
    hull(mesh, paint({0.9f, 0.9f, 0.86f}, 1, 0.4f), 2.2f, 0.75f, 0.22f, 0.2f);
    mesh.box(paint({0.2f, 0.55f, 0.6f}), {0, -0.1f, 0.22f}, {0.36f, 0.8f, 0.04f});
    mesh.box(paint({0.85f, 0.86f, 0.84f}, 1, 0.4f), {0, -0.2f, 0.4f}, {0.25f, 0.35f, 0.16f});
    mesh.box(paint({0.3f, 0.45f, 0.55f}).glass(0.5f), {0, 0.16f, 0.45f}, {0.22f, 0.02f, 0.1f});
    // The panel turns about its own centre, and the four posts stand evenly around this point, 0.3
    // and 0.45 away in x and y.
    const Float3 pivot{0, -0.2f, 1.0f};
    for (const Float3 post : {Float3{-0.3f, -0.65f, 0.2f}, Float3{0.3f, -0.65f, 0.2f},
                              Float3{-0.3f, 0.25f, 0.2f}, Float3{0.3f, 0.25f, 0.2f}}) {
        mesh.tube(paint({0.75f, 0.76f, 0.78f}).finish(0.3f, 0.9f), post, {post.x, post.y, 0.95f}, 0.025f,
                  0.025f, 4);
    }
    const Look panel =
        paint({0.1f, 0.16f, 0.35f}, 1, 0.25f).finish(0.25f, 0.5f).moving(7, pivot, 1, 0.06f, 1.1f);
    const Axes tilt = Axes{}.turned({1, 0, 0}, 0.15f);
    mesh.box(panel, pivot, {0.55f, 0.6f, 0.03f}, tilt);
    for (int k = -1; k <= 1; ++k) {
        // The bars are placed in the panel's tilted frame and moved up by its half-thickness, so
        // they lie on its face. At -0.3, 0 and 0.3 they divide it into four equal strips. They
        // need the panel's motion to stay on it.
        mesh.box(paint({0.75f, 0.76f, 0.78f}).moving(7, pivot, 1, 0.06f, 1.1f),
                 pivot + tilt.y * (0.3f * static_cast<float>(k)) + tilt.z * 0.03f, {0.56f, 0.012f, 0.01f},
                 tilt);
    }
}

void lanternBoat(CatalogMeshBuilder& mesh)
{
    hull(mesh, paint({0.45f, 0.3f, 0.18f}, 4), 2.2f, 0.75f, 0.25f, 0.22f);
    mesh.box(paint({0.3f, 0.2f, 0.12f}, 4), {0, -0.1f, 0.23f}, {0.3f, 0.7f, 0.02f});
    const Look reed = paint({0.72f, 0.6f, 0.35f}, 4, 0.9f);
    mesh.ellipsoid(reed, {0, -0.3f, 0.3f}, {0.36f, 0.5f, 0.4f}, {}, 8, 3);
    // The dark box is slightly longer than the reed roof (0.52 against 0.5), so its ends show as
    // the openings of the shelter.
    mesh.box(paint({0.2f, 0.12f, 0.08f}), {0, -0.3f, 0.35f}, {0.2f, 0.52f, 0.22f});
    // The cord, lantern, lamp and lower cap are all measured down from this point, so moving it
    // moves the whole lantern. It hangs just ahead of the stem, which ends at 1.188.
    const Float3 tip{0, 1.25f, 1.35f};
    mesh.curve(paint(wood, 4), {0, 0.75f, 0.25f}, {0, 0.8f, 1.4f}, tip, 0.035f, 0.025f, 4, 3);
    mesh.tube(paint({0.2f, 0.2f, 0.2f}), tip, tip - Float3{0, 0, 0.2f}, 0.01f, 0.01f, 4);
    // The paper reaches from 0.18 to 0.66 below the tip, so it overlaps the cord's end at 0.2 and
    // meets the cap at 0.66.
    mesh.ellipsoid(paint({0.95f, 0.35f, 0.15f}).glass(0.45f).lit(0.8f), tip - Float3{0, 0, 0.42f},
                   {0.2f, 0.2f, 0.24f}, {}, 8, 4);
    mesh.lamp(tip - Float3{0, 0, 0.42f}, 0.12f, 3.0f);
    mesh.tube(paint({0.2f, 0.2f, 0.2f}), tip - Float3{0, 0, 0.66f}, tip - Float3{0, 0, 0.72f}, 0.1f, 0.1f, 6);
}

} // namespace

bool buildSurfaceSpecies(int number, CatalogMeshBuilder& mesh)
{
    using Build = void (*)(CatalogMeshBuilder&);
    // The position in this table decides a species' number, not the order of the functions above:
    // glassFloat is 4 and mendedRaft 5.
    static constexpr std::array<Build, 12> builds{driftwood,  messageBottle,   keepsakeRaft,   glassFloat,
                                                  mendedRaft, sproutingCrate,  floatingGreens, paperBoat,
                                                  bellBuoy,   patchedSailboat, solarSkiff,     lanternBoat};
    // Any other number returns false before the mesh is touched, so the caller can tell that
    // nothing was built.
    if (number < 1 || number > 12) {
        return false;
    }
    builds[static_cast<std::size_t>(number - 1)](mesh);
    return true;
}

} // namespace dazir_content::species
