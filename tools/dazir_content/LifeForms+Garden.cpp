// The islands' resting places: the bench, the little greenhouse, the tide wheel and the carved stone.
// Grounded models stand on z = 0 and face +y.
#include "LifeForms.hpp"

#include <array>
#include <cmath>
#include <numbers>

namespace dazir_content::species {

namespace {

using kit::Float3;

// Box sizes are half extents. The three seat planks are 0.15 deep and 0.18 apart, which leaves
// gaps of 0.03 between them.
void bench(CatalogMeshBuilder& mesh)
{
    const Look plank = paint({0.55f, 0.36f, 0.2f}, 4, 0.7f);
    for (int k = 0; k < 3; ++k) {
        mesh.box(plank, {0, 0.22f - 0.18f * static_cast<float>(k), 0.62f}, {1.1f, 0.075f, 0.035f});
    }
    // The back tilts 0.2 radians away from the sitter. The upper plank is 0.25 higher, so it also
    // moves back by 0.05, about 0.25 times the tangent of 0.2, to stay in the plane of the lower
    // one.
    const Axes lean = Axes{}.turned({1, 0, 0}, 0.2f);
    for (int k = 0; k < 2; ++k) {
        mesh.box(plank,
                 Float3{0, -0.22f, 0.9f + 0.25f * static_cast<float>(k)} -
                     lean.y * 0.05f * static_cast<float>(k),
                 {1.1f, 0.03f, 0.08f}, lean);
    }
    const Look frame = paint(iron).finish(0.5f, 0.8f);
    // The front leg ends at 0.6, just inside the seat planks, whose underside is at 0.585. The
    // rear leg runs on to 1.3 and slants backward to carry the leaning back.
    for (const float x : {-0.9f, 0.9f}) {
        mesh.tube(frame, {x, 0.22f, 0}, {x, 0.22f, 0.6f}, 0.04f, 0.035f, 4);
        mesh.tube(frame, {x, -0.2f, 0}, {x, -0.3f, 1.3f}, 0.04f, 0.035f, 4);
        mesh.curve(frame, {x, 0.3f, 0.62f}, {x, 0.25f, 0.85f}, {x, -0.22f, 0.82f}, 0.03f, 0.03f, 4, 3);
        mesh.tube(frame, {x, 0.22f, 0.58f}, {x, -0.22f, 0.58f}, 0.03f, 0.03f, 4);
    }
}

// The parts stack by height: the base ends at 0.16, where the glass walls begin, and the walls end
// at 1.0, where the roof begins. Changing one height means moving the parts above it.
void greenhouse(CatalogMeshBuilder& mesh)
{
    const Look white = paint({0.9f, 0.9f, 0.88f}, 1, 0.5f);
    const Look pane = paint({0.7f, 0.85f, 0.82f}).glass(0.55f);
    mesh.box(paint({0.55f, 0.52f, 0.48f}, 6, 0.9f), {0, 0, 0.08f}, {1.1f, 0.65f, 0.08f});
    mesh.box(pane, {0, 0, 0.58f}, {1.0f, 0.56f, 0.42f});
    const float ridge = 1.45f;
    // The corners go round the lower ring first and then round the upper ring in the same order.
    // The ridge keeps a width of 0.02, so the top face does not collapse to a line.
    mesh.block(pane, {{{-1.0f, -0.56f, 1.0f},
                       {1.0f, -0.56f, 1.0f},
                       {1.0f, 0.56f, 1.0f},
                       {-1.0f, 0.56f, 1.0f},
                       {-1.0f, -0.01f, ridge},
                       {1.0f, -0.01f, ridge},
                       {1.0f, 0.01f, ridge},
                       {-1.0f, 0.01f, ridge}}});
    // Five frames stand at x = -1, -0.5, 0, 0.5 and 1. Each post runs from 0.15 to 1.01, slightly
    // into the base and past the eaves, so no gap shows at either end.
    for (int k = 0; k <= 4; ++k) {
        const float x = -1.0f + 0.5f * static_cast<float>(k);
        for (const float y : {-0.57f, 0.57f}) {
            mesh.box(white, {x, y, 0.58f}, {0.025f, 0.025f, 0.43f});
            mesh.tube(white, {x, y, 1.0f}, {x, 0, ridge}, 0.025f, 0.025f, 4);
        }
    }
    mesh.tube(white, {-1.02f, 0, ridge}, {1.02f, 0, ridge}, 0.035f, 0.035f, 4);
    for (const float y : {-0.57f, 0.57f}) {
        mesh.box(white, {0, y, 1.0f}, {1.02f, 0.03f, 0.03f});
        mesh.box(white, {0, y, 0.6f}, {1.02f, 0.02f, 0.02f});
    }
    // The door stands on the base, from 0.16 to 0.84, and its front at y = 0.6 lies outside the
    // wall pane at 0.56, which keeps the two glass faces apart.
    mesh.box(paint({0.55f, 0.7f, 0.68f}).glass(0.45f), {0.25f, 0.58f, 0.5f}, {0.2f, 0.02f, 0.34f});
    mesh.box(white, {0.25f, 0.59f, 0.5f}, {0.22f, 0.015f, 0.02f});
    const Look plant = paint({0.28f, 0.55f, 0.25f}, 5, 0.7f);
    // Alternate plants are 0.04 taller in half height, and the row from x = -0.7 to 0.65 stays
    // inside the glass.
    for (int k = 0; k < 4; ++k) {
        const float x = -0.7f + 0.45f * static_cast<float>(k);
        mesh.ellipsoid(plant, {x, -0.2f, 0.45f}, {0.2f, 0.18f, 0.22f + 0.04f * static_cast<float>(k % 2)}, {},
                       6, 3);
        mesh.ellipsoid(paint({0.9f, 0.35f, 0.3f}), {x + 0.08f, -0.05f, 0.55f}, {0.05f, 0.05f, 0.05f}, {}, 4,
                       2);
    }
}

void tideWheel(CatalogMeshBuilder& mesh)
{
    const Float3 hub{0, 0, 1.05f};
    const float radius = 0.85f;
    // Rims, spokes, paddles and axle get the same moving arguments and the same hub, so they turn
    // as one wheel. A part with other values would drift away from the rest.
    const Look turning = paint({0.48f, 0.33f, 0.2f}, 4, 0.8f).moving(12, hub, 1, 0, 1.2f);
    const Axes wheel = Axes::along({1, 0, 0});
    for (const float x : {-0.3f, 0.3f}) {
        mesh.torus(turning, hub + Float3{x, 0, 0}, wheel, radius, 0.04f, 6, 10);
        // Each tube crosses the hub from rim to rim, so four tubes 45 degrees apart give eight
        // spokes.
        for (int k = 0; k < 4; ++k) {
            const float a = pi / 4 * static_cast<float>(k);
            const Float3 spoke{0, std::cos(a) * radius, std::sin(a) * radius};
            mesh.tube(turning, hub + Float3{x, 0, 0} - spoke, hub + Float3{x, 0, 0} + spoke, 0.03f, 0.03f, 4);
        }
    }
    // Twelve paddles sit 30 degrees apart. Their half width of 0.36 passes the outer edge of both
    // rims, at 0.3 + 0.04, and so ties the two rims together.
    for (int k = 0; k < 12; ++k) {
        const float a = 2 * pi * static_cast<float>(k) / 12;
        const Float3 out{0, std::cos(a), std::sin(a)};
        mesh.box(turning, hub + out * (radius + 0.02f), {0.36f, 0.02f, 0.14f},
                 Axes{{1, 0, 0}, {0, -out.z, out.y}, out});
    }
    mesh.tube(paint({0.3f, 0.3f, 0.32f}).finish(0.4f, 0.8f).moving(12, hub, 1, 0, 1.2f),
              hub - Float3{0.5f, 0, 0}, hub + Float3{0.5f, 0, 0}, 0.08f, 0.08f, 6);
    const Look frame = paint({0.36f, 0.26f, 0.17f}, 4, 0.8f);
    // The fixed legs lean together from y = -0.55 and 0.55 and meet at the axle's ends. They stand
    // at x = 0.52, clear of the paddles' 0.36.
    for (const float x : {-0.52f, 0.52f}) {
        mesh.tube(frame, {x, -0.55f, 0}, hub + Float3{x, 0, 0.05f}, 0.06f, 0.05f, 4);
        mesh.tube(frame, {x, 0.55f, 0}, hub + Float3{x, 0, 0.05f}, 0.06f, 0.05f, 4);
    }
    const Look stone = paint({0.5f, 0.5f, 0.47f}, 6, 0.9f);
    mesh.box(stone, {0, -0.2f, 0.1f}, {0.5f, 0.75f, 0.1f});
    for (const float x : {-0.46f, 0.46f}) {
        mesh.box(stone, {x, -0.2f, 0.3f}, {0.04f, 0.75f, 0.12f});
    }
    // The water fills the trough exactly between the inner wall faces at x = 0.42, and its top at
    // 0.38 stays below the wall tops at 0.42.
    mesh.box(paint({0.25f, 0.45f, 0.6f}).glass(0.5f), {0, -0.2f, 0.32f}, {0.42f, 0.74f, 0.06f});
}

void carvedStone(CatalogMeshBuilder& mesh)
{
    const Look rock = paint({0.58f, 0.57f, 0.52f}, 6, 0.9f);
    // The slab narrows upward, and its front slopes from y = 0.2 at the foot to 0.15 at the top.
    // The rounded cap below covers the slightly uneven top edge.
    mesh.block(rock, {{{-0.55f, -0.2f, 0},
                       {0.55f, -0.2f, 0},
                       {0.5f, 0.2f, 0},
                       {-0.5f, 0.2f, 0},
                       {-0.42f, -0.15f, 1.7f},
                       {0.42f, -0.15f, 1.75f},
                       {0.38f, 0.15f, 1.75f},
                       {-0.38f, 0.15f, 1.7f}}});
    mesh.ellipsoid(rock, {0, 0, 1.72f}, {0.42f, 0.17f, 0.2f}, {}, 8, 3);
    const Look carving = paint({0.3f, 0.3f, 0.28f}, 1, 0.9f);
    // The carvings face +y and sit around y = 0.19, partly sunk in the slab, so they read as
    // relief and do not float off the sloping front.
    const Axes face = Axes::along({0, 1, 0});
    mesh.torus(carving, {0, 0.19f, 1.15f}, face, 0.25f, 0.035f, 8, 3);
    mesh.torus(carving, {0, 0.19f, 1.15f}, face, 0.12f, 0.03f, 6, 3);
    // The bars shorten as they rise, with half lengths 0.28, 0.23 and 0.18. The top one ends at
    // 0.845, just under the outer ring's lowest edge at 0.865.
    for (int k = 0; k < 3; ++k) {
        const float z = 0.5f + 0.16f * static_cast<float>(k);
        mesh.box(carving, {0, 0.19f, z}, {0.28f - 0.05f * static_cast<float>(k), 0.02f, 0.025f});
    }
    // Four studs sit on the outer ring's radius of 0.25, at the diagonals.
    for (int k = 0; k < 4; ++k) {
        const float a = pi / 2 * static_cast<float>(k) + pi / 4;
        mesh.ellipsoid(carving, Float3{0.25f * std::cos(a), 0.2f, 1.15f + 0.25f * std::sin(a)} * 1.0f,
                       {0.04f, 0.02f, 0.04f}, {}, 4, 2);
    }
    mesh.ellipsoid(paint({0.32f, 0.52f, 0.24f}, 5, 0.95f), {-0.3f, 0.12f, 1.7f}, {0.22f, 0.1f, 0.1f}, {}, 6,
                   2);
    // Loose stones lie on an ellipse around the foot, shifted 0.1 to the front. Steps of 1.7
    // radians leave a shorter last gap, so the spacing looks uneven. Centre height equals half
    // height, which rests each stone on the ground.
    for (int k = 0; k < 4; ++k) {
        const float a = 1.7f * static_cast<float>(k);
        mesh.ellipsoid(paint({0.45f + 0.05f * static_cast<float>(k % 2), 0.44f, 0.4f}, 6, 0.9f),
                       {0.75f * std::cos(a), 0.45f * std::sin(a) + 0.1f, 0.08f}, {0.14f, 0.11f, 0.08f}, {}, 5,
                       2);
    }
}

} // namespace

// Numbers 37 to 40 pick a builder by position, so 37 is the bench and 40 the carved stone;
// reordering the array renumbers the models. The range is tested before the cast, since a smaller
// number would wrap to a huge index. Any other number returns false and leaves the mesh untouched.
bool buildGardenSpecies(int number, CatalogMeshBuilder& mesh)
{
    using Build = void (*)(CatalogMeshBuilder&);
    static constexpr std::array<Build, 4> builds{bench, greenhouse, tideWheel, carvedStone};
    if (number < 37 || number > 40) {
        return false;
    }
    builds[static_cast<std::size_t>(number - 37)](mesh);
    return true;
}

} // namespace dazir_content::species
