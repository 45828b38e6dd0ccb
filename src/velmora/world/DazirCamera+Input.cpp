/*
 * Turns keys, drags and wheel steps into camera motion over the globe. Key travel is queued in
 * pendingTravel and eased out by advanceTravel, while drags rotate the camera at once; both end in
 * consumeRotation, which tests the path against the clearance. Looking and orbiting instead change
 * heading and pitch. Zoom 0.5 is the dividing line: below it looks and orbits become movements
 * across the globe. Accepted moves go through beginUserMove first, so a running reset, retreat or
 * visit does not compete with the user.
 */
#include "velmora/world/DazirCamera.hpp"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// In points, applied to each axis of a drag, so one huge event cannot fling the camera.
constexpr float kDragLimit = 240;
constexpr float kTurnPerPoint = 0.0018f;
constexpr float kLookLimit = 0.25f;
constexpr float kSubStep = 0.0015f;
constexpr float kWheelZoom = 0.028f;

float2 clampDrag(float2 d) { return {clampf(d.x, -kDragLimit, kDragLimit), clampf(d.y, -kDragLimit, kDragLimit)}; }

bool isUsableDelta(float2 d) { return isFinite(d) && d != float2{}; }

} // namespace

void DazirCamera::beginUserMove()
{
    hasInteracted = true;
    resetting = retreating = false;
    visiting.reset();
    releaseFocus();
}

void DazirCamera::apply(const DazirCameraInput& keys, float points, float zoomStep)
{
    if (keys.look != float2{}) {
        // The sign flips at the tilt because queueLook changes meaning there, from dragging the
        // world to turning the view.
        const float sense = zoom >= 0.5f ? -1.0f : 1.0f;
        queueLook(keys.look * points * sense);
    }
    if (keys.arrows != float2{}) {
        translate(keys.arrows * points);
    }
    if (keys.travel != float2{}) {
        translate(keys.travel * points);
    }
    if (keys.zoom != 0) {
        queueZoomTarget(keys.zoom * zoomStep);
    }
}

void DazirCamera::queueLook(float2 delta)
{
    if (!isUsableDelta(delta)) {
        return;
    }
    if (zoom < 0.5f) {
        // Below the tilt a look acts like a drag of the world.
        const auto movement = worldDragMovement(delta);
        if (!movement) {
            return;
        }
        beginUserMove();
        enqueueTravel(*movement);
        return;
    }
    beginUserMove();
    isBlocked = false;
    const float2 d = clampDrag(delta);
    // The turn accumulates over calls but stays within 0.25 rad: a full 240-point drag would add
    // 0.432 and is cut.
    headingTurn = clampf(headingTurn + kTurnPerPoint * d.x, -kLookLimit, kLookLimit);
    // Limits how far the target may run ahead of the current pitch, then keeps the target within
    // the absolute pitch range, which is relative to the base for this zoom.
    const float lead = clampf(targetSurfacePitch - surfacePitch + kTurnPerPoint * d.y, -kLookLimit, kLookLimit);
    const float base = pitchBase(zoom);
    targetSurfacePitch = clampf(surfacePitch + lead, minimumPitch - base, maximumPitch - base);
}

std::optional<float2> DazirCamera::worldDragMovement(float2 delta) const
{
    if (!isUsableDelta(delta)) {
        return std::nullopt;
    }
    const Pose p = pose();
    const float3 f = normalize(p.target - p.eye);
    const float3 right = normalize(cross(f, p.up));
    const float3 n = surfaceNormal;
    const float3 surfaceRight = normalize(cross(surfaceHeading, n));
    // Projects the screen axes onto the ground plane. Looking along the normal or the horizon can
    // leave almost nothing of one, and normalizing that would be unstable, so the surface frame
    // steps in.
    float3 r = right - n * dot(n, right);
    r = lengthSquared(r) > 1e-5f ? normalize(r) : surfaceRight;
    float3 u = p.up - n * dot(n, p.up);
    u = lengthSquared(u) > 1e-5f ? normalize(u) : surfaceHeading;
    const float2 d = clampDrag(delta);
    const float3 m = (r * -d.x + u * d.y) * globeRotationPerPoint(zoom);
    // Expressed in the axes consumeTravel expects: x to the right, y against the heading.
    return float2{dot(surfaceRight, m), -dot(surfaceHeading, m)};
}

