/*
 * Pins the camera's numbers: the laws that turn zoom into distance, pitch and blend, the pose
 * built from them, and how zooming, resetting and turning change the state. A test usually takes a
 * camera at a given zoom, sets public fields or obstacles directly, makes one call and compares
 * the result with a value worked out by hand. Where nothing may change, or two calls must agree,
 * it compares the fields() of two cameras instead. Zoom requests are judged by targetZoom, and the
 * movement that advance() makes towards it by zoom.
 */
#include "velmora/world/camera/DazirCamera.hpp"

#include "CameraSupport.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace camera_support;
using velmora::DazirCameraClearance;
using Bounds = DazirCameraClearance::Bounds;

TEST(DazirCameraLaws, DistanceZoomPitchAndBlend)
{
    EXPECT_NEAR(DazirCamera::nominalDistance(0), 3.65f, 1e-6f);
    EXPECT_NEAR(DazirCamera::nominalDistance(1), 1.08f, 1e-6f);
    // Zooms outside 0 … 1 count as the nearer end, so −3 gives the distance of 0 and 7 that of 1.
    EXPECT_NEAR(DazirCamera::nominalDistance(-3), 3.65f, 1e-6f);
    EXPECT_NEAR(DazirCamera::nominalDistance(7), 1.08f, 1e-6f);
    for (const float z : {0.0f, 0.1f, 0.5f, 0.7f, 0.84f, 0.99f, 1.0f}) {
        EXPECT_NEAR(DazirCamera::zoomForDistance(DazirCamera::nominalDistance(z)), z, 2e-4f) << z;
    }
    // The inverse clamps as well: 0.5 is closer than the nearest distance, 1.08, and 10 is farther
    // than the farthest, 3.65.
    EXPECT_EQ(DazirCamera::zoomForDistance(0.5f), 1);
    EXPECT_EQ(DazirCamera::zoomForDistance(10), 0);
    // From distance 3.65 the horizon of a unit sphere lies acos(1/3.65) ≈ 1.293 rad below the
    // horizontal. The view is aimed 0.06 above it, at about −1.233 rad.
    EXPECT_NEAR(DazirCamera::pitchBase(0), 0.06f - std::acos(1 / 3.65f), 1e-6f);
    EXPECT_EQ(DazirCamera::detailBlend(0.5f), 0);
    // The blend runs from zoom 0.5 to 0.84, and 0.67 is halfway between them.
    EXPECT_NEAR(DazirCamera::detailBlend(0.67f), 0.5f, 1e-5f);
    EXPECT_EQ(DazirCamera::detailBlend(0.84f), 1);
    EXPECT_TRUE(near3(DazirCamera::north(DazirCamera::home), DazirCamera::homeHeading, 1e-6f));
    // At this pole no direction along the surface leads further towards +y, so a fixed heading is
    // expected instead.
    EXPECT_TRUE(near3(DazirCamera::north({0, 1, 0}), {0, 0, -1}, 1e-6f));
    EXPECT_NEAR(DazirCamera::globeRotationPerPoint(0), 0.004f, 1e-7f);
    EXPECT_NEAR(DazirCamera::globeRotationPerPoint(1), 0.00032f, 1e-7f);
}

TEST(DazirCameraPose, NewCameraLooksAtTheCentreFromTheOverview)
{
    const DazirCamera c;
    const auto p = c.pose();
    // This vector is 3.65 long, the nominal distance at zoom 0; the focus distance below is the
    // same length less the sphere's radius of 1.
    EXPECT_TRUE(near3(p.eye, {0, 0.218869f, 3.643434f}, 2e-6f));
    EXPECT_EQ(p.target, (kit::Float3{0, 0, 0}));
    EXPECT_TRUE(near3(p.up, {0, 0.998201f, -0.059964f}, 1e-6f));
    EXPECT_NEAR(p.focusDistance, 2.65f, 1e-6f);
    EXPECT_EQ(p.model, kit::Float4x4::identity());
    EXPECT_EQ(c.clearance.obstacleRadius(), 0);
    EXPECT_FALSE(c.isMoving());
}

