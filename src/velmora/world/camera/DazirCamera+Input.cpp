/*
 * Turns drags, wheel steps and held keys into camera motion. Held keys and looks fill queues and
 * targets that are worked off over later frames, while drags and orbits act at once. Travel over
 * the globe, queued or direct, ends in consumeRotation, which moves in small steps and stops at
 * obstacles. A usable gesture first calls beginUserMove, so that it takes over from a running
 * reset, retreat, visit or focus.
 */
#include "velmora/world/camera/DazirCamera.hpp"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

constexpr float kDragLimit = 240;
constexpr float kTurnPerPoint = 0.0018f;
constexpr float kLookLimit = 0.25f;
constexpr float kSubStep = 0.0015f;
constexpr float kWheelZoom = 0.028f;

kit::Float2 clampDrag(kit::Float2 d)
{
    return {kit::clampf(d.x, -kDragLimit, kDragLimit), kit::clampf(d.y, -kDragLimit, kDragLimit)};
}

bool isUsableDelta(kit::Float2 d)
{
    // A zero delta must not count as a gesture, or it would cancel a running visit or reset
    // without moving anything.
    return isFinite(d) && d != kit::Float2{};
}

} // namespace

void DazirCamera::beginUserMove()
{
    // Also stops the ambient drift, which advance runs only until the user has interacted;
    // beginReset allows it again.
    hasInteracted = true;
    resetting = retreating = false;
    visiting.reset();
    releaseFocus();
}

void DazirCamera::apply(const DazirCameraInput& keys, float points, float zoomStep)
{
    if (keys.look != kit::Float2{}) {
        // The sign changes at the same zoom at which queueLook switches from dragging the world to
        // turning the view.
        const float sense = zoom >= 0.5f ? -1.0f : 1.0f;
        queueLook(keys.look * points * sense);
    }
    if (keys.arrows != kit::Float2{}) {
        translate(keys.arrows * points);
    }
    if (keys.travel != kit::Float2{}) {
        translate(keys.travel * points);
    }
    if (keys.zoom != 0) {
        queueZoomTarget(keys.zoom * zoomStep);
    }
}

void DazirCamera::queueLook(kit::Float2 delta)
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
    const kit::Float2 d = clampDrag(delta);
    headingTurn = kit::clampf(headingTurn + kTurnPerPoint * d.x, -kLookLimit, kLookLimit);
    // The lead is how far the target may run ahead of the current pitch. A clamped drag of 240
    // points asks for 0.432 rad and is cut to 0.25, so the view does not go on turning long after
    // the input ends.
    const float lead =
        kit::clampf(targetSurfacePitch - surfacePitch + kTurnPerPoint * d.y, -kLookLimit, kLookLimit);
    const float base = pitchBase(zoom);
    // The stored pitch is relative to pitchBase, so the limits are shifted by the base to bound
    // the sum of the two.
    targetSurfacePitch = kit::clampf(surfacePitch + lead, minimumPitch - base, maximumPitch - base);
}

std::optional<kit::Float2> DazirCamera::worldDragMovement(kit::Float2 delta) const
{
    if (!isUsableDelta(delta)) {
        return std::nullopt;
    }
    const Pose p = pose();
    const kit::Float3 f = normalize(p.target - p.eye);
    const kit::Float3 right = normalize(cross(f, p.up));
    const kit::Float3 n = surfaceNormal;
    const kit::Float3 surfaceRight = normalize(cross(surfaceHeading, n));
    // The view axes are laid flat onto the ground plane. When one points almost along the normal
    // nothing usable is left of it, and the surface axis stands in to avoid normalising a
    // near-zero vector.
    kit::Float3 r = right - n * dot(n, right);
    r = lengthSquared(r) > 1e-5f ? normalize(r) : surfaceRight;
    kit::Float3 u = p.up - n * dot(n, p.up);
    u = lengthSquared(u) > 1e-5f ? normalize(u) : surfaceHeading;
    const kit::Float2 d = clampDrag(delta);
    const kit::Float3 m = (r * -d.x + u * d.y) * globeRotationPerPoint(zoom);
    // The y part is negated because consumeTravel subtracts the heading times y; the two must keep
    // the same convention.
    return kit::Float2{dot(surfaceRight, m), -dot(surfaceHeading, m)};
}

void DazirCamera::translate(kit::Float2 delta)
{
    if (!isFinite(delta)) {
        return;
    }
    const float l = length(delta);
    if (l == 0 || !std::isfinite(l)) {
        return;
    }
    beginUserMove();
    // Limits the length rather than each axis, so diagonal travel is no faster than straight
    // travel.
    enqueueTravel(delta / l * std::min(l, kDragLimit) * globeRotationPerPoint(zoom));
}

void DazirCamera::enqueueTravel(kit::Float2 movement)
{
    // A reversal on an axis drops what was still queued on it.
    if (movement.x * pendingTravel.x < 0) {
        pendingTravel.x = 0;
    }
    if (movement.y * pendingTravel.y < 0) {
        pendingTravel.y = 0;
    }
    pendingTravel += movement;
    // The queue may hold 0.235 rad at zoom 0 but only 0.035 rad at zoom 1. Scaling the whole
    // vector keeps its direction.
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
    // An exponential share makes the easing independent of the frame rate; a frame of 1/60 s takes
    // about 26 percent.
    const kit::Float2 step = pendingTravel * (1 - std::exp(-18 * seconds));
    // Subtract before moving: a blocked move clears the queue, and a later subtraction would leave
    // travel in the opposite direction.
    pendingTravel -= step;
    consumeTravel(step);
}

