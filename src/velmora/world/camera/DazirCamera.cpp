/*
 * Holds the camera's state over a globe of radius 1 and moves it forward frame by frame. The state
 * is mainly a zoom, the unit normal under the eye, a heading tangent to it, a pitch and a focus
 * correction; eye, view frame and pose are derived from these on demand. Input and programmed
 * moves set targets, and advance eases the state toward them. Changes of position go through
 * transport, which keeps heading and correction consistent with the normal, and zoom changes go
 * through advanceZoom, which checks the path.
 */
#include "velmora/world/camera/DazirCamera.hpp"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

constexpr float kFrameCap = 0.08f;
constexpr float kEasingRate = 14;
constexpr float kZoomRate = 0.75f;
constexpr float kHomingZoomRate = 0.6f;
constexpr float kSnap = 1e-4f;

} // namespace

// Distance from the globe's centre: 3.65 at zoom 0, about 1.90 at zoom 0.5 and 1.08 at zoom 1. The
// clamp keeps the base of the power from going negative.
float DazirCamera::nominalDistance(float zoom)
{
    const float c = kit::clampf(zoom, 0, 1);
    return 1.08f + 2.57f * std::pow(1 - c, 1.65f);
}

float DazirCamera::zoomForDistance(float d)
{
    // Inverse of nominalDistance; the exponent is 1/1.65. Distances outside 1.08 to 3.65 give zoom
    // 1 or 0.
    return 1 - std::pow(kit::clampf((d - 1.08f) / 2.57f, 0, 1), 0.6060606f);
}

float DazirCamera::pitchBase(float zoom)
{
    // From distance d the horizon of the unit globe lies acos(1/d) below level, so this looks 0.06
    // rad above it. At zoom 1 that is 0.06 - 0.387, about -0.327 rad.
    return 0.06f - std::acos(1 / nominalDistance(zoom));
}

float DazirCamera::detailBlend(float zoom)
{
    // Stays 0 up to zoom 0.5, where the view is straight down, and reaches 1 at zoom 0.84, where
    // it is fully tilted.
    return kit::smoothstep((zoom - 0.5f) / 0.34f);
}

kit::Float3 DazirCamera::north(kit::Float3 n)
{
    // Near a pole the y axis is almost parallel to the normal and its tangent part vanishes, so
    // another axis is used there.
    const kit::Float3 r = std::fabs(n.y) < 0.9999f ? kit::Float3{0, 1, 0} : kit::Float3{0, 0, -1};
    return normalize(r - n * dot(n, r));
}

float DazirCamera::globeRotationPerPoint(float zoom)
{
    // Radians per point of drag: 0.004 at zoom 0, falling to 0.00032 at zoom 1, so the same drag
    // travels less close to the ground.
    return 0.00032f + 0.00368f * std::pow(1 - zoom, 1.55f);
}

DazirCamera::DazirCamera()
{
    clearance.updateObstacleRadius();
}

kit::Float3 DazirCamera::eyePosition() const
{
    return surfaceNormal * clearance.navigationRadius(surfaceNormal, nominalDistance(zoom));
}

// The largest zoom whose nominal distance clears the obstacles straight below.
float DazirCamera::zoomCapBelow() const
{
    return zoomForDistance(clearance.minimumDistance(kit::Float3{}, surfaceNormal));
}

// Yaw and pitch are only derived from the normal, so this has to follow any change of it.
void DazirCamera::refreshAngles()
{
    const kit::Float3 n = surfaceNormal;
    yaw = std::atan2(-n.x, n.z);
    pitch = std::asin(kit::clampf(n.y, -1, 1));
}

kit::Quatf DazirCamera::baseFrame() const
{
    const kit::Float3 right = normalize(cross(surfaceHeading, surfaceNormal));
    const kit::Quatf down = quaternionOfColumns(right, surfaceHeading, surfaceNormal);
    const float a = kit::clampf(pitchBase(zoom) + surfacePitch, minimumPitch, maximumPitch);
    const kit::Float3 f = surfaceHeading * std::cos(a) + surfaceNormal * std::sin(a);
    const kit::Float3 u = normalize(cross(right, f));
    const kit::Quatf out = quaternionOfColumns(right, u, -f);
    // Blends from looking straight down, with the heading as up, to the tilted view. Matching the
    // quaternion signs makes the blend take the short way round.
    return slerp(down, signFixed(out, down), detailBlend(zoom));
}