TEST(DazirCameraPose, ViewModesFollowTheZoom)
{
    for (const float z : {0.0f, 0.3f, 0.5f}) {
        EXPECT_EQ(cameraAt(z).pose().target, (kit::Float3{})) << z;
    }
    for (const float z : {0.84f, 0.9f, 1.0f}) {
        // From 0.84 on the blend is 1, so the view direction depends on the pitch law and the
        // surface frame alone, and the centre no longer pulls at it.
        const DazirCamera c = cameraAt(z);
        const auto p = c.pose();
        const float a = DazirCamera::pitchBase(z);
        const kit::Float3 expected = c.surfaceHeading * std::cos(a) + c.surfaceNormal * std::sin(a);
        EXPECT_TRUE(near3(kit::normalize(p.target - p.eye), expected, 1e-5f)) << z;
        EXPECT_NEAR(p.focusDistance, DazirCamera::nominalDistance(z) - 1 + 0.25f, 1e-6f);
    }
    // Between, the view direction tilts away from straight down.
    const auto mid = cameraAt(0.67f).pose();
    const float tilt = angleBetween(mid.target - mid.eye, -mid.eye);
    EXPECT_GT(tilt, 0.1f);
    EXPECT_LT(tilt, 1.5f);
}

TEST(DazirCameraAdvance, RefusesUnusableTimesAndCapsLongFrames)
{
    // The camera needs motion waiting in it. At rest, a refused time and an accepted one would
    // leave the same fields and the test could not tell them apart.
    DazirCamera moving = cameraAt(0.3f);
    moving.setZoom(1);
    moving.headingTurn = 0.2f;
    for (const float t : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(), 0.0f, -0.5f}) {
        DazirCamera c = moving;
        c.advance(t, true);
        EXPECT_EQ(fields(c), fields(moving)) << t;
    }
    DazirCamera second = moving;
    DazirCamera capped = moving;
    // A full second must end in exactly the state that 0.08 s gives, so a stalled frame cannot
    // throw the camera far ahead.
    second.advance(1, false);
    capped.advance(0.08f, false);
    EXPECT_EQ(fields(second), fields(capped));
}

// Both steps last 0.08 s, the longest time that counts in full, so the limits allow 0.75 · 0.08 =
// 0.06 on the way in and 0.6 · 0.08 = 0.048 on the retreat.
TEST(DazirCameraAdvance, ZoomEasingIsRateLimited)
{
    DazirCamera c = cameraAt(0.3f);
    c.targetZoom = 1;
    c.advance(0.08f, false);
    EXPECT_NEAR(c.zoom, 0.36f, 1e-6f) << "0.75 per second, not the eased 0.47";

    DazirCamera out = cameraAt(0.5f);
    out.beginRetreat();
    out.advance(0.08f, false);
    EXPECT_NEAR(out.zoom, 0.5f - 0.048f, 1e-6f) << "0.6 per second while retreating";
}

