/*
 * Follows user input from key codes, drags and scrolls to camera motion. Held keys become axes,
 * the axes fill a travel queue or move the zoom target, and each advance carries part of that into
 * the camera; drags turn or pan according to the zoom. Movement is also checked against a wall,
 * where the camera must stop and give up its queue. Most cases work out the expected step by hand
 * or compare two cameras that should end in the same state.
 */
#include "velmora/world/camera/DazirCamera.hpp"
#include "velmora/world/camera/DazirCameraInput.hpp"

#include "CameraSupport.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace {

using namespace camera_support;
using velmora::DazirCameraClearance;
using velmora::DazirCameraInput;
using Bounds = DazirCameraClearance::Bounds;
using Code = DazirCameraInput::KeyCode;

DazirCameraInput held(std::vector<Code> codes, bool shift = false)
{
    return DazirCameraInput::keys(codes, shift);
}

TEST(DazirCameraInputKeys, HeldCodesBecomeAxes)
{
    struct Row {
        const char* what;
        std::vector<Code> codes;
        bool shift;
        kit::Float2 arrows;
        kit::Float2 travel;
        kit::Float2 look;
        float zoom;
    };
    // Opposite keys cancel, two different keys for the same zoom direction add up to 2, and a
    // repeated code counts once. Shift moves the arrows from their own axis to look, while W keeps
    // its travel meaning.
    const std::vector<Row> rows{
        {"down and W", {125, 13}, false, {0, 1}, {0, -1}, {0, 0}, 0},
        {"down and W with shift", {125, 13}, true, {0, 0}, {0, -1}, {0, 1}, 0},
        {"left and right cancel", {123, 124}, false, {0, 0}, {0, 0}, {0, 0}, 0},
        {"right and up", {124, 126}, false, {1, -1}, {0, 0}, {0, 0}, 0},
        {"A and S", {0, 1}, false, {0, 0}, {-1, 1}, {0, 0}, 0},
        {"D", {2}, false, {0, 0}, {1, 0}, {0, 0}, 0},
        {"equals and keypad plus", {24, 69}, false, {0, 0}, {0, 0}, {0, 0}, 2},
        {"minus and keypad minus", {27, 78}, false, {0, 0}, {0, 0}, {0, 0}, -2},
        {"equals and minus", {24, 27}, false, {0, 0}, {0, 0}, {0, 0}, 0},
        {"F is not a camera key", {3}, false, {0, 0}, {0, 0}, {0, 0}, 0},
        {"repeated code counts once", {2, 2}, false, {0, 0}, {1, 0}, {0, 0}, 0},
    };
    for (const Row& row : rows) {
        const auto input = held(row.codes, row.shift);
        EXPECT_EQ(input.arrows, row.arrows) << row.what;
        EXPECT_EQ(input.travel, row.travel) << row.what;
        EXPECT_EQ(input.look, row.look) << row.what;
        EXPECT_EQ(input.zoom, row.zoom) << row.what;
        // Input is active when some axis is non-zero, not when some key is held: left and right
        // together leave the camera idle.
        EXPECT_EQ(input.isActive(), row.arrows != kit::Float2{} || row.travel != kit::Float2{} ||
                                        row.look != kit::Float2{} || row.zoom != 0)
            << row.what;
    }
    EXPECT_EQ(DazirCameraInput::keyCodes.size(), 12u);
    // Each listed code must also do something on its own, which catches a code that is in the list
    // but not mapped to an axis.
    for (const Code code : DazirCameraInput::keyCodes) {
        EXPECT_TRUE(DazirCameraInput::isCameraKey(code)) << code;
        EXPECT_TRUE(held({code}).isActive()) << code;
    }
    EXPECT_FALSE(DazirCameraInput::isCameraKey(3));
}

TEST(DazirCameraInputTravel, HeldKeyFillsABoundedQueueThatDrainsEachFrame)
{
    DazirCamera c;
    c.input = held({DazirCameraInput::keyD});
    const float dt = 1.0f / 60;
    // Each frame takes this share out of the queue: 1 - exp(-0.3) = 0.259 at 60 frames per second.
    // The first frame adds 0.72 / 60 = 0.012 and leaves 0.0089.
    const float fraction = 1 - std::exp(-18 * dt);
    c.advance(dt, false);
    EXPECT_NEAR(c.pendingTravel.x, 0.72f * dt * (1 - fraction), 1e-7f);
    EXPECT_EQ(c.pendingTravel.y, 0);
    EXPECT_TRUE(c.hasInteracted);
    const kit::Float3 start = c.surfaceNormal;
    for (int i = 0; i < 300; ++i) {
        const float before = c.pendingTravel.x;
        c.advance(dt, false);
        // New travel is added and capped before the share is taken out. With one key held the
        // queue settles near 0.034, well below the cap of 0.235.
        const float added = std::min(before + 0.72f * dt, 0.235f);
        EXPECT_NEAR(c.pendingTravel.x, added * (1 - fraction), 1e-6f) << i;
        EXPECT_LE(kit::length(c.pendingTravel), 0.235f);
        if (i == 20) {
            // D moves toward the surface right.
            const kit::Float3 right = kit::normalize(kit::cross(DazirCamera::homeHeading, DazirCamera::home));
            EXPECT_GT(kit::dot(c.surfaceNormal - start, right), 0.1f);
        }
    }

    // Reversing to A drops the queued x at once.
    c.apply(held({DazirCameraInput::keyA}), 180 * dt, 0.3f * dt);
    // Only the new step of -0.012 remains. Had the queued 0.034 been kept, the sum would still be
    // positive and the camera would go on to the right. No share is taken out here because apply
    // only fills the queue.
    EXPECT_NEAR(c.pendingTravel.x, -0.72f * dt, 1e-7f);

    // The end of a gesture stops the queue.
    c.endDirectManipulation();
    EXPECT_EQ(c.pendingTravel, (kit::Float2{}));
}

