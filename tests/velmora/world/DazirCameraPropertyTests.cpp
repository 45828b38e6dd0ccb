/*
 * Drives a camera through random calls among random boxes and checks after each step that its
 * state is still sound. One number generator per seed first builds the obstacles and then picks
 * the steps, so adding, removing or reordering a draw changes what follows in that run. The steps
 * change the camera, sound() inspects it without changing it, and the first failure ends the test
 * with the seed and step that lead back to it. Together the runs make 60 × 400 = 24,000 checks.
 */
#include "velmora/world/camera/DazirCamera.hpp"

#include "CameraSupport.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using namespace camera_support;
using velmora::DazirCameraClearance;
using velmora::DazirCameraInput;
using Bounds = DazirCameraClearance::Bounds;

// SplitMix64: the same sequence on every platform, unlike the standard distributions.
struct Draws {
    std::uint64_t state;
    std::uint64_t next()
    {
        std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // Keeps the top 24 bits, a count that a float holds exactly, so the result lies in 0 ≤ x < 1
    // and rounding cannot lift it to 1.
    float unit() { return float(next() >> 40) / float(1 << 24); }
    float range(float lo, float hi) { return lo + (hi - lo) * unit(); }
    // n must be above zero; the result runs from 0 to n − 1.
    int below(int n) { return int(next() % std::uint64_t(n)); }
    kit::Float3 direction()
    {
        // Points outside the unit ball are thrown away, since the corners of the cube would
        // otherwise favour the diagonals. Points near the centre go too, so the division never
        // meets a tiny length.
        for (;;) {
            const kit::Float3 v{range(-1, 1), range(-1, 1), range(-1, 1)};
            const float l2 = kit::lengthSquared(v);
            if (l2 > 0.01f && l2 <= 1) {
                return v / std::sqrt(l2);
            }
        }
    }
};

// Islands and landmarks, most of them near the camera's home side so that moves meet them.
DazirCameraClearance makeWorld(Draws& draw)
{
    DazirCameraClearance clearance;
    const int count = 6 + draw.below(14);
    for (int i = 0; i < count; ++i) {
        kit::Float3 dir = draw.direction();
        if (draw.unit() < 0.7f) {
            // The offset is at most 0.9 long against a home vector of length 1, so the sum cannot
            // vanish before it is normalised.
            dir = kit::normalize(DazirCamera::home + dir * draw.range(0.05f, 0.9f));
        }
        const bool landmark = draw.unit() < 0.3f;
        const float radius = landmark ? draw.range(1.05f, 1.45f) : draw.range(0.98f, 1.1f);
        const kit::Float3 half{draw.range(0.01f, 0.12f), draw.range(0.01f, 0.12f), draw.range(0.01f, 0.12f)};
        const kit::Float3 centre = dir * radius;
        clearance.append(Bounds{centre - half, centre + half});
    }
    if (draw.unit() < 0.25f) {
        // A wall too large for a roof: the eye must be stopped by path checks alone.
        const kit::Float3 dir = kit::normalize(DazirCamera::home + draw.direction() * 0.3f);
        // The corners scale dir by 0.6 and 1.5, so a component of dir below about −0.86 would put
        // the lower corner past the upper one. Staying within about 17.5° of home keeps dir well
        // away from that.
        clearance.append(Bounds{dir * 0.6f - kit::Float3{1.2f, 1.2f, 1.2f} * 0.6f,
                                dir * 1.5f + kit::Float3{0.05f, 0.05f, 0.05f}});
    }
    return clearance;
}

kit::Float2 delta(Draws& draw, float size)
{
    return {draw.range(-size, size), draw.range(-size, size)};
}

DazirCameraInput randomKeys(Draws& draw)
{
    std::vector<DazirCameraInput::KeyCode> held;
    for (const auto code : DazirCameraInput::keyCodes) {
        if (draw.unit() < 0.15f) {
            held.push_back(code);
        }
    }
    return DazirCameraInput::keys(held, draw.unit() < 0.3f);
}

void step(DazirCamera& c, Draws& draw)
{
    switch (draw.below(16)) {
    case 0:
    case 1:
    case 2:
    case 3: {
        // A burst is checked once, after its last frame. Frames of up to 0.1 s also go past the
        // 0.08 s at which advance() cuts long ones.
        const int frames = 1 + draw.below(20);
        for (int i = 0; i < frames; ++i) {
            c.drift(draw.range(-0.002f, 0.002f));
            c.advance(draw.range(0, 0.1f), draw.unit() < 0.2f);
        }
        break;
    }
    case 4:
        c.input = randomKeys(draw);
        break;
    case 5:
        c.dragLook(delta(draw, 300));
        break;
    case 6:
        c.orbit(delta(draw, 300));
        break;
    case 7:
        c.dragWorld(delta(draw, 300));
        break;
    case 8:
        c.scroll(delta(draw, 30), draw.unit() < 0.5f);
        break;
    case 9:
        c.translate(delta(draw, 300));
        break;
    case 10:
        // Reaches past both ends of 0 … 1, so the range check in sound() also covers the clamping.
        c.setZoom(draw.range(-0.2f, 1.2f));
        break;
    case 11:
        c.queueZoomTarget(draw.range(-0.5f, 0.5f));
        break;
    case 12: {
        const auto p = c.pose();
        const kit::Float3 ahead = kit::normalize(p.target - p.eye + draw.direction() * 0.4f);
        c.focus(p.eye + ahead * draw.range(0.2f, 2.5f), 0.5f, 0.32f);
        break;
    }
    case 13:
        c.visit(draw.direction() * draw.range(0.9f, 1.1f), draw.direction(), draw.range(0.8f, 1));
        break;
    case 14:
        switch (draw.below(4)) {
        case 0:
            c.beginReset();
            break;
        case 1:
            c.beginRetreat();
            break;
        case 2:
            c.endDirectManipulation();
            break;
        default:
            c.stopInput();
            break;
        }
        break;
    default: {
        // A pinch: a direct zoom step applied at once.
        if (c.queueZoomTarget(draw.range(-0.2f, 0.2f))) {
            c.advanceZoom(c.targetZoom);
            c.updateFocus(0);
        }
        break;
    }
    }
}

::testing::AssertionResult sound(const DazirCamera& c)
{
    // Finiteness comes first because a comparison with NaN is false: the tolerance and range
    // checks below would let a NaN through.
    for (const float v : fields(c)) {
        if (!std::isfinite(v)) {
            return ::testing::AssertionFailure() << "a non-finite field";
        }
    }
    if (std::fabs(kit::length(c.surfaceNormal) - 1) > 1e-4f ||
        std::fabs(kit::length(c.surfaceHeading) - 1) > 1e-4f ||
        std::fabs(kit::dot(c.surfaceNormal, c.surfaceHeading)) > 1e-3f) {
        return ::testing::AssertionFailure() << "the surface frame lost its shape";
    }
    if (c.zoom < 0 || c.zoom > 1 || c.targetZoom < 0 || c.targetZoom > 1) {
        return ::testing::AssertionFailure() << "zoom out of range: " << c.zoom << " → " << c.targetZoom;
    }
    const auto p = c.pose();
    if (!isFinite(p.eye) || !isFinite(p.target) || !isFinite(p.up)) {
        return ::testing::AssertionFailure() << "a non-finite pose";
    }
    for (const Bounds& box : c.clearance.obstacles()) {
        if (inside(box, p.eye)) {
            return ::testing::AssertionFailure()
                   << "eye (" << p.eye.x << ", " << p.eye.y << ", " << p.eye.z << ") inside a box";
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(DazirCameraProperty, EyeNeverEntersAnObstacleUnderRandomInput)
{
    for (std::uint64_t seed = 1; seed <= 60; ++seed) {
        Draws draw{seed * 0x5eed};
        DazirCamera c;
        c.clearance = makeWorld(draw);
        for (int i = 0; i < 400; ++i) {
            step(c, draw);
            // ASSERT rather than EXPECT, because later steps would build on the broken state and
            // bury the first cause.
            ASSERT_TRUE(sound(c)) << "seed " << seed << ", step " << i;
        }
    }
}

} // namespace