TEST(DazirCameraZoom, SetZoomIsCappedStraightBelowButNeverLimitsZoomingOut)
{
    // A tower under the home direction whose exit along it needs exactly the nominal distance of zoom 0.7.
    const float needed = DazirCamera::nominalDistance(0.7f) - 0.025f;
    // The line along home leaves the box through its top face, where z reaches needed · home.z, so
    // at distance needed. The 0.025 is the gap kept above that point, which puts the cap at
    // nominalDistance(0.7).
    const Bounds tower{{-0.1f, -0.1f, 0.9f}, {0.1f, 0.2f, needed * DazirCamera::home.z}};
    DazirCamera c = cameraAt(0.4f);
    c.clearance = DazirCameraClearance({tower});
    c.setZoom(0.9f);
    EXPECT_NEAR(c.targetZoom, 0.7f, 1e-3f);
    EXPECT_TRUE(c.isBlocked);
    EXPECT_TRUE(c.hasInteracted);

    // This camera stands above the tower and asks to go farther out, so the request passes
    // unchanged and isBlocked stays false.
    DazirCamera out = cameraAt(0.6f);
    out.clearance = c.clearance;
    out.setZoom(0.2f);
    EXPECT_EQ(out.targetZoom, 0.2f);
    EXPECT_FALSE(out.isBlocked);

    // The cap never pulls a camera back that already stands closer.
    DazirCamera held = cameraAt(0.8f);
    held.clearance = c.clearance;
    held.setZoom(0.95f);
    EXPECT_EQ(held.targetZoom, 0.8f);
    EXPECT_TRUE(held.isBlocked);

    DazirCamera ignored = cameraAt(0.4f);
    ignored.setZoom(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(fields(ignored), fields(cameraAt(0.4f)));
}

TEST(DazirCameraZoom, QueuedStepsClampTheDeltaAndLeadTheZoomOnlyByABand)
{
    DazirCamera zero = cameraAt(0.3f);
    EXPECT_FALSE(zero.queueZoomTarget(0));
    EXPECT_FALSE(zero.queueZoomTarget(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FALSE(zero.queueZoomTarget(-std::numeric_limits<float>::infinity()));
    EXPECT_EQ(fields(zero), fields(cameraAt(0.3f)));

    DazirCamera big = cameraAt(0.3f);
    DazirCamera capped = cameraAt(0.3f);
    // A delta of 5 is cut to 0.3 before the gain applies, which is why both cameras end up alike.
    EXPECT_TRUE(big.queueZoomTarget(5));
    EXPECT_TRUE(capped.queueZoomTarget(0.3f));
    EXPECT_EQ(fields(big), fields(capped));
    EXPECT_TRUE(big.directZoomActive);
    // gain at target 0.3 = 0.24 + 0.56·0.7^0.7 ≈ 0.6504; 0.3·gain ≈ 0.195 exceeds the band 0.025 + 0.1·0.7.
    EXPECT_NEAR(big.targetZoom, 0.3f + 0.095f, 1e-6f);

    DazirCamera out = cameraAt(0.3f);
    // Small enough to stay inside the band, so the gain alone decides the result: the target moves
    // by about 0.007 instead of 0.01.
    EXPECT_TRUE(out.queueZoomTarget(-0.01f));
    const float gain = 0.24f + 0.56f * std::pow(0.7f, 0.7f);
    EXPECT_NEAR(out.targetZoom, 0.3f - 0.01f * gain, 1e-6f);
}

TEST(DazirCameraZoom, StepsSlowNearTheCapAndStopAtIt)
{
    const float needed = DazirCamera::nominalDistance(0.7f) - 0.025f;
    const Bounds tower{{-0.1f, -0.1f, 0.9f}, {0.1f, 0.2f, needed * DazirCamera::home.z}};
    DazirCamera c = cameraAt(0.69f);
    c.clearance = DazirCameraClearance({tower});
    // Precondition: the camera already stands low enough for the tower to matter. Otherwise the
    // step would be taken at full size and the slowing never tested.
    ASSERT_LT(DazirCamera::nominalDistance(0.69f), c.clearance.obstacleRadius() + 0.031f);
    ASSERT_TRUE(c.queueZoomTarget(0.1f));
    // Headroom ≈ 0.01 of 0.055: the step is scaled to about a fifth of itself.
    const float gain = 0.24f + 0.56f * std::pow(0.31f, 0.7f);
    const float headroom = DazirCamera::zoomForDistance(needed + 0.025f) - 0.69f;
    EXPECT_NEAR(c.targetZoom, 0.69f + gain * 0.1f * (headroom / 0.055f), 2e-4f);
    // Keeps pushing for 200 frames, about 3.3 s. The checks afterwards hold the zoom from both
    // sides: it must come close to the cap, yet may pass it by no more than rounding.
    for (int i = 0; i < 200; ++i) {
        c.queueZoomTarget(0.1f);
        c.advance(1.0f / 60, false);
    }
    EXPECT_NEAR(c.zoom, 0.7f, 2e-3f);
    EXPECT_LE(c.zoom, DazirCamera::zoomForDistance(needed + 0.025f) + 1e-5f);
    EXPECT_TRUE(c.isBlocked);
}

TEST(DazirCameraZoom, ZoomOutFromARaisedEyeStartsAtOnce)
{
    // A wide plateau under the camera that holds the eye of a full zoom well above its nominal distance.
    DazirCamera c = cameraAt(1);
    c.clearance = DazirCameraClearance({Bounds{{-0.15f, -0.1f, 0.9f}, {0.15f, 0.2f, 1.2f}}});
    const float before = kit::length(c.pose().eye);
    ASSERT_GT(before, DazirCamera::nominalDistance(1) + 0.05f);
    const float rebased = DazirCamera::zoomForDistance(before);
    // The plateau holds the eye higher than zoom 1 asks for, so going from 1 to 0.99 by nominal
    // distance alone would leave it where it is. The zoom is first set to the value that matches
    // the eye's real distance, and the step of −0.01 is then taken from there.
    c.advanceZoom(0.99f);
    EXPECT_GT(kit::length(c.pose().eye), before + 1e-3f);
    EXPECT_NEAR(c.zoom, rebased - 0.01f, 1e-5f);
    // The pitch offset keeps the view's pitch angle across the re-basing.
    EXPECT_NEAR(c.surfacePitch, DazirCamera::pitchBase(1) - DazirCamera::pitchBase(rebased), 1e-5f);
    // Both pitches take the same value, so no easing starts that would tilt the view afterwards.
    EXPECT_EQ(c.targetSurfacePitch, c.surfacePitch);
}

TEST(DazirCameraReset, HomesWhateverTheHeadingWas)
{
    for (const float turn : {0.0f, 1.0f, 3.0f, -2.5f}) {
        DazirCamera c = cameraAt(0.7f);
        // Moves the camera 1.2 rad away from home; the next statement turns its heading about the
        // new normal, so the reset has both a place and a direction to undo.
        c.transport(kit::rotation(kit::normalize(kit::Float3{1, 0.4f, 0}), 1.2f));
        c.surfaceHeading =
            kit::normalize(kit::rotate(kit::rotation(c.surfaceNormal, turn), c.surfaceHeading));
        c.surfacePitch = c.targetSurfacePitch = 0.2f;
        c.beginReset();
        EXPECT_TRUE(c.isMoving());
        int frames = 0;
        // The frame limit, about 33 s of camera time, turns a reset that never ends into a failed
        // check instead of a hanging test.
        while (c.resetting && frames < 2000) {
            c.advance(1.0f / 60, false);
            ++frames;
        }
        EXPECT_FALSE(c.resetting) << turn;
        // Compared exactly: the reset has to finish on the home values themselves, since easing
        // alone would stop a little short of them.
        EXPECT_EQ(c.surfaceNormal, DazirCamera::home);
        EXPECT_EQ(c.surfaceHeading, DazirCamera::homeHeading);
        EXPECT_EQ(c.surfacePitch, 0);
        EXPECT_EQ(c.targetSurfacePitch, 0);
        EXPECT_EQ(c.zoom, 0);
        EXPECT_FALSE(c.hasInteracted);
        EXPECT_FALSE(c.isMoving());
    }
}

TEST(DazirCameraReset, RetreatEndsAtTheOverviewWithoutTravel)
{
    DazirCamera c = cameraAt(0.6f);
    c.transport(kit::rotation({1, 0, 0}, 0.5f));
    const kit::Float3 normal = c.surfaceNormal;
    c.beginRetreat();
    // At 0.6 per second a zoom of 0.6 takes at least one second to undo; the 200 frames allow
    // about 3.3 s.
    for (int i = 0; i < 200 && c.retreating; ++i) {
        c.advance(1.0f / 60, false);
    }
    EXPECT_FALSE(c.retreating);
    EXPECT_EQ(c.zoom, 0);
    // Unlike a reset, a retreat keeps the place reached and still counts as interaction.
    EXPECT_TRUE(c.hasInteracted);
    EXPECT_TRUE(near3(c.surfaceNormal, normal, 1e-6f));
}

TEST(DazirCameraTransport, CarriesTheFrameAndTheCorrection)
{
    DazirCamera c;
    c.focusCorrection = kit::rotation({0, 1, 0}, 0.3f);
    const auto q = kit::rotation({1, 0, 0}, 0.4f);
    c.transport(q);
    EXPECT_TRUE(near3(c.surfaceNormal, kit::rotate(q, DazirCamera::home), 1e-6f));
    EXPECT_NEAR(kit::dot(c.surfaceNormal, c.surfaceHeading), 0, 1e-6f);
    // The vector part of a rotation points along its axis. Carrying the correction along with the
    // camera must turn that axis by q, just like the normal and the heading.
    const kit::Float3 axis = kit::normalize(c.focusCorrection.vector());
    EXPECT_TRUE(near3(axis, kit::rotate(q, {0, 1, 0}), 1e-5f));
}

} // namespace
