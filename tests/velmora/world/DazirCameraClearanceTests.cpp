/*
 * Checks the geometry that keeps a camera eye out of obstacle boxes around a planet centred on the
 * origin. A clearance object takes boxes through its constructor or through append, sums them up
 * as roofs and an obstacle radius, and then answers two kinds of question: how far out the eye
 * must be along a direction, and whether a straight path is free. The cases run from no boxes at
 * all to boxes with non-finite corners, and the ray intersection of a single box is also tested
 * directly.
 */
#include "velmora/world/camera/DazirCameraClearance.hpp"

#include "CameraSupport.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using kit::Float3;
using velmora::DazirCameraClearance;
using Bounds = DazirCameraClearance::Bounds;
using camera_support::near3;

// The centre is at radius 1 and the half-diagonal is sqrt(0.03) = 0.1732, so the roof angle is
// asin(0.1732) = 0.1741. The farthest corner, (1.1, 0.1, 0.1), lies at sqrt(1.23) = 1.1090, and
// the roof sits 0.03 above it.
const Bounds kIsland{{0.9f, -0.1f, -0.1f}, {1.1f, 0.1f, 0.1f}};

TEST(DazirCameraClearance, EmptyAnswersNominalDistancesShellAndFreePaths)
{
    DazirCameraClearance c;
    c.updateObstacleRadius();
    EXPECT_EQ(c.obstacleRadius(), 0);
    EXPECT_TRUE(c.roofs().empty());
    const kit::Float3 n = kit::normalize(kit::Float3{0.3f, -0.5f, 0.8f});
    struct Row {
        float nominal;
        float expected;
    };
    // With no boxes, 0.032 is still answered as given while 0.031 is replaced by the shell
    // distance 1.08, so the cut-off lies between the two. A nominal distance of 0 gets the same
    // replacement.
    for (const Row row :
         {Row{3.65f, 3.65f}, Row{1.08f, 1.08f}, Row{0.032f, 0.032f}, Row{0.031f, 1.08f}, Row{0, 1.08f}}) {
        EXPECT_NEAR(c.navigationRadius(n, row.nominal), row.expected, 1e-6f) << "nominal " << row.nominal;
    }
    EXPECT_NEAR(c.minimumDistance({}, n), 1.08f, 1e-6f);
    EXPECT_TRUE(c.pathIsClear({0, 0, 0.5f}, {0, 0, 3}));
    EXPECT_TRUE(c.pathIsClear({1, 1, 1}, {1, 1, 1}));
}

TEST(DazirCameraClearance, BoxAboveTheSurfaceGetsARoofAndHoldsTheEyeAboveIt)
{
    const DazirCameraClearance c({kIsland});
    ASSERT_EQ(c.roofs().size(), 1u);
    const auto& roof = c.roofs()[0];
    EXPECT_TRUE(near3(roof.normal, {1, 0, 0}, 1e-6f));
    EXPECT_NEAR(roof.angle, std::asin(0.17320508f), 1e-5f);
    EXPECT_NEAR(roof.angle, 0.1741f, 1e-4f);
    EXPECT_NEAR(roof.radius, 1.1390f, 1e-4f);
    EXPECT_NEAR(roof.outerCosine, std::cos(roof.angle + 0.22f), 1e-6f);
    EXPECT_NEAR(c.obstacleRadius(), 1.1090f, 1e-4f);

    // Straight above: the larger of the roof (1.1390) and the box's exit plus margin (1.125).
    EXPECT_NEAR(c.navigationRadius({1, 0, 0}, 1.08f), 1.1390f, 1e-4f);
    EXPECT_NEAR(c.minimumDistance({}, {1, 0, 0}), 1.125f, 1e-6f);

    // Across the feather ring the height eases from the roof to the shell: halfway, halfway.
    const float half = roof.angle + 0.11f;
    // 0.11 is half of the 0.22 rad ring, so the expected height is 1.055 + 0.084 * 0.5 = 1.097.
    // This direction misses the box itself, so the roof alone lifts the answer above the nominal
    // 1.08.
    const kit::Float3 mid{std::cos(half), std::sin(half), 0};
    EXPECT_NEAR(c.navigationRadius(mid, 1.08f), 1.055f + (roof.radius - 1.055f) * 0.5f, 1e-4f);
    const float beyond = roof.angle + 0.25f;
    EXPECT_NEAR(c.navigationRadius({std::cos(beyond), std::sin(beyond), 0}, 1.08f), 1.08f, 1e-6f);
    // A nominal distance beyond the obstacles is answered as it is.
    EXPECT_EQ(c.navigationRadius({1, 0, 0}, 1.2f), 1.2f);
}

