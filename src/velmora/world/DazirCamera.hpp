#pragma once

#include "velmora/world/DazirCameraClearance.hpp"
#include "velmora/world/DazirCameraInput.hpp"
#include "velmora/world/DazirMath.hpp"

#include <optional>

namespace velmora {

// The camera of the ocean planet view: a point above the unit sphere, moved across the globe by rotating its
// surface frame and kept clear of raised ground by its clearance. A plain value; one per view, driven on the
// main thread. Per frame the renderer calls `drift`, then `advance(seconds, false)`, then reads `pose`.
// Nothing here allocates; the clearance's lists are never copied by a query.
//
// Zoom runs from 0 (overview, farthest) to 1 (closest): below 0.5 the view looks straight down at the centre,
// from 0.5 to 0.84 it tilts toward the horizon, and from 0.84 it looks along the heading (exploring).
struct DazirCamera {
    struct Pose {
        float4x4 model = float4x4::identity();
        float3 eye;
        float3 target;
        float3 up;
        float focusDistance = 0;
    };

    struct Visit {
        float3 point;   // the visited point
        float3 vantage; // unit normal to stand above
        float zoom = 0; // zoom to end at
    };

    // Laws of the zoom.
    static float nominalDistance(float zoom);   // D: 3.65 at zoom 0, 1.08 at zoom 1
    static float zoomForDistance(float d);      // Z: the inverse of D
    static float pitchBase(float zoom);         // B: 0.06 rad above the geometric horizon seen from D(zoom)
    static float detailBlend(float zoom);       // W: 0 up to zoom 0.5, 1 from zoom 0.84
    static float3 north(float3 n);              // the tangent toward the pole (or −z at the poles)
    static float globeRotationPerPoint(float zoom); // g: radians on the globe per dragged point

    static constexpr float3 home{0, 0.059964f, 0.998201f};
    static constexpr float3 homeHeading{0, 0.998201f, -0.059964f};
    static constexpr float minimumPitch = -1.0995574f;
    static constexpr float maximumPitch = 1.0471975f;
    static constexpr float exploringZoom = 0.84f;

    // Fields, in the order the camera's state is described.
    float yaw = 0;      // atan2(−n.x, n.z) of `surfaceNormal`, refreshed after moves
    float pitch = 0.06f; // asin(n.y) of `surfaceNormal`, refreshed after moves
    float zoom = 0;
    float targetZoom = 0;
    bool hasInteracted = false;
    bool isExploring = false;
    bool isBlocked = false;
    std::optional<float3> focusPoint;
    float3 surfaceNormal = home;
    float3 surfaceHeading = homeHeading;
    float surfacePitch = 0;
    float targetSurfacePitch = 0;
    float headingTurn = 0;
    float2 pendingTravel;
    bool resetting = false;
    bool retreating = false;
    bool directZoomActive = false;
    float focusStartZoom = 0;
    float3 focusStartNormal{0, 0, 1};
    float3 focusApproachNormal{0, 0, 1};
    float3 focusDetailNormal{0, 0, 1};
    float focusPathProgress = 0;
    quatf focusCorrection;
    quatf focusInitialCorrection;
    bool focusReleaseActive = false;
    std::optional<Visit> visiting;
    DazirCameraInput input;
    DazirCameraClearance clearance;

    DazirCamera();

    // Read-only results.
    Pose pose() const;
    bool isMoving() const;
    quatf baseFrame() const;
    float focusAmount(float zoom) const;

    // Host commands: a homing reset, and a retreat to the overview (also an external zoom request of 0).
    void beginReset();
    void beginRetreat();

    // State and pose.
    void advance(float seconds, bool ambientMotion);
    void setZoom(float value);
    bool queueZoomTarget(float delta);
    void advanceZoom(float requested);
    void transport(quatf q);

    // Input.
    void apply(const DazirCameraInput& keys, float points, float zoomStep);
    void dragLook(float2 delta);
    void orbit(float2 delta);
    void dragWorld(float2 delta);
    void scroll(float2 delta, bool precise);
    void translate(float2 delta);
    void endDirectManipulation();
    void stopInput();

    // Focus, visits and drift.
    void focus(float3 point, float setback, float detail);
    void releaseFocus();
    void updateFocus(float seconds);
    void visit(float3 point, float3 seaward, float zoom);
    void advanceVisit(float seconds);
    void drift(float radians);

private:
    float3 eyePosition() const;
    float zoomCapBelow() const;
    void refreshAngles();
    void beginUserMove();
    void easeHeadingToward(float3 heading, float fraction);
    void queueLook(float2 delta);
    std::optional<float2> worldDragMovement(float2 delta) const;
    void enqueueTravel(float2 movement);
    void advanceTravel(float seconds);
    void consumeTravel(float2 step);
    void consumeRotation(quatf q);
};

} // namespace velmora