void DazirCamera::consumeTravel(kit::Float2 step)
{
    if (lengthSquared(step) <= 1e-12f) {
        return;
    }
    const kit::Float3 right = normalize(cross(surfaceHeading, surfaceNormal));
    const kit::Float3 m = right * step.x - surfaceHeading * step.y;
    const float ml = length(m);
    if (ml <= 1e-7f) {
        return;
    }
    // The axis is perpendicular to both normal and movement, so the normal tips toward the
    // movement by its length in radians.
    consumeRotation(rotation(normalize(cross(surfaceNormal, m)), ml));
}

void DazirCamera::consumeRotation(kit::Quatf q)
{
    const kit::Float3 v = q.vector();
    const float vl = length(v);
    const float angle = 2 * std::atan2(vl, q.w);
    if (!std::isfinite(angle) || angle <= 1e-7f || !(vl > 0)) {
        return;
    }
    // Small steps keep the path check from jumping over a narrow obstacle. An angle of 0.01 rad
    // gives 7 steps of about 0.00143 rad.
    const float count = std::max(1.0f, std::ceil(angle / kSubStep));
    const int steps = static_cast<int>(count);
    const float a = angle / count;
    const kit::Float3 axis = v / vl;
    const kit::Quatf sub = rotation(axis, a);
    const float d0 = nominalDistance(zoom);
    isBlocked = false;
    const auto eyeAbove = [&](kit::Float3 n) { return n * clearance.navigationRadius(n, d0); };
    for (int i = 0; i < steps; ++i) {
        const kit::Float3 eye = eyePosition();
        const kit::Float3 next = normalize(rotate(sub, surfaceNormal));
        if (clearance.pathIsClear(eye, eyeAbove(next))) {
            transport(sub);
            continue;
        }
        // Stop at the last clear position of this sub-step and drop the rest of the move.
        isBlocked = true;
        float lo = 0;
        float hi = a;
        // Nine halvings narrow the stop to 1/512 of a sub-step. `lo` only takes angles whose path
        // was clear, so the camera never ends at a rejected one.
        for (int j = 0; j < 9; ++j) {
            const float mid = (lo + hi) / 2;
            const kit::Float3 n = normalize(rotate(rotation(axis, mid), surfaceNormal));
            if (clearance.pathIsClear(eye, eyeAbove(n))) {
                lo = mid;
            } else {
                hi = mid;
            }
        }
        if (lo > 1e-7f) {
            transport(rotation(axis, lo));
        }
        pendingTravel = {};
        break;
    }
    refreshAngles();
}

void DazirCamera::dragWorld(kit::Float2 delta)
{
    if (!isUsableDelta(delta)) {
        return;
    }
    const kit::Float2 d = clampDrag(delta);
    beginUserMove();
    isBlocked = false;
    pendingTravel = {};
    // The pose is read after beginUserMove, because releasing a focus can change the heading and
    // the correction it is built from.
    const Pose p = pose();
    const kit::Float3 f = normalize(p.target - p.eye);
    const kit::Float3 right = normalize(cross(f, p.up));
    const kit::Float3 axis = -(p.up * d.x + right * d.y);
    const float l2 = lengthSquared(axis);
    if (l2 == 0) {
        return;
    }
    const float l = std::sqrt(l2);
    consumeRotation(rotation(axis / l, l * globeRotationPerPoint(zoom)));
}

void DazirCamera::orbit(kit::Float2 delta)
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
    const kit::Float2 d = clampDrag(delta);
    surfaceHeading = normalize(rotate(rotation(surfaceNormal, kTurnPerPoint * d.x), surfaceHeading));
    const float base = pitchBase(zoom);
    // Setting the target along with the pitch leaves nothing to ease, so the view stays where the
    // drag put it.
    surfacePitch = targetSurfacePitch =
        kit::clampf(surfacePitch + kTurnPerPoint * d.y, minimumPitch - base, maximumPitch - base);
}

void DazirCamera::dragLook(kit::Float2 delta)
{
    if (!isUsableDelta(delta)) {
        return;
    }
    const kit::Float2 d = clampDrag(delta);
    // At zoom 0.67 the weight is 0.5, so a drag of 20 points pans by 10 and orbits by 10.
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

void DazirCamera::scroll(kit::Float2 delta, bool precise)
{
    if (!isFinite(delta)) {
        return;
    }
    if (precise) {
        dragWorld(delta);
        return;
    }
    if (queueZoomTarget(delta.y * kWheelZoom)) {
        // A wheel zooms at once; held keys ease over frames.
        advanceZoom(targetZoom);
        refreshAngles();
        // The focus correction depends on zoom and must follow it at once. Zero seconds leaves a
        // correction that is being released unchanged.
        updateFocus(0);
    }
}

void DazirCamera::endDirectManipulation()
{
    pendingTravel = {};
    targetSurfacePitch = surfacePitch;
    headingTurn = 0;
    if (resetting) {
        directZoomActive = false;
        return;
    }
    if (directZoomActive && !retreating) {
        // Cancels what is left of a wheel or key zoom. A target from setZoom survives, since
        // setZoom clears directZoomActive.
        targetZoom = zoom;
    }
    directZoomActive = false;
    if (!retreating) {
        focusReleaseActive = false;
    }
}

void DazirCamera::stopInput()
{
    input = {};
    endDirectManipulation();
}

} // namespace velmora