TEST(DazirCameraInputDrag, PansBelowTheTiltOrbitsWhenExploringAndBlendsBetween)
{
    const kit::Float2 d{40, -25};
    {
        DazirCamera c = cameraAt(0.3f);
        c.dragLook(d);
        EXPECT_GT(angleBetween(c.surfaceNormal, DazirCamera::home), 0.05f);
        EXPECT_EQ(c.surfacePitch, 0);
        EXPECT_EQ(c.targetSurfacePitch, 0);
    }
    {
        DazirCamera c = cameraAt(0.9f);
        c.dragLook(d);
        EXPECT_EQ(c.surfaceNormal, DazirCamera::home);
        // Orbiting turns 0.0018 rad per point: 40 points give a heading turn of 0.072 and -25
        // points a pitch of -0.045. The target pitch must move along with it, or the next frames
        // would ease the pitch back.
        EXPECT_NEAR(angleBetween(c.surfaceHeading, DazirCamera::homeHeading), 0.0018f * 40, 1e-5f);
        EXPECT_NEAR(c.surfacePitch, 0.0018f * -25, 1e-6f);
        EXPECT_EQ(c.targetSurfacePitch, c.surfacePitch);
    }
    {
        DazirCamera both = cameraAt(0.67f);
        DazirCamera parts = cameraAt(0.67f);
        both.dragLook(d);
        // At zoom 0.67 the blend is half and half, so one drag must equal panning by half the
        // delta and then orbiting by the other half. The last two checks make sure that both parts
        // really moved something.
        parts.dragWorld(d * 0.5f);
        parts.orbit(d * 0.5f);
        EXPECT_TRUE(near3(both.surfaceNormal, parts.surfaceNormal, 1e-5f));
        EXPECT_TRUE(near3(both.surfaceHeading, parts.surfaceHeading, 1e-5f));
        EXPECT_NEAR(both.surfacePitch, parts.surfacePitch, 1e-6f);
        EXPECT_GT(angleBetween(both.surfaceNormal, DazirCamera::home), 0.01f);
        EXPECT_NE(both.surfacePitch, 0);
    }
    {
        // Unusable deltas change nothing.
        DazirCamera c = cameraAt(0.3f);
        const float nan = std::numeric_limits<float>::quiet_NaN();
        // A single non-finite component is enough to reject the whole delta; its finite partner
        // must not be applied alone.
        for (const kit::Float2 bad : {kit::Float2{0, 0}, kit::Float2{nan, 1},
                                      kit::Float2{1, std::numeric_limits<float>::infinity()}}) {
            c.dragLook(bad);
            c.dragWorld(bad);
            c.orbit(bad);
            c.translate(bad);
            c.scroll(bad, false);
            c.scroll(bad, true);
        }
        EXPECT_EQ(fields(c), fields(cameraAt(0.3f)));
    }
}

TEST(DazirCameraInputDrag, HugeDragIsClampedTo240Points)
{
    DazirCamera big = cameraAt(0.2f);
    DazirCamera clamped = cameraAt(0.2f);
    // A single oversized event must end exactly where one at the limit does, so it cannot throw
    // the camera across the planet.
    big.dragWorld({1e6f, -1e6f});
    clamped.dragWorld({240, -240});
    EXPECT_EQ(fields(big), fields(clamped));
}

TEST(DazirCameraInputScroll, WheelZoomsAtOnceTrackpadPans)
{
    DazirCamera wheel = cameraAt(0.3f);
    DazirCamera queued = cameraAt(0.3f);
    wheel.scroll({0, 10}, false);
    // Ten wheel lines are worth 10 * 0.028 = 0.28 of zoom change. The second camera queues the
    // same change and then advances to it by hand, which is what the wheel must do in one call.
    ASSERT_TRUE(queued.queueZoomTarget(10 * 0.028f));
    queued.advanceZoom(queued.targetZoom);
    EXPECT_GT(wheel.zoom, 0.3f);
    EXPECT_EQ(wheel.zoom, wheel.targetZoom);
    EXPECT_EQ(wheel.zoom, queued.zoom);

    DazirCamera pad = cameraAt(0.3f);
    DazirCamera drag = cameraAt(0.3f);
    // The flag marks trackpad scrolling, which has to act as a drag of the same size and leave the
    // zoom alone.
    pad.scroll({0, 10}, true);
    drag.dragWorld({0, 10});
    EXPECT_EQ(fields(pad), fields(drag));
    EXPECT_EQ(pad.zoom, 0.3f);
}