void DazirCamera::translate(float2 delta)
{
    if (!isFinite(delta)) {
        return;
    }
    const float l = length(delta);
    // Finite components can still overflow to an infinite length, which must not reach the
    // division below.
    if (l == 0 || !std::isfinite(l)) {
        return;
    }
    beginUserMove();
    // Caps the length rather than each axis, so a diagonal keeps its direction.
    enqueueTravel(delta / l * std::min(l, kDragLimit) * globeRotationPerPoint(zoom));
}

void DazirCamera::enqueueTravel(float2 movement)
{
    // A reversal on an axis drops what was still queued on it.
    if (movement.x * pendingTravel.x < 0) {
        pendingTravel.x = 0;
    }
    if (movement.y * pendingTravel.y < 0) {
        pendingTravel.y = 0;
    }
    pendingTravel += movement;
    // The queue may hold 0.235 rad at zoom 0 but only 0.035 at zoom 1, which bounds how far the
    // camera glides on after the keys are released.
    const float limit = 0.035f + 0.2f * (1 - zoom);
    const float l = length(pendingTravel);
    if (l > limit) {
        pendingTravel = pendingTravel * (limit / l);
    }
}

void DazirCamera::advanceTravel(float seconds)
{
    if (length(pendingTravel) <= 1e-6f) {
        pendingTravel = {};
        return;
    }
    // Exponential easing makes the result independent of the frame rate: a frame of 1/60 s takes
    // about 26% of what is left.
    const float2 step = pendingTravel * (1 - std::exp(-18 * seconds));
    pendingTravel -= step;
    consumeTravel(step);
}

void DazirCamera::consumeTravel(float2 step)
{
    if (lengthSquared(step) <= 1e-12f) {
        return;
    }
    const float3 right = normalize(cross(surfaceHeading, surfaceNormal));
    const float3 m = right * step.x - surfaceHeading * step.y;
    const float ml = length(m);
    if (ml <= 1e-7f) {
        return;
    }
    // Rotating about normal × movement carries the normal toward the movement, by an angle equal
    // to its length.
    consumeRotation(rotation(normalize(cross(surfaceNormal, m)), ml));
}

void DazirCamera::consumeRotation(quatf q)
{
    const float3 v = q.vector();
    const float vl = length(v);
    const float angle = 2 * std::atan2(vl, q.w);
    if (!std::isfinite(angle) || angle <= 1e-7f || !(vl > 0)) {
        return;
    }
    // Splits the move so that thin obstacles are not jumped over: 0.004 rad becomes 3 steps of
    // about 0.00133.
    const float count = std::max(1.0f, std::ceil(angle / kSubStep));
    const int steps = static_cast<int>(count);
    const float a = angle / count;
    const float3 axis = v / vl;
    const quatf sub = rotation(axis, a);
    const float d0 = nominalDistance(zoom);
    isBlocked = false;
    const auto eyeAbove = [&](float3 n) { return n * clearance.navigationRadius(n, d0); };
    for (int i = 0; i < steps; ++i) {
        // Read again on each pass, since transport has moved the camera since the last one.
        const float3 eye = eyePosition();
        const float3 next = normalize(rotate(sub, surfaceNormal));
        if (clearance.pathIsClear(eye, eyeAbove(next))) {
            transport(sub);
            continue;
        }
        // Stop at the last clear position of this sub-step and drop the rest of the move.
        isBlocked = true;
        // Bisects between a clear angle (lo) and a blocked one (hi). Nine halvings narrow a 0.0015
        // rad step to about 0.000003, and lo is the one used, so the camera ends on the clear
        // side.
        float lo = 0;
        float hi = a;
        for (int j = 0; j < 9; ++j) {
            const float mid = (lo + hi) / 2;
            const float3 n = normalize(rotate(rotation(axis, mid), surfaceNormal));
            if (clearance.pathIsClear(eye, eyeAbove(n))) {
                lo = mid;
            } else {
                hi = mid;
            }
        }
        if (lo > 1e-7f) {
            transport(rotation(axis, lo));
        }
        // Otherwise the queued travel would push against the same obstacle in the following
        // frames.
        pendingTravel = {};
        break;
    }
    // yaw and pitch are derived from the surface normal and would be stale after the transports.
    refreshAngles();
}

