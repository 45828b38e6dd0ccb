/*
 * Helpers for checking the camera: one turns its state into a flat list of floats, others compare
 * vectors and angles or test a point against a box, and one builds a camera at rest. A test can
 * flatten the camera before and after a step and compare the two lists. The helpers keep no state
 * of their own, and all are inline so that several test sources can include them.
 */
#pragma once

#include "velmora/world/camera/DazirCamera.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace camera_support {

using kit::Float2;
using kit::Float3;
using kit::Quatf;
using velmora::DazirCamera;

// Every field of the camera's state, flattened, so "changes nothing" can be checked in one comparison.
inline std::vector<float> fields(const DazirCamera& c)
{
    // Flags become 0 or 1, so they compare exactly like the numbers.
    std::vector<float> f{c.yaw,
                         c.pitch,
                         c.zoom,
                         c.targetZoom,
                         float(c.hasInteracted),
                         float(c.isExploring),
                         float(c.isBlocked),
                         float(c.focusPoint.has_value())};
    const auto add3 = [&](kit::Float3 v) { f.insert(f.end(), {v.x, v.y, v.z}); };
    const auto addq = [&](kit::Quatf q) { f.insert(f.end(), {q.x, q.y, q.z, q.w}); };
    // An absent focus point is written as the default vector; the flag added above tells it from a
    // real point with the same value.
    add3(c.focusPoint.value_or(kit::Float3{}));
    add3(c.surfaceNormal);
    add3(c.surfaceHeading);
    f.insert(f.end(),
             {c.surfacePitch, c.targetSurfacePitch, c.headingTurn, c.pendingTravel.x, c.pendingTravel.y,
              float(c.resetting), float(c.retreating), float(c.directZoomActive), c.focusStartZoom});
    add3(c.focusStartNormal);
    add3(c.focusApproachNormal);
    add3(c.focusDetailNormal);
    f.push_back(c.focusPathProgress);
    addq(c.focusCorrection);
    addq(c.focusInitialCorrection);
    f.push_back(float(c.focusReleaseActive));
    // The flag comes first, and the seven values follow only during a visit, so starting or ending
    // one also changes the list's length.
    f.push_back(float(c.visiting.has_value()));
    if (c.visiting) {
        add3(c.visiting->point);
        add3(c.visiting->vantage);
        f.push_back(c.visiting->zoom);
    }
    f.insert(f.end(), {c.input.arrows.x, c.input.arrows.y, c.input.travel.x, c.input.travel.y, c.input.look.x,
                       c.input.look.y, c.input.zoom});
    return f;
}

inline ::testing::AssertionResult near3(kit::Float3 actual, kit::Float3 expected, float tolerance)
{
    const kit::Float3 d = actual - expected;
    // Each axis is judged by itself and the tolerance is inclusive. A NaN component fails, since
    // it compares false.
    if (std::fabs(d.x) <= tolerance && std::fabs(d.y) <= tolerance && std::fabs(d.z) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not within " << tolerance
           << " of (" << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

inline float angleBetween(kit::Float3 a, kit::Float3 b)
{
    // Rounding can push the dot product of two unit vectors just past 1, where acos would give
    // NaN; the clamp prevents that. The result is in radians, from 0 to pi.
    return std::acos(kit::clampf(kit::dot(kit::normalize(a), kit::normalize(b)), -1, 1));
}

// A camera at a given zoom with nothing moving.
inline DazirCamera cameraAt(float zoom)
{
    DazirCamera c;
    // Both zooms are set, so no difference is left for the camera to travel.
    c.zoom = c.targetZoom = zoom;
    return c;
}

inline bool inside(const velmora::DazirCameraClearance::Bounds& b, kit::Float3 p)
{
    // The comparisons are strict: a point on a face counts as outside.
    return p.x > b.lower.x && p.x < b.upper.x && p.y > b.lower.y && p.y < b.upper.y && p.z > b.lower.z &&
           p.z < b.upper.z;
}

} // namespace camera_support
