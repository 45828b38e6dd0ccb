// The species of the sky: the seabird, the kite, the butterfly and the mail airship.
#include "LifeForms.hpp"

#include <array>
#include <cmath>
#include <numbers>

namespace dazir_content::species {

namespace {

using kit::Float3;

// A wing from the shoulder outwards: an inner panel raised and an outer panel lowered (the gull's bend),
// both beating about the shoulder.
void gullWing(CatalogMeshBuilder& mesh, float side)
{
    // The pivot lies just inside the bird's body, whose half-width is 0.2, so the root of the wing
    // stays covered as it beats. The factor side mirrors the wing in x.
    const Float3 shoulder{side * 0.18f, 0.05f, 0.3f};
    // The three colours carry identical motion because the panels are separate pieces; a
    // difference would open gaps between them.
    const Look white = paint({0.93f, 0.93f, 0.9f}, 1, 0.8f).moving(5, shoulder, 1, 0.35f, 2.2f);
    const Look grey = paint({0.55f, 0.58f, 0.62f}, 1, 0.8f).moving(5, shoulder, 1, 0.35f, 2.2f);
    const Look black = paint({0.06f, 0.06f, 0.07f}, 1, 0.8f).moving(5, shoulder, 1, 0.35f, 2.2f);
    const Float3 elbow{side * 0.75f, 0.0f, 0.5f};
    const Float3 tip{side * 1.45f, -0.25f, 0.35f};
    const Float3 t{0, 0, 0.02f};
    // Four lower corners come first, then the upper four in the same order. The elbow edge, from
    // +0.14 to -0.22 in y, is used again by the next panel so that the two meet exactly.
    mesh.block(grey, {{shoulder - t + Float3{0, 0.18f, 0}, shoulder - t + Float3{0, -0.22f, 0},
                       elbow - t + Float3{0, -0.22f, 0}, elbow - t + Float3{0, 0.14f, 0},
                       shoulder + t + Float3{0, 0.18f, 0}, shoulder + t + Float3{0, -0.22f, 0},
                       elbow + t + Float3{0, -0.22f, 0}, elbow + t + Float3{0, 0.14f, 0}}});
    // The colour changes 60 percent of the way from elbow to tip, at x = 1.17, y = -0.15, z = 0.41
    // for the right wing.
    const Float3 hand = elbow + (tip - elbow) * 0.6f;
    mesh.block(grey, {{elbow - t + Float3{0, 0.14f, 0}, elbow - t + Float3{0, -0.22f, 0},
                       hand - t + Float3{0, -0.2f, 0}, hand - t + Float3{0, 0.1f, 0},
                       elbow + t + Float3{0, 0.14f, 0}, elbow + t + Float3{0, -0.22f, 0},
                       hand + t + Float3{0, -0.2f, 0}, hand + t + Float3{0, 0.1f, 0}}});
    // Repeating tip closes the outer edge to a point, so the block becomes a wedge.
    mesh.block(black, {{hand - t + Float3{0, 0.1f, 0}, hand - t + Float3{0, -0.2f, 0}, tip - t, tip - t,
                        hand + t + Float3{0, 0.1f, 0}, hand + t + Float3{0, -0.2f, 0}, tip + t, tip + t}});
    mesh.ellipsoid(white, (shoulder + elbow) * 0.5f + Float3{0, 0.12f, 0}, {0.3f, 0.06f, 0.03f}, {}, 5, 2);
}

void glidingSeabird(CatalogMeshBuilder& mesh)
{
    const Look white = paint({0.94f, 0.94f, 0.92f}, 1, 0.8f);
    mesh.ellipsoid(white, {0, 0, 0.3f}, {0.2f, 0.6f, 0.2f}, {}, 8, 4);
    mesh.ellipsoid(white, {0, 0.55f, 0.42f}, {0.13f, 0.17f, 0.13f}, {}, 6, 3);
    mesh.tube(paint({0.95f, 0.75f, 0.15f}, 1, 0.5f), {0, 0.68f, 0.42f}, {0, 0.9f, 0.38f}, 0.045f, 0.01f, 4);
    for (const float side : {-1.0f, 1.0f}) {
        gullWing(mesh, side);
        mesh.ellipsoid(paint({0.03f, 0.03f, 0.03f}), {side * 0.1f, 0.62f, 0.47f}, {0.025f, 0.025f, 0.025f},
                       {}, 4, 2);
    }
    // The tail widens from 0.2 to 0.36 towards the back. Its front edge at y = -0.45 is inside the
    // body, which reaches to -0.6, and this hides the join.
    mesh.block(paint({0.9f, 0.9f, 0.88f}, 1, 0.8f), {{{-0.1f, -0.45f, 0.28f},
                                                      {0.1f, -0.45f, 0.28f},
                                                      {0.18f, -0.85f, 0.32f},
                                                      {-0.18f, -0.85f, 0.32f},
                                                      {-0.1f, -0.45f, 0.32f},
                                                      {0.1f, -0.45f, 0.32f},
                                                      {0.18f, -0.85f, 0.34f},
                                                      {-0.18f, -0.85f, 0.34f}}});
}

void kite(CatalogMeshBuilder& mesh)
{
    const Float3 centre{0, 0, 1.2f};
    const Float3 top = centre + Float3{0, 0, 0.8f}, bottom = centre - Float3{0, 0, 1.0f};
    const Float3 left = centre - Float3{0.65f, 0, 0}, right = centre + Float3{0.65f, 0, 0};
    const Float3 pivot = centre;
    const std::array<Float3, 4> colours{
        {{0.85f, 0.2f, 0.2f}, {0.95f, 0.8f, 0.2f}, {0.2f, 0.45f, 0.8f}, {0.95f, 0.95f, 0.9f}}};
    // The quarters run round the kite from the top, and the end of one is the start of the next,
    // so the four cover the whole shape.
    const std::array<std::array<Float3, 2>, 4> quarters{
        {{top, right}, {right, bottom}, {bottom, left}, {left, top}}};
    const Float3 t{0, 0.015f, 0};
    for (std::size_t k = 0; k < 4; ++k) {
        const Look cloth = paint(colours[k], 1, 0.9f).moving(7, pivot, 1, 0.08f, 2.4f);
        const Float3 a = quarters[k][0], b = quarters[k][1];
        // Giving b twice folds the four-cornered face into a triangle of centre, a and b, with t
        // as half the thickness.
        mesh.block(cloth, {{centre - t, a - t, b - t, b - t, centre + t, a + t, b + t, b + t}});
    }
    const Look spar = paint({0.45f, 0.32f, 0.2f}, 4).moving(7, pivot, 1, 0.08f, 2.4f);
    // The spars are set 0.03 to the +y side. With a radius of 0.02 they begin at y = 0.01 and so
    // touch the cloth, whose face is at 0.015. They share its motion to stay attached.
    mesh.tube(spar, top + Float3{0, 0.03f, 0}, bottom + Float3{0, 0.03f, 0}, 0.02f, 0.02f, 4);
    mesh.tube(spar, left + Float3{0, 0.03f, 0}, right + Float3{0, 0.03f, 0}, 0.02f, 0.02f, 4);
    // The tail moves about the bottom corner where it is tied, not about the kite's centre.
    const Look tail = paint({0.9f, 0.9f, 0.85f}).moving(17, bottom, 1, 0.3f, 2.0f);
    mesh.curve(tail, bottom, bottom + Float3{0.3f, 0, -0.4f}, bottom + Float3{-0.1f, 0, -1.0f}, 0.01f, 0.01f,
               3, 4);
    for (int k = 0; k < 3; ++k) {
        const float t2 = 0.3f + 0.3f * static_cast<float>(k);
        // This is the tail's own Bezier curve, measured from bottom, so the first term drops out.
        // At t2 = 0.6 the bow lies 0.108 to the side and 0.552 below the corner. A change to the
        // curve's points must be made here too.
        const Float3 at =
            bottom + Float3{0.3f, 0, -0.4f} * (2 * t2 * (1 - t2)) + Float3{-0.1f, 0, -1.0f} * (t2 * t2);
        mesh.box(paint(colours[static_cast<std::size_t>(k)], 1, 0.9f).moving(17, bottom, 1, 0.3f, 2.0f), at,
                 {0.1f, 0.015f, 0.04f}, Axes{}.turned({0, 1, 0}, 0.3f * static_cast<float>(k)));
    }
    // The line has no motion. It starts at the crossing of the spars and runs down to z = 0.
    mesh.curve(paint({0.8f, 0.8f, 0.78f}), centre + Float3{0, 0.03f, 0}, centre + Float3{0.4f, 0.5f, -0.8f},
               centre + Float3{0.5f, 0.9f, -1.2f}, 0.006f, 0.006f, 3, 3);
}

void butterfly(CatalogMeshBuilder& mesh)
{
    const Look body = paint({0.12f, 0.1f, 0.08f}, 1, 0.7f);
    mesh.ellipsoid(body, {0, 0, 0.3f}, {0.06f, 0.45f, 0.06f}, {}, 6, 4);
    mesh.ellipsoid(body, {0, 0.5f, 0.32f}, {0.08f, 0.08f, 0.08f}, {}, 5, 2);
    const Look orange = paint({0.95f, 0.5f, 0.1f}, 1, 0.7f);
    const Look black = paint({0.05f, 0.04f, 0.04f}, 1, 0.7f);
    const Look spot = paint({0.98f, 0.96f, 0.9f});
    for (const float side : {-1.0f, 1.0f}) {
        const Float3 hinge{side * 0.05f, 0.1f, 0.32f};
        // The sign of side tilts the two wings as mirror images, and positions measured along up.x
        // then follow the tilted wing.
        const Axes up = Axes{}.turned({0, 1, 0}, -side * 0.55f);
        const Float3 fore = hinge + up.x * (side * 0.55f) + Float3{0, 0.2f, 0};
        const Float3 hind = hinge + up.x * (side * 0.42f) + Float3{0, -0.25f, 0};
        // Giving the wing layers their motion through one function keeps them beating together
        // about the same hinge.
        const auto flap = [&](const Look& look) { return look.moving(5, hinge, 1, 0.5f, 4.0f); };
        // The half-length 0.58 is a little more than the 0.55 from the hinge, so the wing reaches
        // the body.
        mesh.ellipsoid(flap(black), fore, {0.58f, 0.36f, 0.02f}, up.turned({0, 0, 1}, side * 0.35f), 8, 2);
        // The orange layer is smaller than the black and raised by 0.02, which leaves the black
        // showing as a border.
        mesh.ellipsoid(flap(orange), fore + up.z * 0.02f, {0.5f, 0.28f, 0.02f},
                       up.turned({0, 0, 1}, side * 0.35f), 8, 2);
        mesh.ellipsoid(flap(black), hind, {0.42f, 0.3f, 0.02f}, up.turned({0, 0, 1}, -side * 0.4f), 8, 2);
        mesh.ellipsoid(flap(orange), hind + up.z * 0.02f, {0.35f, 0.23f, 0.02f},
                       up.turned({0, 0, 1}, -side * 0.4f), 8, 2);
        // At 0.04 the spot lies on the top of the orange layer, whose centre is at 0.02 with a
        // half-thickness of 0.02. Any lower and it would sink from view.
        mesh.ellipsoid(flap(spot), fore + up.x * (side * 0.42f) + up.z * 0.04f, {0.05f, 0.05f, 0.01f}, up, 4,
                       2);
        mesh.curve(body, {side * 0.03f, 0.55f, 0.36f}, {side * 0.1f, 0.75f, 0.5f},
                   {side * 0.22f, 0.85f, 0.62f}, 0.01f, 0.01f, 3, 2);
        mesh.ellipsoid(body, {side * 0.22f, 0.85f, 0.62f}, {0.03f, 0.03f, 0.03f}, {}, 4, 2);
    }
}

void mailAirship(CatalogMeshBuilder& mesh)
{
    const Look envelope = paint({0.9f, 0.86f, 0.76f}, 1, 0.8f);
    const Float3 middle{0, 0, 1.0f};
    mesh.ellipsoid(envelope, middle, {1.3f, 0.45f, 0.45f}, {}, 10, 6);
    const Look red = paint({0.75f, 0.18f, 0.15f}, 1, 0.7f);
    for (const float x : {-0.55f, 0.55f}) {
        // The hull's radius at x, from the ellipse with half-axes 1.3 and 0.45: at 0.55 it is
        // about 0.408, so the band fits the surface. The numbers must follow the envelope's, and x
        // must stay within 1.3 or the root has no real value.
        const float r = 0.45f * std::sqrt(1 - (x / 1.3f) * (x / 1.3f));
        mesh.torus(red, middle + Float3{x, 0, 0}, Axes::along({1, 0, 0}), r, 0.035f, 4, 10);
    }
    for (int k = 0; k < 4; ++k) {
        // The quarter-turn steps start at 45 degrees, which sets the fins in an X when seen from
        // behind.
        const float a = pi / 2 * static_cast<float>(k) + pi / 4;
        const Float3 out{0, std::cos(a), std::sin(a)};
        // At x = -1.05 the hull's radius is about 0.27, so a root at 0.18 starts inside it and
        // leaves no gap.
        const Float3 root = middle + Float3{-1.05f, 0, 0} + out * 0.18f;
        const Look fin =
            (k % 2 == 0 ? red : envelope).moving(7, middle + Float3{-1.05f, 0, 0}, 1, 0.05f, 1.3f);
        mesh.block(fin,
                   {{root - out * 0.02f + Float3{0.3f, 0, 0}, root + Float3{0.3f, 0, 0},
                     root + out * 0.4f + Float3{-0.05f, 0, 0}, root + out * 0.38f + Float3{0.05f, 0, 0},
                     root - out * 0.02f + Float3{-0.25f, 0, 0}, root + Float3{-0.25f, 0, 0},
                     root + out * 0.42f + Float3{-0.25f, 0, 0}, root + out * 0.4f + Float3{-0.2f, 0, 0}}});
    }
    mesh.box(paint({0.42f, 0.3f, 0.2f}, 4), middle + Float3{0.1f, 0, -0.58f}, {0.45f, 0.16f, 0.12f});
    for (const float x : {-0.2f, 0.35f}) {
        // The struts rise from the gondola's top at -0.46 to -0.3, which is inside the hull, so
        // their upper ends are hidden.
        mesh.tube(paint({0.2f, 0.2f, 0.2f}), middle + Float3{x, 0, -0.46f}, middle + Float3{x, 0, -0.3f},
                  0.015f, 0.015f, 3);
    }
    // The pale panel is centred 0.17 out, just off the gondola's side at 0.16, so it stands out
    // from the wood instead of lying in the same plane.
    mesh.box(paint({0.97f, 0.96f, 0.92f}), middle + Float3{0.1f, 0.17f, -0.58f}, {0.22f, 0.01f, 0.09f});
    for (const float side : {-1.0f, 1.0f}) {
        // Two mirrored strokes meet at the middle of the panel and lie slightly in front of it.
        mesh.box(red, middle + Float3{0.1f + side * 0.1f, 0.185f, -0.55f}, {0.12f, 0.006f, 0.012f},
                 Axes{}.turned({0, 1, 0}, side * 0.45f));
    }
    const Float3 shaft = middle + Float3{-0.4f, 0, -0.58f};
    // The hub and both blades share this pivot on the shaft line, so they turn as one.
    const Look propeller = paint({0.3f, 0.3f, 0.32f}).finish(0.4f, 0.8f).moving(12, shaft, 1, 0, 12.0f);
    mesh.tube(propeller, shaft, shaft - Float3{0.12f, 0, 0}, 0.03f, 0.03f, 4);
    // This box and the next swap their y and z half-sizes, which together makes a cross of four
    // blades.
    mesh.box(propeller, shaft - Float3{0.12f, 0, 0}, {0.015f, 0.04f, 0.22f});
    mesh.box(propeller, shaft - Float3{0.12f, 0, 0}, {0.015f, 0.22f, 0.04f});
}

} // namespace

// Handles 41 to 44 itself and passes other numbers on to buildSpaceSpecies, whose answer it
// returns. A false result therefore comes only from there.
bool buildSkySpecies(int number, CatalogMeshBuilder& mesh)
{
    using Build = void (*)(CatalogMeshBuilder&);
    // The species number is the index plus 41, so 43 gives butterfly. Adding an entry means
    // raising the upper bound below as well.
    static constexpr std::array<Build, 4> builds{glidingSeabird, kite, butterfly, mailAirship};
    if (number < 41 || number > 44) {
        return buildSpaceSpecies(number, mesh);
    }
    builds[static_cast<std::size_t>(number - 41)](mesh);
    return true;
}

} // namespace dazir_content::species