DazirCamera::Pose DazirCamera::pose() const
{
    Pose p;
    const float r = clearance.navigationRadius(surfaceNormal, nominalDistance(zoom));
    p.eye = surfaceNormal * r;
    const kit::Quatf rotationNow = focusCorrection * baseFrame();
    const float w = detailBlend(zoom);
    if (w == 0 && lengthSquared(focusCorrection.vector()) < 1e-12f) {
        // While looking straight down without a correction the target is the exact centre of the
        // globe; otherwise it is a point one unit ahead of the eye.
        p.target = kit::Float3{};
    } else {
        p.target = p.eye + rotate(rotationNow, kit::Float3{0, 0, -1});
    }
    p.up = rotate(rotationNow, kit::Float3{0, 1, 0});
    const float distance = focusPoint ? length(*focusPoint - p.eye) : (r - 1) + 0.25f * w;
    p.focusDistance = std::max(distance, 0.12f);
    return p;
}

// The thresholds ignore the tiny remainders that exponential easing leaves behind. Ambient drift
// does not count as moving.
bool DazirCamera::isMoving() const
{
    return input.isActive() || resetting || retreating || visiting.has_value() ||
           length(pendingTravel) > 1e-5f || std::fabs(zoom - targetZoom) > 1e-4f ||
           std::fabs(headingTurn) > 1e-4f || std::fabs(surfacePitch - targetSurfacePitch) > 1e-4f ||
           (focusReleaseActive && std::fabs(focusCorrection.w) < 0.99999f);
}

float DazirCamera::focusAmount(float z) const
{
    const float s = std::max(focusStartZoom, 0.5f);
    const float e = std::max((s + 1) / 2, 0.86f);
    // Runs from 0 to 1 over the zoom range of a focus. Starting at 0.3 the range is 0.5 to 0.86,
    // so zoom 0.68 gives one half. The lower bound on the divisor covers a focus started at zoom
    // 1, where the range is empty.
    return kit::smoothstep((z - s) / std::max(e - s, 0.001f));
}

void DazirCamera::beginReset()
{
    stopInput();
    // Has to follow stopInput, which can switch focusReleaseActive off; in the other order the
    // focus correction could stay instead of easing out.
    releaseFocus();
    visiting.reset();
    targetZoom = 0;
    resetting = true;
    retreating = false;
    hasInteracted = false;
}

// Zooms all the way out like a reset but does not turn home, and it keeps the ambient drift off.
void DazirCamera::beginRetreat()
{
    stopInput();
    releaseFocus();
    visiting.reset();
    targetZoom = 0;
    resetting = false;
    retreating = true;
    hasInteracted = true;
}

void DazirCamera::transport(kit::Quatf q)
{
    surfaceNormal = normalize(rotate(q, surfaceNormal));
    const kit::Float3 n = surfaceNormal;
    const kit::Float3 h = rotate(q, surfaceHeading);
    // Removes the part along the normal that rounding adds, since baseFrame needs the heading to
    // be tangent.
    surfaceHeading = normalize(h - n * dot(n, h));
    // The correction is applied in world space before the base frame, so it must be turned with
    // the camera. Conjugating it by q makes the whole view rotate by exactly q.
    const kit::Quatf carried = q * focusCorrection * inverse(q);
    const float l = length(carried);
    focusCorrection =
        l > 0 ? kit::Quatf{carried.x / l, carried.y / l, carried.z / l, carried.w / l} : kit::Quatf{};
}

