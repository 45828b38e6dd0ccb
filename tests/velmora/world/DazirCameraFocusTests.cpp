/*
 * Exercises the camera movements that are aimed at a point: focusing on it, releasing it, visiting
 * it from afar, and the slow idle drift that gives way to them. A focus is driven by zoom: as the
 * zoom rises, the ground point travels towards the target and a correction rotation turns the view
 * onto it. A visit pulls the zoom back, flies, and then hands over to a focus with a new target
 * zoom. Refused calls are checked by comparing the camera's fields before and after.
 */
#include "velmora/world/camera/DazirCamera.hpp"

#include "CameraSupport.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace camera_support;
using velmora::DazirCameraClearance;
using velmora::DazirCameraInput;
using Bounds = DazirCameraClearance::Bounds;

// A point on the sea `angle` rad from the camera's ground point toward its heading.
kit::Float3 pointAhead(const DazirCamera& c, float angle)
{
    // The heading is tangent to the surface, so cosine and sine weights turn the normal by exactly
    // the given angle. The factor 1.01 then lifts the point slightly off the unit sphere.
    return kit::normalize(c.surfaceNormal * std::cos(angle) + c.surfaceHeading * std::sin(angle)) * 1.01f;
}

// Sets the zoom without running frames, so a test can sample the focus at an exact zoom. The focus
// has to be updated after the zoom because its travel and correction are worked out from it.
void zoomTo(DazirCamera& c, float zoom)
{
    c.advanceZoom(zoom);
    c.updateFocus(0);
}

TEST(DazirCameraFocus, RefusedPointsChangeNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const DazirCamera start = cameraAt(0.9f);
    const auto eye = start.pose().eye;
    // Mirrors the view target through the eye, which gives a point exactly opposite to the line of
    // sight. The list below adds a point almost at the planet's centre and one only 0.005 from the
    // eye, where a direction would be poorly defined.
    const kit::Float3 behind = eye - (start.pose().target - eye);
    for (const kit::Float3 p :
         {kit::Float3{nan, 0, 1}, kit::Float3{0, 0, 0.005f}, eye + kit::Float3{0.005f, 0, 0}, behind,
          kit::Float3{0, std::numeric_limits<float>::infinity(), 0}}) {
        DazirCamera c = start;
        c.focus(p, 0.5f, 0.32f);
        EXPECT_EQ(fields(c), fields(start)) << p.x << " " << p.y << " " << p.z;
    }
    DazirCamera c = start;
    // The point is usable here, so the refusal can only come from the arc lengths: first a NaN
    // approach arc, then an infinite detail arc.
    c.focus(pointAhead(start, 0.1f), nan, 0.32f);
    c.focus(pointAhead(start, 0.1f), 0.5f, std::numeric_limits<float>::infinity());
    EXPECT_EQ(fields(c), fields(start));
}

TEST(DazirCameraFocus, ExploringFocusTurnsTheViewWithoutTravel)
{
    DazirCamera c = cameraAt(0.9f);
    const kit::Float3 right = kit::normalize(kit::cross(c.surfaceHeading, c.surfaceNormal));
    // The weights 0.8 and 0.6 satisfy 0.64 + 0.36 = 1, so the point is still 0.1 rad from the
    // ground point, but off to the right. The view then has to turn sideways as well as up or
    // down.
    const kit::Float3 p =
        kit::normalize(c.surfaceNormal * std::cos(0.1f) + c.surfaceHeading * std::sin(0.1f) * 0.8f +
                       right * std::sin(0.1f) * 0.6f) *
        1.0f;
    c.focus(p, 0.5f, 0.32f);
    ASSERT_TRUE(c.focusPoint.has_value());
    EXPECT_EQ(c.focusApproachNormal, DazirCamera::home);
    // The focus begins with no effect at the zoom where it was set and reaches its full effect at
    // zoom 1, so setting it does not make the view jump.
    EXPECT_EQ(c.focusAmount(0.9f), 0);
    const kit::Float3 startView = c.pose().target - c.pose().eye;
    for (const float z : {0.93f, 0.96f, 1.0f}) {
        zoomTo(c, z);
        EXPECT_TRUE(near3(c.surfaceNormal, DazirCamera::home, 1e-6f)) << z;
    }
    // At the focus's end the view looks straight at the point.
    EXPECT_EQ(c.focusAmount(1), 1);
    const auto pose = c.pose();
    EXPECT_LT(angleBetween(pose.target - pose.eye, p - pose.eye), 1e-3f);
    EXPECT_GT(angleBetween(pose.target - pose.eye, startView), 0.05f);
    EXPECT_NEAR(pose.focusDistance, kit::length(p - pose.eye), 1e-5f);
}