void DazirCamera::dragWorld(float2 delta)
{
    if (!isUsableDelta(delta)) {
        return;
    }
    const float2 d = clampDrag(delta);
    beginUserMove();
    isBlocked = false;
    // Leftover key travel would keep sliding the globe under the pointer.
    pendingTravel = {};
    const Pose p = pose();
    const float3 f = normalize(p.target - p.eye);
    const float3 right = normalize(cross(f, p.up));
    // The minus sign moves the eye against a sideways drag, so the world follows the pointer.
    const float3 axis = -(p.up * d.x + right * d.y);
    const float l2 = lengthSquared(axis);
    if (l2 == 0) {
        return;
    }
    const float l = std::sqrt(l2);
    consumeRotation(rotation(axis / l, l * globeRotationPerPoint(zoom)));
}

void DazirCamera::orbit(float2 delta)
{
    if (!isUsableDelta(delta)) {
        return;
    }
    if (zoom < 0.5f) {
        dragWorld(delta);
        return;
    }
    beginUserMove();
    isBlocked = false;
    headingTurn = 0;
    const float2 d = clampDrag(delta);
    surfaceHeading = normalize(rotate(rotation(surfaceNormal, kTurnPerPoint * d.x), surfaceHeading));
    const float base = pitchBase(zoom);
    // Setting current and target pitch together leaves no easing to continue after the drag.
    surfacePitch = targetSurfacePitch =
        clampf(surfacePitch + kTurnPerPoint * d.y, minimumPitch - base, maximumPitch - base);
}

void DazirCamera::dragLook(float2 delta)
{
    if (!isUsableDelta(delta)) {
        return;
    }
    const float2 d = clampDrag(delta);
    const float w = detailBlend(zoom);
    pendingTravel = {};
    headingTurn = 0;
    // Below the tilt a drag pans, from the exploring zoom it orbits, and in between it does both, weighted.
    if (w < 1) {
        dragWorld(d * (1 - w));
    }
    if (w > 0) {
        orbit(d * w);
    }
}

void DazirCamera::scroll(float2 delta, bool precise)
{
    if (!isFinite(delta)) {
        return;
    }
    if (precise) {
        dragWorld(delta);
        return;
    }
    // A wheel step of 5 asks for 0.14 of zoom. If the request is refused, nothing else changes.
    if (queueZoomTarget(delta.y * kWheelZoom)) {
        // A wheel zooms at once; held keys ease over frames.
        advanceZoom(targetZoom);
        refreshAngles();
        updateFocus(0);
    }
}

void DazirCamera::endDirectManipulation()
{
    pendingTravel = {};
    targetSurfacePitch = surfacePitch;
    headingTurn = 0;
    // A reset keeps its own zoom target and focus release; only the direct input state is cleared.
    if (resetting) {
        directZoomActive = false;
        return;
    }
    if (directZoomActive && !retreating) {
        // Stops the zoom where the fingers left it. A retreat is exempt because it still has to
        // reach its target.
        targetZoom = zoom;
    }
    directZoomActive = false;
    if (!retreating) {
        focusReleaseActive = false;
    }
}

void DazirCamera::stopInput()
{
    // Held keys are cleared too, or they would start the motion again on the next frame.
    input = {};
    endDirectManipulation();
}

} // namespace velmora