// Turns the heading part of the way toward `heading`. When the two are opposite and the blend would cancel
// them out, the heading is kept for this step rather than normalising a zero vector.
void DazirCamera::easeHeadingToward(kit::Float3 heading, float fraction)
{
    const kit::Float3 blended = surfaceHeading + (heading - surfaceHeading) * fraction;
    if (lengthSquared(blended) > 1e-12f) {
        surfaceHeading = normalize(blended);
    }
}

void DazirCamera::advance(float seconds, bool ambientMotion)
{
    if (!std::isfinite(seconds)) {
        return;
    }
    // A long pause counts as at most 0.08 s, which keeps the camera from leaping. Negative time
    // becomes zero and changes nothing.
    const float dt = kit::clampf(seconds, 0, kFrameCap);
    if (dt == 0) {
        return;
    }
    apply(input, dt * 180, dt * 0.3f);
    advanceTravel(dt);
    if (ambientMotion && !hasInteracted && !resetting) {
        drift(dt * 0.008f);
    }
    const float k = 1 - std::exp(-kEasingRate * dt);

    const float turn = k * headingTurn;
    if (std::fabs(turn) > 1e-7f) {
        surfaceHeading = normalize(rotate(rotation(surfaceNormal, turn), surfaceHeading));
        headingTurn -= turn;
    }
    surfacePitch += k * (targetSurfacePitch - surfacePitch);

    const float rate = (resetting || retreating) ? kHomingZoomRate : kZoomRate;
    const float delta = kit::clampf(k * (targetZoom - zoom), -rate * dt, rate * dt);
    float z = zoom + delta;
    // Easing alone would only approach the target. The snap makes the two equal, which the end of
    // a retreat relies on when it tests for zoom 0.
    if (std::fabs(z - targetZoom) <= kSnap) {
        z = targetZoom;
    }
    advanceZoom(z);
    isExploring = zoom >= exploringZoom;

    // Turning home waits until the zoom is almost fully out. The turn eases more slowly than the
    // heading, and both snap to the home values once within 1e-4.
    if (resetting && zoom < 0.001f) {
        const kit::Quatf toHome = signFixed(shortestArc(surfaceNormal, home));
        transport(slerp(kit::Quatf{}, toHome, 0.4f * k));
        const kit::Float3 h = north(surfaceNormal);
        easeHeadingToward(h, k);
        surfacePitch = targetSurfacePitch = (1 - k) * surfacePitch;
        if (length(surfaceNormal - home) < kSnap && length(surfaceHeading - h) < kSnap) {
            surfaceNormal = home;
            surfaceHeading = homeHeading;
            surfacePitch = targetSurfacePitch = 0;
            resetting = false;
        }
    }
    if (retreating && zoom == 0) {
        retreating = false;
    }
    advanceVisit(dt);
    refreshAngles();
    // Comes last because the correction is computed from the final eye position, normal and zoom
    // of the frame.
    updateFocus(dt);
}

void DazirCamera::setZoom(float value)
{
    if (!std::isfinite(value)) {
        return;
    }
    hasInteracted = true;
    resetting = retreating = directZoomActive = false;
    visiting.reset();
    if (!focusPoint) {
        focusReleaseActive = true;
    }
    const float c = kit::clampf(value, 0, 1);
    if (zoom > c) {
        targetZoom = c; // zooming out is never limited
    } else {
        // A target held by the cap never pulls the camera back.
        targetZoom = std::max(zoom, std::min(zoomCapBelow(), c));
    }
    // Reports a block only when the cap holds the target more than 0.001 short of the request.
    isBlocked = targetZoom + 0.001f < c;
}