TEST(DazirCameraFocus, OverviewFocusTravelsBothLegsAndNeverBacktracks)
{
    DazirCamera c = cameraAt(0.3f);
    const kit::Float3 p = pointAhead(c, 0.7f);
    c.focus(p, 0.5f, 0.32f);
    ASSERT_TRUE(c.focusPoint.has_value());
    // The two arcs are the distances left to the point after each leg. From 0.7 rad away, the
    // first leg must cover at least 0.2 rad to leave 0.5, and both legs together at least 0.38 to
    // leave 0.32.
    EXPECT_NEAR(angleBetween(c.focusApproachNormal, p), 0.5f, 1e-4f);
    EXPECT_NEAR(angleBetween(c.focusDetailNormal, p), 0.32f, 1e-4f);
    EXPECT_TRUE(near3(c.surfaceNormal, DazirCamera::home, 0)) << "nothing moves at once";

    zoomTo(c, 0.7f);
    const kit::Float3 midway = c.surfaceNormal;
    const float progress = c.focusPathProgress;
    EXPECT_GT(progress, 0);
    EXPECT_LT(progress, 1);
    // Zooming back out keeps the ground point where the first leg brought it.
    zoomTo(c, 0.5f);
    EXPECT_TRUE(near3(c.surfaceNormal, midway, 1e-5f));
    // Progress keeps the furthest value reached. If it followed the zoom down, zooming out would
    // drag the camera back along its path.
    EXPECT_EQ(c.focusPathProgress, progress);

    // By zoom 0.86 the first leg is finished and the view already points at the target; the
    // remaining zoom up to 1 belongs to the second leg.
    zoomTo(c, 0.86f);
    EXPECT_EQ(c.focusPathProgress, 1);
    EXPECT_TRUE(near3(c.surfaceNormal, c.focusApproachNormal, 1e-5f));
    const auto pose = c.pose();
    EXPECT_LT(angleBetween(pose.target - pose.eye, p - pose.eye), 2e-3f) << "the correction is complete";

    zoomTo(c, 1.0f);
    EXPECT_TRUE(near3(c.surfaceNormal, c.focusDetailNormal, 1e-5f));
    EXPECT_NEAR(angleBetween(c.surfaceNormal, p), 0.32f, 1e-4f);
}

TEST(DazirCameraFocus, ReleaseWhenExploringKeepsTheView)
{
    DazirCamera c = cameraAt(0.9f);
    const kit::Float3 right = kit::normalize(kit::cross(c.surfaceHeading, c.surfaceNormal));
    const kit::Float3 p = kit::normalize(c.surfaceNormal + c.surfaceHeading * 0.15f + right * 0.05f);
    c.focus(p, 0.5f, 0.32f);
    zoomTo(c, 0.95f);
    const auto before = c.pose();
    // These two guards make sure there is a real turn to preserve. A |w| of 0.99999 is a rotation
    // of about 0.009 rad, and with less than that the comparison of views would prove little.
    ASSERT_GT(std::fabs(c.focusCorrection.w), 0);
    ASSERT_LT(std::fabs(c.focusCorrection.w), 0.99999f);
    c.releaseFocus();
    EXPECT_FALSE(c.focusPoint.has_value());
    EXPECT_TRUE(c.focusReleaseActive);
    // The correction is dropped at once, yet the view direction below must stay the same, so its
    // turn has to be carried over into the rest of the camera's state.
    EXPECT_EQ(c.focusCorrection, kit::Quatf{});
    const auto after = c.pose();
    EXPECT_TRUE(
        near3(kit::normalize(after.target - after.eye), kit::normalize(before.target - before.eye), 1e-4f));
}

