#include "velmora/world/camera/DazirCamera.hpp"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// The vantage of a visit stands 0.22 rad from the point toward the sea.
constexpr float kVisitCos = 0.9758974f;
constexpr float kVisitSin = 0.21822962f;
constexpr float kVisitPullBack = 0.52f;
constexpr float kVisitFlightZoom = 0.54f;
constexpr float kArrival = 0.004f;
constexpr float kDriftLimit = 0.001f;
constexpr float kDriftZoom = 0.66f;

} // namespace

void DazirCamera::focus(kit::Float3 point, float setback, float detail)
{
    // Non-finite path angles would put NaN into the camera's ground point as soon as the zoom moves.
    if (!isFinite(point) || !std::isfinite(setback) || !std::isfinite(detail)) {
        return;
    }
    const float pointLength2 = lengthSquared(point);
    if (!std::isfinite(pointLength2) || pointLength2 <= 1e-4f) {
        return;
    }
    const Pose p = pose();
    const kit::Float3 v = point - p.eye;
    const float v2 = lengthSquared(v);
    if (!std::isfinite(v2) || v2 <= 1e-4f) {
        return;
    }
    if (dot(v, normalize(p.target - p.eye)) <= 1e-4f) {
        return; // not ahead of the view
    }

    hasInteracted = true;
    resetting = retreating = false;
    visiting.reset();
    focusPoint = point;
    focusStartZoom = zoom;
    focusStartNormal = surfaceNormal;
    focusPathProgress = 0;

    const kit::Float3 u = normalize(point);
    // The side of the point the camera comes from.
    kit::Float3 t = surfaceNormal - u * dot(surfaceNormal, u);
    if (lengthSquared(t) < 1e-5f) {
        t = -(surfaceHeading - u * dot(u, surfaceHeading));
        if (lengthSquared(t) < 1e-5f) {
            t = -north(u);
        }
    }
    const kit::Float3 a = normalize(t);
    focusApproachNormal = focusStartZoom < exploringZoom
                              ? normalize(u * std::cos(setback) + a * std::sin(setback))
                              : surfaceNormal; // an exploring camera does not travel; only its view turns
    focusDetailNormal = normalize(u * std::cos(detail) + a * std::sin(detail));
    focusInitialCorrection = focusCorrection;
    focusReleaseActive = false;
}

void DazirCamera::updateFocus(float seconds)
{
    if (!focusPoint) {
        if (focusReleaseActive) {
            focusCorrection =
                slerp(focusCorrection, signFixed(kit::Quatf{}, focusCorrection), 1 - std::exp(-9 * seconds));
            if (std::fabs(focusCorrection.w) > 0.999999f) {
                focusCorrection = kit::Quatf{};
                focusReleaseActive = false;
            }
        }
        return;
    }
    const kit::Float3 eye = eyePosition();
    const kit::Float3 v = *focusPoint - eye;
    const float v2 = lengthSquared(v);
    if (v2 <= 1e-5f) {
        return;
    }
    const kit::Float3 f = v / std::sqrt(v2);
    kit::Float3 right = cross(f, surfaceNormal);
    if (lengthSquared(right) <= 1e-6f) {
        return; // looking straight along the normal
    }
    right = normalize(right);
    const kit::Float3 up = normalize(cross(right, f));
    const kit::Quatf look = quaternionOfColumns(right, up, -f);
    const kit::Quatf correction = signFixed(look * inverse(baseFrame()), focusInitialCorrection);
    focusCorrection = slerp(focusInitialCorrection, correction, focusAmount(zoom));
}

void DazirCamera::releaseFocus()
{
    if (zoom >= exploringZoom) {
        // Make the corrected view direction the camera's own heading and pitch, so releasing does not move
        // it.
        const Pose p = pose();
        const kit::Float3 f = normalize(p.target - p.eye);
        const float s = dot(surfaceNormal, f);
        const kit::Float3 t = f - surfaceNormal * s;
        if (lengthSquared(t) > 1e-5f) {
            surfaceHeading = normalize(t);
            surfacePitch = targetSurfacePitch = std::asin(kit::clampf(s, -1, 1)) - pitchBase(zoom);
            focusCorrection = kit::Quatf{};
        }
    }
    focusPoint.reset();
    focusReleaseActive = true;
}

void DazirCamera::visit(kit::Float3 point, kit::Float3 seaward, float endZoom)
{
    // A non-finite seaward direction or point length would carry NaN into the vantage and the flight.
    const float pointLength2 = lengthSquared(point);
    const float seaward2 = lengthSquared(seaward);
    if (!isFinite(point) || !std::isfinite(pointLength2) || pointLength2 <= 0.5f ||
        !std::isfinite(seaward2) || seaward2 <= 1e-4f || !std::isfinite(endZoom)) {
        return;
    }
    stopInput();
    releaseFocus();
    const kit::Float3 u = normalize(point);
    kit::Float3 t = seaward - u * dot(seaward, u);
    if (lengthSquared(t) <= 1e-6f) {
        t = north(u);
    }
    const kit::Float3 sea = normalize(t);
    hasInteracted = true;
    resetting = retreating = false;
    visiting =
        Visit{point, normalize(u * kVisitCos + sea * kVisitSin), kit::clampf(endZoom, exploringZoom, 1)};
    targetZoom = std::min(targetZoom, kVisitPullBack);
    isBlocked = false;
}

void DazirCamera::advanceVisit(float seconds)
{
    if (!visiting) {
        return;
    }
    if (zoom > kVisitFlightZoom) {
        targetZoom = kVisitPullBack; // pull back first
        return;
    }
    const kit::Float3 vantage = visiting->vantage;
    const float angle = std::acos(kit::clampf(dot(surfaceNormal, vantage), -1, 1));
    if (angle > kArrival) {
        const kit::Float3 axis = cross(surfaceNormal, vantage);
        if (lengthSquared(axis) <= 1e-12f) {
            visiting.reset(); // exactly opposite: no way to choose
            return;
        }
        // The flight makes no path check: it runs at zoom 0.54 or less, high above the raised ground.
        const float step = std::min(
            std::max(angle * (1 - std::exp(-2.4f * seconds)), std::min(0.05f * seconds, angle)), angle);
        transport(rotation(normalize(axis), step));
        easeHeadingToward(north(surfaceNormal), std::min(3 * seconds, 1.0f));
        refreshAngles();
        return;
    }
    const Visit arrived = *visiting;
    visiting.reset();
    focus(arrived.point, 0.22f, 0.14f);
    if (focusPoint) {
        targetZoom = std::min(zoomCapBelow(), arrived.zoom);
    }
}

void DazirCamera::drift(float radians)
{
    // A turn of zero (reduced motion, the orbit switched off, a frame without time) leaves the camera where
    // it is: re-normalising the axes by an identity rotation nudges them by a rounding step, enough to make a
    // still frame look changed.
    if (!std::isfinite(radians) || radians == 0 || resetting || retreating || zoom >= kDriftZoom ||
        targetZoom >= kDriftZoom || input.isActive() || lengthSquared(pendingTravel) >= 1e-7f || focusPoint) {
        return;
    }
    transport(rotation(kit::Float3{0, 1, 0}, -kit::clampf(radians, -kDriftLimit, kDriftLimit)));
    refreshAngles();
}

} // namespace velmora
