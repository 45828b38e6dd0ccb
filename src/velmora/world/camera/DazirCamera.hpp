#pragma once

#include "velmora/world/camera/DazirCameraClearance.hpp"
#include "velmora/world/camera/DazirCameraInput.hpp"
#include "kit/simd/Simd.hpp"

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
        kit::Float4x4 model = kit::Float4x4::identity();
        kit::Float3 eye;
        kit::Float3 target;
        kit::Float3 up;
        float focusDistance = 0;
    };

    struct Visit {
        kit::Float3 point;   // the visited point
        kit::Float3 vantage; // unit normal to stand above
        float zoom = 0;      // zoom to end at
    };

    // Laws of the zoom.
    static float nominalDistance(float zoom); // D: 3.65 at zoom 0, 1.08 at zoom 1
    static float zoomForDistance(float d);    // Z: the inverse of D
    static float pitchBase(float zoom);       // B: 0.06 rad above the geometric horizon seen from D(zoom)
    static float detailBlend(float zoom);     // W: 0 up to zoom 0.5, 1 from zoom 0.84
    static kit::Float3 north(kit::Float3 n);  // the tangent toward the pole (or −z at the poles)
    static float globeRotationPerPoint(float zoom); // g: radians on the globe per dragged point

    static constexpr kit::Float3 home{0, 0.059964f, 0.998201f};
    static constexpr kit::Float3 homeHeading{0, 0.998201f, -0.059964f};
    static constexpr float minimumPitch = -1.0995574f;
    static constexpr float maximumPitch = 1.0471975f;
    static constexpr float exploringZoom = 0.84f;

    // Fields, in the order the camera's state is described.
    float yaw = 0;       // atan2(−n.x, n.z) of `surfaceNormal`, refreshed after moves
    float pitch = 0.06f; // asin(n.y) of `surfaceNormal`, refreshed after moves
    float zoom = 0;
    float targetZoom = 0;
    bool hasInteracted = false;
    bool isExploring = false;
    bool isBlocked = false;
    std::optional<kit::Float3> focusPoint;
    kit::Float3 surfaceNormal = home;
    kit::Float3 surfaceHeading = homeHeading;
    float surfacePitch = 0;
    float targetSurfacePitch = 0;
    float headingTurn = 0;
    kit::Float2 pendingTravel;
    bool resetting = false;
    bool retreating = false;
    bool directZoomActive = false;
    float focusStartZoom = 0;
    kit::Float3 focusStartNormal{0, 0, 1};
    kit::Float3 focusApproachNormal{0, 0, 1};
    kit::Float3 focusDetailNormal{0, 0, 1};
    float focusPathProgress = 0;
    kit::Quatf focusCorrection;
    kit::Quatf focusInitialCorrection;
    bool focusReleaseActive = false;
    std::optional<Visit> visiting;
    DazirCameraInput input;
    DazirCameraClearance clearance;

    DazirCamera();

    // Read-only results.
    Pose pose() const;
    bool isMoving() const;
    kit::Quatf baseFrame() const;
    float focusAmount(float zoom) const;

    // Host commands: a homing reset, and a retreat to the overview (also an external zoom request of 0).
    void beginReset();
    void beginRetreat();

    // State and pose.
    void advance(float seconds, bool ambientMotion);
    void setZoom(float value);
    bool queueZoomTarget(float delta);
    void advanceZoom(float requested);
    void transport(kit::Quatf q);

    // Input.
    void apply(const DazirCameraInput& keys, float points, float zoomStep);
    void dragLook(kit::Float2 delta);
    void orbit(kit::Float2 delta);
    void dragWorld(kit::Float2 delta);
    void scroll(kit::Float2 delta, bool precise);
    void translate(kit::Float2 delta);
    void endDirectManipulation();
    void stopInput();

    // Focus, visits and drift.
    void focus(kit::Float3 point, float setback, float detail);
    void releaseFocus();
    void updateFocus(float seconds);
    void visit(kit::Float3 point, kit::Float3 seaward, float zoom);
    void advanceVisit(float seconds);
    void drift(float radians);

  private:
    kit::Float3 eyePosition() const;
    float zoomCapBelow() const;
    void refreshAngles();
    void beginUserMove();
    void easeHeadingToward(kit::Float3 heading, float fraction);
    void queueLook(kit::Float2 delta);
    std::optional<kit::Float2> worldDragMovement(kit::Float2 delta) const;
    void enqueueTravel(kit::Float2 movement);
    void advanceTravel(float seconds);
    void consumeTravel(kit::Float2 step);
    void consumeRotation(kit::Quatf q);
};

} // namespace velmora