TEST(DazirCameraFocus, ReleasedCorrectionEasesBackToIdentity)
{
    DazirCamera c = cameraAt(0.3f);
    c.focus(pointAhead(c, 0.6f), 0.5f, 0.32f);
    zoomTo(c, 0.6f);
    ASSERT_LT(std::fabs(c.focusCorrection.w), 0.99999f);
    c.releaseFocus();
    EXPECT_TRUE(c.isMoving());
    // Outside the exploring zoom the correction is not dropped at release but fades over the
    // following frames. The limit of 600 frames, 10 seconds, keeps a fade that never ends from
    // hanging the test.
    for (int i = 0; i < 600 && c.focusReleaseActive; ++i) {
        c.advance(1.0f / 60, false);
    }
    EXPECT_FALSE(c.focusReleaseActive);
    EXPECT_EQ(c.focusCorrection, kit::Quatf{});
}

TEST(DazirCameraVisit, PullsBackFliesAndZoomsInOnThePoint)
{
    DazirCamera c = cameraAt(0.8f);
    const kit::Float3 p = kit::normalize(kit::Float3{0.8f, 0.3f, 0.2f}) * 1.01f;
    const kit::Float3 seaward{0, 0, 1};
    // A held D key would keep feeding travel during the flight, so the visit has to clear it.
    c.input = DazirCameraInput::keys(std::array<DazirCameraInput::KeyCode, 1>{DazirCameraInput::keyD}, false);
    c.visit(p, seaward, 0.9f);
    ASSERT_TRUE(c.visiting.has_value());
    EXPECT_FALSE(c.input.isActive()) << "a visit stops held input";
    // The pull-back target 0.52 lies just below 0.54, the zoom down to which the ground point must
    // stay still. The requested 0.9 is kept in the visit until arrival.
    EXPECT_EQ(c.targetZoom, 0.52f);
    EXPECT_EQ(c.visiting->zoom, 0.9f);
    EXPECT_NEAR(angleBetween(c.visiting->vantage, p), 0.22f, 1e-4f);

    const kit::Float3 start = c.surfaceNormal;
    bool flew = false;
    int frames = 0;
    // Steps until the visit clears itself, with a limit of 50 simulated seconds. The flag for
    // having flown is set only in frames that end at or below zoom 0.54 with the visit still under
    // way.
    while (c.visiting && frames < 3000) {
        c.advance(1.0f / 60, false);
        if (c.zoom > 0.54f) {
            EXPECT_TRUE(near3(c.surfaceNormal, start, 1e-6f)) << "no flight above zoom 0.54";
        } else if (c.visiting) {
            flew = true;
        }
        ++frames;
    }
    ASSERT_FALSE(c.visiting.has_value());
    EXPECT_TRUE(flew);
    ASSERT_TRUE(c.focusPoint.has_value());
    EXPECT_EQ(*c.focusPoint, p);
    EXPECT_EQ(c.targetZoom, 0.9f);
    for (int i = 0; i < 600; ++i) {
        c.advance(1.0f / 60, false);
    }
    EXPECT_NEAR(c.zoom, 0.9f, 1e-4f);
    const auto pose = c.pose();
    EXPECT_LT(angleBetween(pose.target - pose.eye, p - pose.eye), 2e-3f);
}

TEST(DazirCameraVisit, ArrivalZoomIsCappedByTheClearance)
{
    const kit::Float3 p = kit::normalize(kit::Float3{0.2f, 0.1f, 1}) * 1.01f;
    DazirCamera c = cameraAt(0.3f);
    // A plateau under the whole region caps the zoom well below 0.9.
    c.clearance = DazirCameraClearance({Bounds{{-0.6f, -0.6f, 0.5f}, {0.6f, 0.6f, 1.3f}}});
    c.visit(p, {0, 1, 0}, 0.9f);
    for (int i = 0; i < 3000 && c.visiting; ++i) {
        c.advance(1.0f / 60, false);
    }
    ASSERT_TRUE(c.focusPoint.has_value());
    // The loop stops in the frame of arrival, so the surface normal is still the one the cap was
    // measured at. The limit is taken above that ground point, 0.22 rad from the visited point,
    // and not above the point itself.
    const float cap = DazirCamera::zoomForDistance(c.clearance.minimumDistance({}, c.surfaceNormal));
    EXPECT_LT(cap, 0.9f);
    EXPECT_EQ(c.targetZoom, cap);
}