TEST(DazirCameraClearance, PathsAgainstABox)
{
    const DazirCameraClearance c({kIsland});
    EXPECT_TRUE(c.pathIsClear({1.2f, 0, -0.5f}, {1.2f, 0, 0.5f})) << "passes beyond the top";
    EXPECT_TRUE(c.pathIsClear({1.15f, 0.3f, -0.5f}, {1.15f, 0.3f, 0.5f}));
    // Here the path runs below the top face at x = 1.1 and is inside the box for z from -0.1 to
    // 0.1. The next path lies on the same line but ends at z = -0.2, so only the segment may
    // count, not its extension.
    EXPECT_FALSE(c.pathIsClear({1.05f, 0, -0.5f}, {1.05f, 0, 0.5f}));
    EXPECT_TRUE(c.pathIsClear({1.05f, 0, -0.5f}, {1.05f, 0, -0.2f})) << "stops short of the box";
    EXPECT_FALSE(c.pathIsClear({1.0f, 0, 0}, {2, 0, 0})) << "starts inside";
    EXPECT_FALSE(c.pathIsClear({1.0f, 0, 0}, {1.0f, 0, 0})) << "zero length, inside";
    EXPECT_TRUE(c.pathIsClear({3, 0, 0}, {3, 0, 0}));
    // The nearest point is the middle, (0, 1.5, 1.5), at 2.12 from the centre against an obstacle
    // radius of 1.109.
    EXPECT_TRUE(c.pathIsClear({0, 3, 0}, {0, 0, 3})) << "nearest point far beyond every box";
}

TEST(DazirCameraClearance, BoxAroundTheCentreHasNoRoofButCounts)
{
    // The origin is inside this box. Along +X the ray leaves it at 1.2, and the 0.025 margin makes
    // 1.225. The path below is inside from z = 0 to 0.5, where x falls from 1.2 to 1.15.
    const DazirCameraClearance c({Bounds{{-0.5f, -0.5f, -0.5f}, {1.2f, 0.5f, 0.5f}}});
    EXPECT_TRUE(c.roofs().empty());
    EXPECT_NEAR(c.obstacleRadius(), kit::length(kit::Float3{1.2f, 0.5f, 0.5f}), 1e-6f);
    EXPECT_NEAR(c.minimumDistance({}, {1, 0, 0}), 1.225f, 1e-6f);
    EXPECT_FALSE(c.pathIsClear({1.3f, 0, -1}, {1.1f, 0, 1}));
}

