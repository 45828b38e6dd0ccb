#include "RendererSupport.hpp"

#include "velmora/world/core/DazirMatrix.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace velmora;
using ScreenPoint = DazirRenderer::ScreenPoint;

// The overview: the camera 3.65 from the planet's centre on +z, looking at it.
DazirUniforms overviewUniforms(float distance = 3.65f)
{
    DazirUniforms u{};
    const kit::Float3 eye{0, 0, distance};
    u.model = kit::Float4x4::identity();
    u.viewProjection = DazirMatrix::multiply(DazirRenderer::projection(0.7853981633974483f, 1360, 860),
                                             DazirRenderer::lookAt(eye, {0, 0, 0}, {0, 1, 0}));
    u.camera = {eye, 1};
    return u;
}

// A point of the unit sphere `degrees` away from the camera's direction, towards +x.
kit::Float3 anchorAt(double degrees)
{
    const double radians = degrees * 3.14159265358979 / 180;
    return {static_cast<float>(std::sin(radians)), 0, static_cast<float>(std::cos(radians))};
}

TEST(DazirEchoAnchorTest, VisibilityFollowsTheLimbSeenFromTheCamera)
{
    // From 3.65 the limb lies at acos(1 / 3.65) ≈ 74.1°. An anchor at 80° is behind it although it still
    // projects inside the view; counting the distance twice (cos θ > 1 / L²) would have kept it up to 85.7°.
    struct Row {
        double degrees;
        bool visible;
    };
    const Row rows[] = {{0, true},   {30, true},  {73.5, true}, {75, false},
                        {80, false}, {85, false}, {120, false}};
    const DazirUniforms u = overviewUniforms();
    for (const Row& row : rows) {
        const auto point = DazirRenderer::echoAnchorScreenPoint(anchorAt(row.degrees), u);
        EXPECT_EQ(point.has_value(), row.visible) << row.degrees << "°";
        if (point) {
            EXPECT_GE(point->x, 0.5) << row.degrees << "°"; // towards +x, right of the centre
            EXPECT_LT(point->x, 1.0) << row.degrees << "°";
            EXPECT_NEAR(point->y, 0.5, 0.1) << row.degrees << "°";
        }
    }
    // The 80° anchor does project inside the view: only the limb hides it.
    const kit::Float4 clip = DazirMatrix::transform(u.viewProjection, {1.001f * anchorAt(80), 1});
    EXPECT_GT(clip.w, 0);
    EXPECT_LT(std::abs(clip.x / clip.w), 1);
}

TEST(DazirEchoAnchorTest, BehindTheCameraOrFarOutsideTheViewIsHidden)
{
    // At the surface the camera sees only what lies straight ahead; an anchor behind a camera
    // close to the sea is hidden by the clip test.
    const DazirUniforms low = overviewUniforms(1.0f);
    EXPECT_FALSE(DazirRenderer::echoAnchorScreenPoint(anchorAt(10), low));
    DazirUniforms near = overviewUniforms(1.2f);
    EXPECT_FALSE(DazirRenderer::echoAnchorScreenPoint(anchorAt(30), near)); // beyond the view's margin
    EXPECT_TRUE(DazirRenderer::echoAnchorScreenPoint(anchorAt(1), near));
}

TEST(DazirEchoAnchorTest, OnlyChangesAreReported)
{
    testing_support::RendererRig rig;
    auto renderer = rig.make();
    std::vector<std::optional<ScreenPoint>> reports;
    renderer->onEchoAnchorMoved = [&](std::optional<ScreenPoint> point) { reports.push_back(point); };
    const DazirUniforms u = overviewUniforms();

    renderer->reportEchoAnchor(anchorAt(20), u);
    ASSERT_EQ(reports.size(), 1u);
    ASSERT_TRUE(reports[0]);
    renderer->reportEchoAnchor(anchorAt(20.001), u); // moves far less than 0.0004 of the view
    renderer->reportEchoAnchor(anchorAt(20), u);
    EXPECT_EQ(reports.size(), 1u);

    renderer->reportEchoAnchor(anchorAt(25), u);
    ASSERT_EQ(reports.size(), 2u);
    ASSERT_TRUE(reports[1]);
    EXPECT_GT(reports[1]->x, reports[0]->x);

    renderer->reportEchoAnchor(anchorAt(80), u); // behind the limb
    renderer->reportEchoAnchor(anchorAt(90), u);
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_FALSE(reports[2]);
    ASSERT_TRUE(renderer->reportedEchoAnchor);
    EXPECT_FALSE(*renderer->reportedEchoAnchor);

    renderer->reportEchoAnchor(anchorAt(25), u); // back in view, at the place it left
    ASSERT_EQ(reports.size(), 4u);
    EXPECT_EQ(reports[3], reports[1]);

    // A first report that is hidden is still a report.
    renderer->reportedEchoAnchor.reset();
    renderer->reportEchoAnchor(anchorAt(80), u);
    ASSERT_EQ(reports.size(), 5u);
    EXPECT_FALSE(reports[4]);
}

} // namespace
