// The reef's species: the octopus, the ribbon eel, the coral, the anemone and the comb jelly.
#include "LifeForms.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace dazir_content::species {

namespace {

using kit::Float2;
using kit::Float3;

// The body is two overlapping ellipsoids that stay still, and eight arms made of two curves apiece
// are set round it, each arm with motion about its own root.
void octopus(CatalogMeshBuilder& mesh)
{
    const Look skin = paint({0.72f, 0.3f, 0.32f}, 5, 0.5f);
    mesh.ellipsoid(skin, {0, -0.15f, 1.0f}, {0.42f, 0.5f, 0.55f}, Axes{}.turned({1, 0, 0}, 0.5f), 10, 5);
    mesh.ellipsoid(skin, {0, 0.1f, 0.5f}, {0.36f, 0.34f, 0.26f}, {}, 8, 3);
    for (const float side : {-1.0f, 1.0f}) {
        mesh.ellipsoid(paint({0.9f, 0.85f, 0.6f}), {side * 0.2f, 0.32f, 0.62f}, {0.09f, 0.07f, 0.09f}, {}, 5,
                       2);
        mesh.ellipsoid(paint({0.03f, 0.03f, 0.03f}), {side * 0.21f, 0.38f, 0.62f}, {0.05f, 0.03f, 0.03f}, {},
                       4, 2);
    }
    for (int k = 0; k < 8; ++k) {
        // The half step puts the arms at 22.5, 67.5, 112.5 degrees and so on, so the +y side,
        // where the eyes sit, falls between two arms.
        const float a = 2 * pi * (static_cast<float>(k) + 0.5f) / 8;
        const Float3 out{std::cos(a), std::sin(a), 0};
        const Float3 side{-out.y, out.x, 0};
        const Float3 root = out * 0.25f + Float3{0, 0.05f, 0.42f};
        // Both curves of an arm share this Look, so they move about the same root and stay joined
        // at reach. A separate pivot for the outer curve could pull the two apart.
        const Look arm = skin.moving(9, root, 1, 0.08f, 1.3f, static_cast<float>(k));
        const Float3 reach = root + out * 0.55f + Float3{0, 0, -0.35f};
        const Float3 tip = reach + out * 0.35f + side * 0.25f + Float3{0, 0, 0.2f};
        // The middle point is already at the height of reach (0.42 - 0.35 = 0.07), so this curve
        // arrives level and pointing outwards, which is also how the next one leaves. With the
        // radius 0.07 common to both, the joint has no kink or step.
        mesh.curve(arm, root, root + out * 0.35f + Float3{0, 0, -0.35f}, reach, 0.12f, 0.07f, 5, 2);
        mesh.curve(arm, reach, reach + out * 0.3f, tip, 0.07f, 0.015f, 5, 2);
    }
}

void ribbonEel(CatalogMeshBuilder& mesh)
{
    const Float3 head{0, 1.0f, 0.35f};
    const Look blue = paint({0.12f, 0.25f, 0.75f}, 1, 0.3f);
    const Look body = blue.moving(4, head, 0.5f, 0.18f, 2.6f);
    const std::array<Float3, 5> spine{
        {head, {0.3f, 0.5f, 0.3f}, {-0.1f, 0.0f, 0.25f}, {-0.3f, -0.6f, 0.2f}, {0.15f, -1.2f, 0.2f}}};
    // Five spine points give four segments; testing k + 1 keeps spine[k + 1] inside the array.
    for (std::size_t k = 0; k + 1 < spine.size(); ++k) {
        // Pushing the middle point 0.12 to alternate sides in x bends neighbouring segments
        // opposite ways.
        const Float3 bend = (spine[k] + spine[k + 1]) * 0.5f + Float3{k % 2 == 0 ? 0.12f : -0.12f, 0, 0};
        // A segment's end radius is the next one's start: 0.11, 0.085, 0.06, 0.035 and finally
        // 0.01. The last value lies right at the floor of std::max, which stops rounding or an
        // added spine point from making the tail thinner or negative.
        const float from = 0.11f - 0.025f * static_cast<float>(k), to = from - 0.025f;
        mesh.curve(body, spine[k], bend, spine[k + 1], from, std::max(to, 0.01f), 6, 3, 0.7f, {1, 0, 0});
        // The fin must repeat the body's motion values, or it would drift off the back. Its z
        // offset is a share of the body radius, so it stays close to the surface as the eel thins.
        mesh.curve(paint({0.95f, 0.82f, 0.1f}).moving(4, head, 0.5f, 0.18f, 2.6f),
                   spine[k] + Float3{0, 0, from * 0.8f}, bend + Float3{0, 0, from},
                   spine[k + 1] + Float3{0, 0, to * 0.8f}, 0.018f, 0.012f, 3, 2);
    }
    mesh.ellipsoid(blue, head + Float3{0, 0.12f, 0.02f}, {0.1f, 0.18f, 0.1f}, {}, 6, 3);
    const Look yellow = paint({0.98f, 0.85f, 0.12f}, 1, 0.4f);
    mesh.tube(yellow, head + Float3{0, 0.22f, -0.02f}, head + Float3{0, 0.42f, -0.05f}, 0.06f, 0.03f, 5);
    for (const float side : {-1.0f, 1.0f}) {
        mesh.curve(yellow, head + Float3{side * 0.04f, 0.28f, 0.06f},
                   head + Float3{side * 0.12f, 0.36f, 0.12f}, head + Float3{side * 0.16f, 0.4f, 0.2f}, 0.025f,
                   0.04f, 4, 2);
        mesh.ellipsoid(paint({0.03f, 0.03f, 0.03f}), head + Float3{side * 0.08f, 0.16f, 0.07f},
                       {0.025f, 0.03f, 0.03f}, {}, 4, 2);
    }
}

void coralMound(CatalogMeshBuilder& mesh)
{
    mesh.ellipsoid(paint({0.5f, 0.46f, 0.4f}, 6, 0.9f), {0, 0, 0.1f}, {0.95f, 0.75f, 0.3f}, {}, 10, 3);
    const Look brain = paint({0.78f, 0.65f, 0.35f}, 2, 0.7f);
    mesh.ellipsoid(brain, {-0.45f, -0.15f, 0.45f}, {0.38f, 0.35f, 0.3f}, {}, 10, 4);
    const Look staghorn = paint({0.95f, 0.45f, 0.4f}, 5, 0.6f);
    static constexpr std::array<Float3, 5> tips{{{0.1f, 0.2f, 1.45f},
                                                 {0.45f, 0.3f, 1.3f},
                                                 {0.3f, -0.15f, 1.5f},
                                                 {0.65f, 0.05f, 1.05f},
                                                 {-0.05f, 0.45f, 1.1f}}};
    const Float3 foot{0.3f, 0.1f, 0.3f};
    for (const Float3& tip : tips) {
        // Lowering the middle point by 0.15 makes a branch leave the foot flatter and then turn
        // upwards. For the first tip the midpoint height 0.875 becomes 0.725.
        mesh.curve(staghorn, foot, (foot + tip) * 0.5f + Float3{0, 0, -0.15f}, tip, 0.08f, 0.035f, 5, 3);
        // The pale bead is wider than the branch end (0.045 against 0.035), so it covers the end
        // of the curve.
        mesh.ellipsoid(paint({1.0f, 0.75f, 0.7f}), tip, {0.045f, 0.045f, 0.05f}, {}, 4, 2);
    }
    const Look fan = paint({0.62f, 0.28f, 0.65f}, 1, 0.8f);
    // Corners 0 to 3 form one face and 4 to 7 the opposite one in the same order. Paired corners
    // are 0.07 apart at the foot but 0.85 apart at the top, which spreads the fan.
    mesh.block(fan, {{{-0.35f, 0.35f, 0.25f},
                      {-0.3f, 0.38f, 0.25f},
                      {0.0f, 0.52f, 1.2f},
                      {-0.05f, 0.5f, 1.2f},
                      {-0.35f, 0.35f, 0.32f},
                      {-0.3f, 0.38f, 0.32f},
                      {-0.85f, 0.4f, 1.1f},
                      {-0.9f, 0.38f, 1.1f}}});
    for (int k = 0; k < 5; ++k) {
        // Steps of 1.25 radians end at 5.0, short of a full turn, so the fifth lump does not land
        // on the first.
        const float a = 1.25f * static_cast<float>(k);
        mesh.ellipsoid(paint({0.3f + 0.1f * static_cast<float>(k % 3), 0.55f, 0.5f}, 5),
                       {0.55f * std::cos(a), -0.45f + 0.1f * std::sin(a), 0.3f}, {0.12f, 0.12f, 0.1f}, {}, 5,
                       2);
    }
}

void seaAnemone(CatalogMeshBuilder& mesh)
{
    // Pairs are radius and height. The profile starts and ends at radius 0, which closes the
    // column at the base and at the top.
    static constexpr std::array<Float2, 6> column{
        {{0, 0}, {0.4f, 0}, {0.34f, 0.3f}, {0.32f, 0.55f}, {0.45f, 0.68f}, {0, 0.7f}}};
    mesh.lathe(paint({0.75f, 0.35f, 0.3f}, 3, 0.6f), {}, {}, column, 10, 4);
    mesh.ellipsoid(paint({0.95f, 0.7f, 0.45f}), {0, 0, 0.7f}, {0.16f, 0.16f, 0.04f}, {}, 6, 2);
    const Float3 disc{0, 0, 0.7f};
    for (int ring = 0; ring < 2; ++ring) {
        const Look tentacle =
            paint(ring == 0 ? Float3{0.95f, 0.55f, 0.75f} : Float3{0.55f, 0.85f, 0.6f}, 1, 0.5f)
                .moving(1, disc, 0.7f, 0.1f, 1.0f, static_cast<float>(ring));
        for (int k = 0; k < 10; ++k) {
            // The inner ring is turned by half a step, 18 degrees, so its tentacles stand in the
            // gaps of the outer ring.
            const float a = 2 * pi * (static_cast<float>(k) + 0.5f * static_cast<float>(ring)) / 10;
            const Float3 out{std::cos(a), std::sin(a), 0};
            const float r = ring == 0 ? 0.4f : 0.26f;
            const Float3 root = disc + out * r;
            // Outer tentacles lean out by 0.45 and inner ones by 0.3, so the tips end at radius
            // 0.85 and 0.56. For the inner ring the middle point is also 0.3 out, so those finish
            // upright.
            mesh.curve(tentacle, root, root + out * 0.3f + Float3{0, 0, 0.25f},
                       root + out * (0.45f - 0.15f * static_cast<float>(ring)) + Float3{0, 0, 0.6f}, 0.05f,
                       0.02f, 4, 2);
        }
    }
}

void combJelly(CatalogMeshBuilder& mesh)
{
    static constexpr std::array<Float2, 7> body{
        {{0, 0.2f}, {0.3f, 0.28f}, {0.45f, 0.6f}, {0.45f, 1.0f}, {0.32f, 1.35f}, {0.1f, 1.48f}, {0, 1.5f}}};
    // The combs below repeat these motion values, which keeps them on the body as it moves. Change
    // both together.
    const Look clear = paint({0.75f, 0.85f, 0.95f}).glass(0.65f).moving(8, {0, 0, 0.8f}, 1, 0.04f, 0.9f);
    mesh.lathe(clear, {}, {}, body, 8, 5);
    static constexpr std::array<Float3, 8> rainbow{{{1.0f, 0.2f, 0.3f},
                                                    {1.0f, 0.55f, 0.1f},
                                                    {0.95f, 0.9f, 0.15f},
                                                    {0.25f, 0.95f, 0.3f},
                                                    {0.1f, 0.85f, 0.95f},
                                                    {0.2f, 0.35f, 1.0f},
                                                    {0.6f, 0.2f, 1.0f},
                                                    {1.0f, 0.3f, 0.85f}}};
    for (std::size_t k = 0; k < rainbow.size(); ++k) {
        // The divisor 8 must match the size of rainbow for the combs to stay evenly spaced.
        const float a = 2 * pi * static_cast<float>(k) / 8;
        const Float3 out{std::cos(a), std::sin(a), 0};
        const Look comb = paint(rainbow[k], 1, 0.3f).lit(0.9f).moving(8, {0, 0, 0.8f}, 1, 0.04f, 0.9f);
        // The middle point at radius 0.58 lies outside the body, but the curve is drawn only
        // partway to it: halfway along it is at about 0.435, where its own radius of 0.03 brings
        // it just through the body's 0.45.
        mesh.curve(comb, out * 0.3f + Float3{0, 0, 0.3f}, out * 0.58f + Float3{0, 0, 0.8f},
                   out * 0.28f + Float3{0, 0, 1.38f}, 0.03f, 0.03f, 3, 4);
    }
    for (const float side : {-1.0f, 1.0f}) {
        const Float3 root{side * 0.15f, 0, 0.3f};
        mesh.curve(paint({0.95f, 0.75f, 0.85f}).glass(0.4f).moving(9, root, 1, 0.1f, 1.1f, side), root,
                   root + Float3{side * 0.5f, 0.1f, -0.6f}, root + Float3{side * 0.2f, -0.1f, -1.3f}, 0.02f,
                   0.006f, 3, 4);
    }
}

} // namespace

// Builds the species with the given number into mesh and returns true. For a number outside 20 to
// 24 it returns false and leaves mesh untouched, so a caller can try another group.
bool buildReefSpecies(int number, CatalogMeshBuilder& mesh)
{
    using Build = void (*)(CatalogMeshBuilder&);
    // The order here is the numbering: 22 gives index 2, coralMound. A new entry also needs the
    // array size and the upper bound raised.
    static constexpr std::array<Build, 5> builds{octopus, ribbonEel, coralMound, seaAnemone, combJelly};
    if (number < 20 || number > 24) {
        return false;
    }
    // The range test has to come first, because a number below 20 would turn into a huge index in
    // this cast.
    builds[static_cast<std::size_t>(number - 20)](mesh);
    return true;
}

} // namespace dazir_content::species