bool DazirCamera::queueZoomTarget(float delta)
{
    if (delta == 0 || !std::isfinite(delta)) {
        return false;
    }
    const float target = targetZoom;
    const float z = zoom;
    // Steps are coarse far out and fine close in: the gain is 0.8 at target 0 and 0.24 at target
    // 1.
    const float gain = 0.24f + 0.56f * std::pow(1 - target, 0.7f);
    const float cap = clearance.obstacleRadius() + 0.031f < nominalDistance(z) ? 1.0f : zoomCapBelow();
    const float headroom = cap - std::max(z, target);
    float step = 0;
    float scale = 1;
    if (delta > 0) {
        step = std::min(delta, 0.3f);
        if (headroom < 0) {
            scale = 0.08f;
        } else if (headroom / 0.055f < 1) {
            // With 0.0275 of headroom left the step is halved; it never shrinks below 8 percent.
            scale = std::max(headroom / 0.055f, 0.08f); // slow down within reach of the cap
        }
    } else {
        step = kit::clampf(delta, -0.3f, 0.3f);
    }
    setZoom(target + gain * step * scale);
    const float band = 0.025f + 0.1f * (1 - zoom);
    // Keeps the target within 0.125 of the zoom at zoom 0 and within 0.025 at zoom 1, so repeated
    // input cannot pile up a long zoom.
    targetZoom = kit::clampf(targetZoom, zoom - band, zoom + band);
    // Must follow setZoom, which clears the flag.
    directZoomActive = true;
    return true;
}

void DazirCamera::advanceZoom(float requested)
{
    float t = requested;
    if (t == zoom) {
        return;
    }
    // Taken before any re-basing, so the path check starts from where the eye really is.
    const kit::Float3 eye = eyePosition();
    const float eyeDistance = length(eye);
    if (t < zoom && nominalDistance(zoom) + 1e-5f < eyeDistance) {
        // The clearance holds the eye above its nominal distance: re-base the zoom on the real height so that
        // zooming out moves at once, keeping the pitch angle as it is.
        const float old = zoom;
        const float rebased = zoomForDistance(eyeDistance);
        const float shift = pitchBase(old) - pitchBase(rebased);
        surfacePitch += shift;
        targetSurfacePitch += shift;
        t = std::max(t - old + rebased, 0.0f);
        targetZoom = std::min(t, targetZoom);
        zoom = rebased;
    }

    const bool onPath = focusPoint.has_value() && focusStartZoom < exploringZoom;
    const float start = zoom;
    const auto candidateNormal = [&](float zf) {
        if (!onPath) {
            return surfaceNormal;
        }
        // Taking the larger progress keeps the first leg from running backwards when the user
        // zooms out again. The second leg runs from zoom 0.86 to 1 and is half done at 0.93.
        const float p = std::max(focusPathProgress, focusAmount(zf));
        const kit::Quatf firstLeg = signFixed(shortestArc(focusStartNormal, focusApproachNormal));
        const kit::Float3 approach = normalize(rotate(slerp(kit::Quatf{}, firstLeg, p), focusStartNormal));
        const float w = kit::smoothstep((zf - 0.86f) / 0.14f);
        const kit::Quatf secondLeg = signFixed(shortestArc(approach, focusDetailNormal));
        return normalize(rotate(slerp(kit::Quatf{}, secondLeg, w), approach));
    };
    const auto safe = [&](float zf, kit::Float3 n) {
        return clearance.pathIsClear(eye, n * clearance.navigationRadius(n, nominalDistance(zf)));
    };

    float zf = t;
    kit::Float3 n = candidateNormal(zf);
    if (!safe(zf, n)) {
        float lo = 0;
        float hi = 1;
        // Ten halvings find the last clear part of the step to 1/1024. The normal is recomputed
        // for each trial because on a focus path it changes with the zoom.
        for (int i = 0; i < 10; ++i) {
            const float mid = (lo + hi) / 2;
            const float zm = start + mid * (t - start);
            if (safe(zm, candidateNormal(zm))) {
                lo = mid;
            } else {
                hi = mid;
            }
        }
        zf = start + lo * (t - start);
        n = candidateNormal(zf);
        // Pulling the target back to the reached zoom stops later frames from pushing against the
        // same obstacle.
        targetZoom = zf;
        isBlocked = true;
    }
    if (lengthSquared(surfaceNormal - n) > 1e-10f) {
        transport(shortestArc(surfaceNormal, n));
    }
    zoom = zf;
    if (focusPoint) {
        focusPathProgress = std::max(focusPathProgress, focusAmount(zf));
    }
}

} // namespace velmora