TEST(DazirCameraClearance, RayIntervalsIncludingParallelRays)
{
    const Bounds box{{1, -1, -1}, {2, 1, 1}};
    struct Row {
        const char* what;
        kit::Float3 origin;
        kit::Float3 direction;
        bool hits;
        float entry;
        float exit;
    };
    // Entry and exit are multiples of the direction vector, not lengths, so doubling the direction
    // turns 1 to 2 into 0.5 to 1. Entry is negative when the ray starts inside. In the slanted
    // miss y leaves its slab at 1 / 1.5 = 0.667, before x enters at 1; with slope 0.75 it leaves
    // at 1.333, which cuts the exit short of 2.
    const Row rows[] = {
        {"straight through", {0, 0, 0}, {1, 0, 0}, true, 1, 2},
        {"direction not unit", {0, 0, 0}, {2, 0, 0}, true, 0.5f, 1},
        {"from inside", {1.5f, 0, 0}, {1, 0, 0}, true, -0.5f, 0.5f},
        {"wholly behind", {3, 0, 0}, {1, 0, 0}, false, 0, 0},
        {"parallel outside the y slab", {0, 1.5f, 0}, {1, 0, 0}, false, 0, 0},
        {"parallel inside the slabs", {0, 0.5f, 0.5f}, {1, 0, 0}, true, 1, 2},
        {"tiny component counts as parallel", {0, 1.5f, 0}, {1, 5e-7f, 0}, false, 0, 0},
        {"slanted miss", {0, 0, 0}, {1, 1.5f, 0}, false, 0, 0},
        {"slanted hit limited by y", {0, 0, 0}, {1, 0.75f, 0}, true, 1, 1.3333334f},
    };
    for (const Row& row : rows) {
        const auto span = box.interval(row.origin, row.direction);
        ASSERT_EQ(span.has_value(), row.hits) << row.what;
        if (span) {
            EXPECT_NEAR(span->entry, row.entry, 1e-6f) << row.what;
            EXPECT_NEAR(span->exit, row.exit, 1e-6f) << row.what;
        }
    }
}

TEST(DazirCameraClearance, NonFiniteBoxIsUnboundedInRadiusButBoundsNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const Bounds bad :
         {Bounds{{nan, nan, nan}, {nan, nan, nan}}, Bounds{{0.9f, -0.1f, -0.1f}, {inf, 0.1f, 0.1f}}}) {
        // The unusable box comes first, so the island's roof also shows that later boxes are still
        // taken in. With an infinite radius no finite nominal distance lies beyond the obstacles,
        // so that early answer is not available.
        const DazirCameraClearance c({bad, kIsland});
        EXPECT_EQ(c.obstacleRadius(), inf);
        EXPECT_EQ(c.roofs().size(), 1u) << "only the island has a roof";
        // The slow path still answers finite heights and free paths away from the island.
        EXPECT_NEAR(c.navigationRadius({1, 0, 0}, 1.08f), 1.1390f, 1e-4f);
        EXPECT_NEAR(c.navigationRadius({0, 1, 0}, 3.0f), 3.0f, 1e-6f);
        EXPECT_NEAR(c.minimumDistance({}, {0, 0, 1}), 1.08f, 1e-6f);
        EXPECT_TRUE(c.pathIsClear({0, 0, 2}, {0, 0.1f, 2}));
        EXPECT_FALSE(c.pathIsClear({1.05f, 0, -0.5f}, {1.05f, 0, 0.5f}));
    }
}

TEST(DazirCameraClearance, AppendingKeepsTheSummariesOfAFullRebuild)
{
    const Bounds second{{-0.2f, 0.95f, -0.2f}, {0.1f, 1.3f, 0.0f}};
    DazirCameraClearance appended;
    appended.append(kIsland);
    appended.append(std::span<const Bounds>(&second, 1));
    DazirCameraClearance rebuilt({kIsland, second});
    rebuilt.updateObstacleRadius();
    // The comparison is exact: append must reach the same value as the recomputation, not just a
    // close one. The second box's farthest corner, (-0.2, 1.3, -0.2), lies at 1.330 and takes over
    // from the island's 1.109.
    EXPECT_EQ(appended.obstacleRadius(), rebuilt.obstacleRadius());
    ASSERT_EQ(appended.roofs().size(), 2u);
    ASSERT_EQ(rebuilt.roofs().size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(appended.roofs()[i].normal, rebuilt.roofs()[i].normal);
        EXPECT_EQ(appended.roofs()[i].radius, rebuilt.roofs()[i].radius);
    }
    EXPECT_NEAR(appended.obstacleRadius(), kit::length(kit::Float3{0.2f, 1.3f, 0.2f}), 1e-6f);
}

} // namespace
