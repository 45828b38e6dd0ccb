// The made things of the islands: the weather vane, the wind chime, the spyglass, the music box, the
// drying line, the bench, the greenhouse, the tide wheel and the carved stone. Grounded models stand on
// z = 0 and face +y.
#include "LifeForms.hpp"

#include <array>
#include <cmath>
#include <numbers>

namespace dazir_content::species {

namespace {

using kit::Float2;
using kit::Float3;

// Fixes the second finish value at 0.9 for the metal parts, so callers choose only colour and
// roughness.
Look metal(Float3 colour, float roughness = 0.35f)
{
    return paint(colour).finish(roughness, 0.9f);
}

// The post and the crossed arms are fixed. The arrow and the rooster above them share one pivot on
// the post's axis and the same moving arguments, so they swing together; changing one set without
// the other would pull the rooster off its arrow.
void weatherVane(CatalogMeshBuilder& mesh)
{
    const Look post = paint(wood, 4);
    mesh.tube(post, {0, 0, 0}, {0, 0, 1.7f}, 0.07f, 0.05f, 6);
    const Look dark = metal(iron, 0.5f);
    mesh.tube(dark, {-0.45f, 0, 1.5f}, {0.45f, 0, 1.5f}, 0.02f, 0.02f, 4);
    mesh.tube(dark, {0, -0.45f, 1.5f}, {0, 0.45f, 1.5f}, 0.02f, 0.02f, 4);
    for (const Float3 end :
         {Float3{0.45f, 0, 1.5f}, Float3{-0.45f, 0, 1.5f}, Float3{0, 0.45f, 1.5f}, Float3{0, -0.45f, 1.5f}}) {
        mesh.ellipsoid(metal({0.7f, 0.55f, 0.25f}), end, {0.05f, 0.05f, 0.05f}, {}, 4, 2);
    }
    const Float3 pivot{0, 0, 1.9f};
    const Look vane = metal({0.55f, 0.55f, 0.6f}).moving(13, pivot, 1.2f, 0.3f, 1.1f);
    mesh.tube(vane, {0, 0, 1.7f}, {0, 0, 2.0f}, 0.03f, 0.03f, 4);
    mesh.tube(vane, {-0.6f, 0, 1.9f}, {0.5f, 0, 1.9f}, 0.025f, 0.025f, 4);
    // The arrowhead is a block whose far end is squeezed flat: at x = 0.72 the upper and lower
    // corners all lie at z = 1.9, so its height falls from 0.24 to a sharp edge.
    mesh.block(vane, {{{0.5f, -0.01f, 1.78f},
                       {0.5f, 0.01f, 1.78f},
                       {0.5f, 0.01f, 2.02f},
                       {0.5f, -0.01f, 2.02f},
                       {0.72f, -0.01f, 1.9f},
                       {0.72f, 0.01f, 1.9f},
                       {0.72f, 0.01f, 1.9f},
                       {0.72f, -0.01f, 1.9f}}});
    // The tail plate is centred on the shaft's rear end, opposite the arrowhead.
    mesh.box(vane, {-0.6f, 0, 1.9f}, {0.1f, 0.01f, 0.14f});
    const Look rooster = metal({0.75f, 0.6f, 0.3f}).moving(13, pivot, 1.2f, 0.3f, 1.1f);
    mesh.ellipsoid(rooster, {0, 0, 2.15f}, {0.22f, 0.03f, 0.14f}, {}, 8, 3);
    mesh.ellipsoid(rooster, {0.2f, 0, 2.35f}, {0.08f, 0.03f, 0.09f}, {}, 6, 2);
    // The comb starts at 2.42, a little below the top of the head at 2.44, so the two join without
    // a gap.
    mesh.block(rooster, {{{0.18f, -0.02f, 2.42f},
                          {0.18f, 0.02f, 2.42f},
                          {0.28f, 0.02f, 2.42f},
                          {0.28f, -0.02f, 2.42f},
                          {0.16f, -0.02f, 2.5f},
                          {0.16f, 0.02f, 2.5f},
                          {0.24f, 0.02f, 2.52f},
                          {0.24f, -0.02f, 2.52f}}});
    // The tail feathers start inside the body and rise toward -x, so the rooster looks the same
    // way as the arrow.
    mesh.block(rooster, {{{-0.18f, -0.02f, 2.1f},
                          {-0.18f, 0.02f, 2.1f},
                          {-0.1f, 0.02f, 2.2f},
                          {-0.1f, -0.02f, 2.2f},
                          {-0.4f, -0.02f, 2.45f},
                          {-0.4f, 0.02f, 2.45f},
                          {-0.28f, 0.02f, 2.5f},
                          {-0.28f, -0.02f, 2.5f}}});
    // An end radius of 0 brings the beak to a point.
    mesh.tube(rooster, {0.27f, 0, 2.35f}, {0.36f, 0, 2.33f}, 0.025f, 0, 4);
}

// Only the post and its curved arm stand still. Each part below the hook repeats the same moving
// arguments with the hook as pivot, because every look is built separately; a change to the swing
// has to be made in all of them.
void windChime(CatalogMeshBuilder& mesh)
{
    const Look post = paint(wood, 4);
    mesh.tube(post, {-0.5f, 0, 0}, {-0.5f, 0, 2.0f}, 0.06f, 0.05f, 6);
    mesh.curve(post, {-0.5f, 0, 1.9f}, {-0.1f, 0, 2.1f}, {0.25f, 0, 1.95f}, 0.04f, 0.03f, 4, 2);
    const Float3 hook{0.22f, 0, 1.95f};
    const Look swing = metal({0.72f, 0.7f, 0.62f}, 0.3f).moving(7, hook, 1, 0.12f, 1.3f);
    mesh.tube(paint({0.3f, 0.3f, 0.3f}).moving(7, hook, 1, 0.12f, 1.3f), hook, hook - Float3{0, 0, 0.15f},
              0.01f, 0.01f, 3);
    // The profile pairs a radius with a height. It starts and ends at radius 0, which closes the
    // cap below and above.
    static constexpr std::array<Float2, 5> cap{
        {{0, 0}, {0.3f, 0}, {0.28f, 0.06f}, {0.08f, 0.14f}, {0, 0.14f}}};
    mesh.lathe(paint(wood, 4).moving(7, hook, 1, 0.12f, 1.3f), hook - Float3{0, 0, 0.3f}, {}, cap, 8, 3);
    // Six tubes hang in a ring of radius 0.2. Their lengths repeat as 0.45, 0.55 and 0.65, so
    // tubes facing each other across the ring match.
    for (int k = 0; k < 6; ++k) {
        const float a = 2 * pi * static_cast<float>(k) / 6;
        const Float3 top = hook + Float3{0.2f * std::cos(a), 0.2f * std::sin(a), -0.34f};
        const float length = 0.45f + 0.1f * static_cast<float>(k % 3);
        mesh.tube(swing, top, top - Float3{0, 0, length}, 0.04f, 0.04f, 5);
    }
    // The striker's radius of 0.1 leaves 0.06 to the tubes' inner sides at 0.16, and at 0.6 below
    // the hook it hangs within the length of even the shortest tube, which ends at 0.79.
    mesh.ellipsoid(paint(wood, 4).moving(7, hook, 1, 0.12f, 1.3f), hook - Float3{0, 0, 0.6f},
                   {0.1f, 0.1f, 0.03f}, {}, 6, 2);
    // The wind plate begins 0.99 below the hook, level with the end of the longest tubes, so it
    // hangs free beneath them.
    mesh.box(paint({0.4f, 0.6f, 0.75f}).moving(7, hook, 1, 0.12f, 1.3f), hook - Float3{0, 0, 1.15f},
             {0.1f, 0.012f, 0.16f});
}

void spyglassPost(CatalogMeshBuilder& mesh)
{
    const Look post = paint(wood, 4);
    mesh.tube(post, {0, 0, 0}, {0, 0, 1.2f}, 0.1f, 0.08f, 6);
    mesh.box(paint({0.3f, 0.25f, 0.2f}, 4), {0, 0, 0.05f}, {0.3f, 0.3f, 0.05f});
    mesh.ellipsoid(metal({0.25f, 0.25f, 0.27f}), {0, 0, 1.25f}, {0.1f, 0.1f, 0.08f}, {}, 6, 2);
    // aim.z is the viewing direction, mostly along +x and raised by about 24 degrees. The
    // telescope parts are placed by their distance along it from middle, so changing this vector
    // turns the whole telescope.
    const Axes aim = Axes::along({1, 0.15f, 0.45f});
    const Look brass = metal({0.78f, 0.6f, 0.28f}, 0.25f);
    const Float3 middle{0, 0, 1.38f};
    // The sections meet end to end at -0.45, 0.1 and 0.55 along the aim and widen toward the
    // front. Moving one joint means changing both sections that share it.
    mesh.tube(brass, middle - aim.z * 0.45f, middle + aim.z * 0.1f, 0.07f, 0.07f, 8);
    mesh.tube(paint({0.35f, 0.2f, 0.12f}, 4), middle + aim.z * 0.1f, middle + aim.z * 0.55f, 0.1f, 0.1f, 8);
    mesh.tube(brass, middle + aim.z * 0.55f, middle + aim.z * 0.85f, 0.13f, 0.14f, 8);
    mesh.torus(brass, middle + aim.z * 0.86f, aim, 0.14f, 0.025f, 8, 2);
    // The lens radius of 0.12 is larger than the rim's inner radius of 0.115, so the edge of the
    // glass is hidden in the rim.
    mesh.tube(paint({0.2f, 0.3f, 0.45f}).glass(0.5f), middle + aim.z * 0.84f, middle + aim.z * 0.87f, 0.12f,
              0.12f, 8);
    mesh.tube(brass, middle - aim.z * 0.45f, middle - aim.z * 0.55f, 0.045f, 0.045f, 6);
}

void musicBox(CatalogMeshBuilder& mesh)
{
    const Look box = paint({0.48f, 0.24f, 0.14f}, 4, 0.4f);
    mesh.box(box, {0, 0, 0.32f}, {0.7f, 0.45f, 0.32f});
    mesh.box(paint({0.82f, 0.68f, 0.35f}).finish(0.3f, 0.9f), {0, 0.455f, 0.5f}, {0.62f, 0.01f, 0.03f});
    // The lid is turned about 106 degrees from closed, so it stands up and leans slightly back.
    const Axes open = Axes{}.turned({1, 0, 0}, 1.85f);
    const Float3 hinge{0, -0.45f, 0.64f};
    // The lid's centre lies one half depth, 0.45, from the hinge along the turned y axis, so its
    // rear edge stays at the hinge whatever the angle.
    mesh.box(box, hinge + open.y * 0.45f + open.z * 0.03f, {0.7f, 0.45f, 0.04f}, open);
    mesh.box(paint({0.75f, 0.82f, 0.88f}).finish(0.1f, 0.9f), hinge + open.y * 0.45f + open.z * 0.075f,
             {0.5f, 0.3f, 0.005f}, open);
    // The lining's top at 0.655 lies above the box's top at 0.64, so the two surfaces do not
    // coincide and flicker.
    mesh.box(paint({0.55f, 0.12f, 0.18f}, 1, 0.9f), {0, 0.05f, 0.645f}, {0.64f, 0.38f, 0.01f});
    const Look gold = metal({0.85f, 0.68f, 0.3f}, 0.25f);
    // The figure is stacked on one vertical axis at x = -0.15, y = 0.05: the stand reaches 0.74,
    // where the body starts, and the skirt and head follow. Moving the figure means changing each
    // of these positions.
    mesh.tube(gold, {-0.15f, 0.05f, 0.66f}, {-0.15f, 0.05f, 0.74f}, 0.14f, 0.14f, 8);
    mesh.tube(paint({0.95f, 0.85f, 0.88f}), {-0.15f, 0.05f, 0.74f}, {-0.15f, 0.05f, 0.95f}, 0.05f, 0.02f, 6);
    mesh.lathe(paint({0.95f, 0.7f, 0.78f}, 1, 0.8f), {-0.15f, 0.05f, 0.88f}, {},
               std::array<Float2, 4>{{{0, 0}, {0.14f, 0}, {0.04f, 0.1f}, {0, 0.1f}}}, 8, 2);
    mesh.ellipsoid(paint({0.95f, 0.82f, 0.72f}), {-0.15f, 0.05f, 1.05f}, {0.05f, 0.05f, 0.06f}, {}, 5, 2);
    mesh.tube(paint({0.95f, 0.82f, 0.72f}), {-0.15f, 0.05f, 0.95f}, {-0.05f, 0.05f, 1.12f}, 0.012f, 0.01f, 3);
    mesh.tube(gold, {0.25f, 0.1f, 0.7f}, {0.45f, 0.1f, 0.7f}, 0.06f, 0.06f, 6);
    // The crank leaves the right side at x = 0.7, turns upward at 0.85 and ends in its knob.
    mesh.tube(gold, {0.7f, 0, 0.35f}, {0.85f, 0, 0.35f}, 0.025f, 0.025f, 4);
    mesh.tube(gold, {0.85f, 0, 0.35f}, {0.85f, 0, 0.6f}, 0.02f, 0.02f, 4);
    mesh.ellipsoid(paint({0.95f, 0.92f, 0.85f}), {0.9f, 0, 0.62f}, {0.06f, 0.04f, 0.04f}, {}, 4, 2);
}

void dryingLine(CatalogMeshBuilder& mesh)
{
    const Look post = paint(wood, 4);
    for (const float x : {-1.1f, 1.1f}) {
        mesh.tube(post, {x, 0, 0}, {x, 0, 1.7f}, 0.05f, 0.045f, 6);
        mesh.tube(post, {x, -0.12f, 1.6f}, {x, 0.12f, 1.6f}, 0.03f, 0.03f, 4);
    }
    mesh.curve(paint({0.85f, 0.82f, 0.75f}), {-1.1f, 0, 1.6f}, {0, 0, 1.45f}, {1.1f, 0, 1.6f}, 0.012f, 0.012f,
               3, 4);
    // half holds half extents, and x serves both as the place on the line and as a value for the
    // motion.
    struct Cloth {
        float x;
        Float3 half;
        Float3 colour;
    };
    static constexpr std::array<Cloth, 4> clothes{{{-0.65f, {0.28f, 0.02f, 0.3f}, {0.85f, 0.35f, 0.3f}},
                                                   {-0.05f, {0.25f, 0.02f, 0.38f}, {0.3f, 0.5f, 0.8f}},
                                                   {0.45f, {0.12f, 0.02f, 0.25f}, {0.95f, 0.85f, 0.35f}},
                                                   {0.8f, {0.16f, 0.02f, 0.2f}, {0.9f, 0.9f, 0.88f}}}};
    for (const Cloth& cloth : clothes) {
        // Height of the line at this cloth, from a parabola with its low point of 1.45 in the
        // middle; at x = 1.1 it gives 1.607, close to the rope ends at 1.6. It is not derived from
        // the rope's points, so the two must be changed together.
        const float line = 1.45f + 0.13f * cloth.x * cloth.x;
        const Float3 pin{cloth.x, 0, line};
        // The pivot is the pin at the cloth's upper edge. Passing cloth.x as the last argument
        // gives each cloth its own value there.
        const Look hanging = paint(cloth.colour, 1, 0.9f).moving(17, pin, 1, 0.25f, 1.8f, cloth.x);
        // Lowering the centre by the half height puts the upper edge at the pin: the first cloth
        // hangs from about 1.505 down to 0.905.
        mesh.box(hanging, pin - Float3{0, 0, cloth.half.z}, cloth.half);
        // Only the two wide cloths, with half widths 0.28 and 0.25, get sleeves. The sign of side
        // mirrors both the offset and the tilt, so both sleeves droop outward.
        if (cloth.half.x > 0.2f) {
            for (const float side : {-1.0f, 1.0f}) {
                mesh.box(hanging, pin + Float3{side * (cloth.half.x + 0.08f), 0, -0.1f}, {0.1f, 0.02f, 0.09f},
                         Axes{}.turned({0, 1, 0}, side * 0.5f));
            }
        }
        // The peg repeats its cloth's moving arguments so that it stays on the cloth.
        mesh.box(paint(wood, 4).moving(17, pin, 1, 0.25f, 1.8f, cloth.x), pin + Float3{0, 0.03f, 0.02f},
                 {0.015f, 0.015f, 0.05f});
    }
}

} // namespace

// Entry point for numbers 32 to 40: 32 to 36 are built here by array position, and the rest goes
// to buildGardenSpecies, which returns false for what it does not know either. A new model here
// needs a longer array and a wider range, and must not take a number the garden uses.
bool buildLandSpecies(int number, CatalogMeshBuilder& mesh)
{
    using Build = void (*)(CatalogMeshBuilder&);
    static constexpr std::array<Build, 5> builds{weatherVane, windChime, spyglassPost, musicBox, dryingLine};
    if (number < 32 || number > 36) {
        return buildGardenSpecies(number, mesh);
    }
    builds[static_cast<std::size_t>(number - 32)](mesh);
    return true;
}

} // namespace dazir_content::species
