/*
 * Models a dolphin and a small fish as sets of closed lofts, one for each body part, with the
 * measurements written in as tables. Both methods build a frame from the surface normal, fix the
 * shared arguments in a small lambda and pass the parts to addMarineLoft. Parts aren't joined to
 * each other: they overlap, and they stay together because they share one frame, centre, scale and
 * anchor. In local axes x runs from tail to head, y points away from the planet and z goes
 * sideways.
 */
#include "velmora/world/planet/DazirGeometry.hpp"

namespace velmora::DazirGeometry {

using kit::Float3;

namespace {

constexpr Float3 dolphinSkin{0.14f, 0.3f, 0.35f};
constexpr Float3 dolphinBelly{0.47f, 0.62f, 0.63f};
constexpr Float3 dolphinEye{0.016f, 0.024f, 0.029f};
constexpr Float3 fishSkin{0.1f, 0.28f, 0.32f};
constexpr Float3 fishBelly{0.4f, 0.57f, 0.56f};
constexpr Float3 xAxis{1, 0, 0};
constexpr Float3 yAxis{0, 1, 0};
constexpr Float3 zAxis{0, 0, 1};

// Body sections from tail to beak: (x, rA vertical, rB sideways, y).
constexpr float dolphinBody[16][4] = {
    {-0.049f, 0.0007f, 0.0012f, -0.001f}, {-0.044f, 0.002f, 0.0028f, -0.0005f},
    {-0.037f, 0.003f, 0.0037f, 0},        {-0.03f, 0.0048f, 0.0047f, 0.0003f},
    {-0.023f, 0.0066f, 0.006f, 0.0007f},  {-0.014f, 0.0087f, 0.0073f, 0.001f},
    {-0.004f, 0.01f, 0.008f, 0.0012f},    {0.006f, 0.0105f, 0.0084f, 0.001f},
    {0.015f, 0.01f, 0.0081f, 0.0011f},    {0.022f, 0.0086f, 0.0067f, 0.0015f},
    {0.028f, 0.0064f, 0.0053f, 0.001f},   {0.032f, 0.0037f, 0.0039f, -0.001f},
    {0.036f, 0.0022f, 0.0028f, -0.0027f}, {0.042f, 0.0017f, 0.0022f, -0.0028f},
    {0.047f, 0.0008f, 0.0014f, -0.0025f}, {0.049f, 0.00015f, 0.0002f, -0.0023f},
};

} // namespace

void Builder::addDolphin(Float3 normal, float phase, float scale)
{
    const SurfaceFrame frame = SurfaceFrame::at(normal);
    // For a unit normal the centre lies 0.01 below the unit sphere. At scale 1 the back rises
    // 0.0115 above the centre, so it just breaks that surface.
    const Float3 center = normal * 0.99f;
    auto loft = [&](std::span<const LoftSection> sections, Float3 axisA, Float3 axisB, int sides,
                    Float3 color, Float3 belly) {
        // The anchor is the surface point, not the sunken centre, and is the same for all parts
        // along with the phase.
        addMarineLoft(frame, center, sections, axisA, axisB, sides, color, belly, 9, phase, scale, normal, 0);
    };

    LoftSection body[16];
    for (int i = 0; i < 16; ++i) {
        // The table keeps the height last, so column 3 becomes the offset's y, and columns 1 and 2
        // become the radii.
        body[i] = {{dolphinBody[i][0], dolphinBody[i][3], 0}, dolphinBody[i][1], dolphinBody[i][2]};
    }
    // The two axes must span the plane of the rings. The body runs along x, so its rings lie in y
    // and z, with the vertical radius first.
    loft(body, yAxis, zAxis, 18, dolphinSkin, dolphinBelly);

    const LoftSection dorsal[] = {{{-0.006f, 0.009f, 0}, 0.013f, 0.0015f},
                                  {{-0.007f, 0.015f, 0}, 0.009f, 0.0011f},
                                  {{-0.01f, 0.02f, 0}, 0.0045f, 0.00065f},
                                  {{-0.014f, 0.023f, 0}, 0.0004f, 0.00018f}};
    // This fin is stacked upwards, so its rings lie in x and z: the first radius is its length,
    // the second its thin half-width.
    loft(dorsal, xAxis, zAxis, 10, dolphinSkin, dolphinSkin);

    // s mirrors z alone, which gives the left and right parts from one set of numbers. The loft
    // corrects the winding that the mirroring reverses.
    for (const float s : {-1.0f, 1.0f}) {
        const LoftSection pectoral[] = {{{0.006f, -0.003f, 0.006f * s}, 0.011f, 0.0016f},
                                        {{0, -0.0045f, 0.012f * s}, 0.009f, 0.0011f},
                                        {{-0.01f, -0.006f, 0.019f * s}, 0.005f, 0.0007f},
                                        {{-0.017f, -0.0055f, 0.023f * s}, 0.00045f, 0.0002f}};
        // Pectorals and flukes grow sideways, so their rings lie in x and y.
        loft(pectoral, xAxis, yAxis, 10, dolphinSkin, dolphinBelly);
        const LoftSection fluke[] = {{{-0.047f, -0.0008f, 0.001f * s}, 0.006f, 0.0012f},
                                     {{-0.049f, -0.0002f, 0.008f * s}, 0.008f, 0.001f},
                                     {{-0.052f, 0.0004f, 0.016f * s}, 0.0055f, 0.0007f},
                                     {{-0.057f, 0.001f, 0.022f * s}, 0.00035f, 0.00015f}};
        loft(fluke, xAxis, yAxis, 10, dolphinSkin, dolphinBelly);
        // A tiny bead, widest in its middle section. There it reaches 0.0051 + 0.00035 = 0.00545
        // sideways, while the head at that height is about 0.00515 wide from its middle, so a
        // sliver shows.
        const LoftSection eye[] = {{{0.027f, 0.0025f, 0.005f * s}, 0.00015f, 0.0002f},
                                   {{0.028f, 0.0025f, 0.0051f * s}, 0.00085f, 0.00035f},
                                   {{0.029f, 0.0025f, 0.005f * s}, 0.00015f, 0.0002f}};
        loft(eye, yAxis, zAxis, 8, dolphinEye, dolphinEye);
    }
}

void Builder::addSurfaceFish(Float3 normal, float scale)
{
    const SurfaceFrame frame = SurfaceFrame::at(normal);
    const Float3 center = normal * 1.0002f;
    auto loft = [&](std::span<const LoftSection> sections, Float3 axisA, Float3 axisB, int sides,
                    Float3 belly) {
        // Unlike the dolphin, the fish is anchored at its own centre, just above the unit sphere
        // for a unit normal. Its phase is fixed at 0 and its motion value is 5.
        addMarineLoft(frame, center, sections, axisA, axisB, sides, fishSkin, belly, 10, 0, scale, center, 5);
    };

    const LoftSection body[] = {{{-0.024f, 0, 0}, 0.0009f, 0.0006f}, {{-0.018f, 0, 0}, 0.0022f, 0.0014f},
                                {{-0.011f, 0, 0}, 0.004f, 0.0022f},  {{-0.003f, 0, 0}, 0.0052f, 0.0028f},
                                {{0.006f, 0, 0}, 0.0051f, 0.0027f},  {{0.015f, 0, 0}, 0.0033f, 0.002f},
                                {{0.021f, 0, 0}, 0.0019f, 0.0012f},  {{0.024f, 0, 0}, 0.00015f, 0.0002f}};
    loft(body, yAxis, zAxis, 12, fishBelly);

    // The fin's lowest section sits at y 0.004, inside the back, which is about 0.0052 high there,
    // so the join is hidden.
    const LoftSection dorsal[] = {{{-0.002f, 0.004f, 0}, 0.008f, 0.0007f},
                                  {{-0.005f, 0.008f, 0}, 0.004f, 0.00035f},
                                  {{-0.009f, 0.009f, 0}, 0.0002f, 0.00012f}};
    loft(dorsal, xAxis, zAxis, 8, fishSkin);

    for (const float s : {-1.0f, 1.0f}) {
        // Here s mirrors y, giving an upper and a lower tail lobe; for the pectorals below it
        // mirrors z, giving a left and a right fin.
        const LoftSection tail[] = {{{-0.024f, 0.0006f * s, 0}, 0.002f, 0.0007f},
                                    {{-0.027f, 0.0045f * s, 0}, 0.003f, 0.0004f},
                                    {{-0.031f, 0.0085f * s, 0}, 0.0003f, 0.0001f}};
        loft(tail, xAxis, zAxis, 8, fishSkin);
        const LoftSection pectoral[] = {{{0.005f, -0.001f, 0.002f * s}, 0.003f, 0.0007f},
                                        {{0, -0.0025f, 0.006f * s}, 0.002f, 0.00035f},
                                        {{-0.004f, -0.002f, 0.008f * s}, 0.0002f, 0.0001f}};
        loft(pectoral, xAxis, yAxis, 8, fishBelly);
    }
}

} // namespace velmora::DazirGeometry