TEST(DazirCameraInputBlocking, MoveTowardAWallStopsAtItAndTheNextMoveAwayClearsIt)
{
    // A wall south of the camera, reaching far above the eye and through the planet, too large for a roof:
    // the camera cannot pass. (Over a wall just above the eye the straight path may clear the top edge, and
    // the camera climbs onto it.)
    DazirCamera c = cameraAt(0.75f);
    const Bounds wall{{-1.5f, -0.3f, -50}, {1.5f, -0.02f, 50}};
    c.clearance = DazirCameraClearance({wall});
    ASSERT_TRUE(c.clearance.roofs().empty());
    const kit::Float3 start = c.surfaceNormal;

    // S: backward, against the heading, toward the wall.
    for (int i = 0; i < 20 && !c.isBlocked; ++i) {
        // Each push only queues travel, so frames have to follow before it shows. The loop repeats
        // the push until the wall is met, with a limit of 20 pushes.
        c.translate({0, 240});
        for (int f = 0; f < 10; ++f) {
            c.advance(1.0f / 60, false);
            // Checked after each frame, so a camera that dips into the wall and comes out again
            // also fails.
            EXPECT_FALSE(inside(wall, c.pose().eye));
        }
    }
    ASSERT_TRUE(c.isBlocked);
    // The queue is emptied on blocking; travel left in it would keep pressing the camera against
    // the wall in later frames.
    EXPECT_EQ(c.pendingTravel, (kit::Float2{}));
    EXPECT_LT(c.surfaceNormal.y, start.y);
    EXPECT_GE(c.pose().eye.y, -0.02f);
    const kit::Float3 stopped = c.surfaceNormal;
    c.translate({0, 240});
    c.advance(1.0f / 60, false);
    EXPECT_TRUE(c.isBlocked);
    EXPECT_LT(angleBetween(stopped, c.surfaceNormal), 1e-3f) << "still held at the wall";

    c.translate({0, -240});
    EXPECT_TRUE(c.isBlocked) << "a queued move clears the flag once it moves";
    // Queuing a move cannot show whether it will succeed, so the flag stays until this frame
    // actually carries the camera away.
    c.advance(1.0f / 60, false);
    EXPECT_FALSE(c.isBlocked);
    EXPECT_GT(c.surfaceNormal.y, stopped.y);
}

TEST(DazirCameraInputGesture, EndingAKeyZoomStopsTheTargetWhereTheZoomIs)
{
    DazirCamera c = cameraAt(0.2f);
    c.input = held({DazirCameraInput::equals});
    for (int i = 0; i < 5; ++i) {
        c.advance(1.0f / 60, false);
    }
    // The key pushes the target ahead while the zoom eases after it. Without this gap, stopping
    // would have nothing to correct.
    ASSERT_GT(c.targetZoom, c.zoom);
    ASSERT_TRUE(c.directZoomActive);
    // Pulls the target back to the current zoom. Otherwise the camera would glide on to the old
    // target after the key is released.
    c.stopInput();
    EXPECT_EQ(c.targetZoom, c.zoom);
    EXPECT_FALSE(c.directZoomActive);
    EXPECT_FALSE(c.input.isActive());
    EXPECT_FALSE(c.isMoving());
}

TEST(DazirCameraInputLook, ShiftArrowsTurnTheViewWhenExploring)
{
    DazirCamera c = cameraAt(0.9f);
    c.input = held({DazirCameraInput::rightArrow}, true);
    c.advance(1.0f / 60, false);
    // Shift-right turns the view to the right: the heading moves toward the surface right.
    const kit::Float3 right = kit::normalize(kit::cross(DazirCamera::homeHeading, DazirCamera::home));
    EXPECT_GT(kit::dot(c.surfaceHeading, right), 0);
    EXPECT_EQ(c.surfaceNormal, DazirCamera::home);
    EXPECT_LE(std::fabs(c.headingTurn), 0.25f);

    DazirCamera down = cameraAt(0.9f);
    down.input = held({DazirCameraInput::downArrow}, true);
    down.advance(1.0f / 60, false);
    // The shift-down key gives a look of +1 in y, yet the pitch target must fall, so the sign is
    // turned between the two. A drag does not do this: a negative y there lowers the pitch.
    EXPECT_LT(down.targetSurfacePitch, 0) << "shift-down lowers the view";
}

} // namespace