TEST(DazirCameraVisit, RefusalsAndTheNorthFallback)
{
    const DazirCamera start = cameraAt(0.3f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row {
        const char* what;
        kit::Float3 point;
        kit::Float3 seaward;
        float zoom;
    };
    const kit::Float3 p{0, 0, 1.01f};
    // Each row spoils one argument and keeps the others usable. The first point has a length of
    // only 0.707, and the short seaward vector is finite but, at 0.001, too small to give a
    // direction.
    for (const Row& row :
         {Row{"point too close to the centre", {0, 0.5f, 0.5f}, {1, 0, 0}, 0.9f},
          Row{"no seaward direction", p, {0.001f, 0, 0}, 0.9f},
          Row{"non-finite point", {nan, 0, 1}, {1, 0, 0}, 0.9f},
          Row{"non-finite seaward", p, {nan, 0, 0}, 0.9f}, Row{"non-finite zoom", p, {1, 0, 0}, nan}}) {
        DazirCamera c = start;
        c.visit(row.point, row.seaward, row.zoom);
        EXPECT_EQ(fields(c), fields(start)) << row.what;
    }
    DazirCamera c = start;
    // This seaward vector is parallel to the point, so nothing of it remains along the surface and
    // north takes its place. The expected weights are cos(0.22) = 0.9759 and sin(0.22) = 0.2182.
    // The zoom of 2 is clamped to 1.
    c.visit(p, {0, 0, 3}, 2);
    ASSERT_TRUE(c.visiting.has_value());
    const kit::Float3 north = DazirCamera::north({0, 0, 1});
    EXPECT_TRUE(near3(c.visiting->vantage, kit::Float3{0, 0, 0.9758974f} + north * 0.21822962f, 1e-6f));
    EXPECT_EQ(c.visiting->zoom, 1);
}

TEST(DazirCameraDrift, TurnsAtMostAMilliradianAboutTheAxisOnlyWhenIdle)
{
    DazirCamera c;
    // The request of 1 rad is cut to 0.001, and the yaw must record the same amount that the
    // ground point turned.
    c.drift(1);
    const kit::Float3 expected = kit::rotate(kit::rotation({0, 1, 0}, -0.001f), DazirCamera::home);
    EXPECT_TRUE(near3(c.surfaceNormal, expected, 1e-6f));
    EXPECT_LT(c.surfaceNormal.x, 0) << "negative sense about +Y";
    EXPECT_NEAR(c.yaw, 0.001f, 1e-6f);

    DazirCamera keyed;
    keyed.input.travel = {1, 0};
    DazirCamera focused = cameraAt(0.3f);
    focused.focus(pointAhead(focused, 0.5f), 0.5f, 0.32f);
    DazirCamera close = cameraAt(0.66f);
    DazirCamera aiming = cameraAt(0.3f);
    aiming.targetZoom = 0.7f;
    DazirCamera resetting;
    resetting.beginReset();
    DazirCamera unusable;
    // Each camera has a single reason not to drift: held input, a focus, a zoom of 0.66, a target
    // zoom of 0.7 while still at 0.3, or a reset in progress. The requested turn is within the
    // limit, so the refusal cannot come from its size.
    for (DazirCamera* cam : {&keyed, &focused, &close, &aiming, &resetting}) {
        const auto before = fields(*cam);
        cam->drift(0.001f);
        EXPECT_EQ(fields(*cam), before);
    }
    unusable.drift(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(fields(unusable), fields(DazirCamera{}));

    // A zero turn (reduced motion, the orbit off) keeps every axis bit for bit, however often it comes: a
    // rounding step in the eye would count as a changed frame.
    DazirCamera still;
    still.drift(0.0004f);
    const auto turned = fields(still);
    for (int frame = 0; frame < 3; ++frame) {
        still.drift(0);
        EXPECT_EQ(fields(still), turned) << frame;
    }

    DazirCamera ambient;
    // Passing true lets the frame drift. A step of 0.05 s turns 0.0004 rad, or 0.008 rad per
    // second, and 0.998201 is the home point's distance from the Y axis, which scales that angle
    // to the distance moved.
    ambient.advance(0.05f, true);
    EXPECT_NEAR(kit::length(ambient.surfaceNormal - DazirCamera::home), 0.0004f * 0.998201f, 1e-6f);
}

} // namespace
