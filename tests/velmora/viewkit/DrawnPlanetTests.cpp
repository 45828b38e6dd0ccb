// The planet the main window reports drawn, through the world's own camera matrices: straight ahead both
// its outlines are round and as large as the camera's field says; off the middle of the view perspective
// widens its outline while the same planet in the middle stays round; a close-up, whose planet reaches past
// the eye, has no closed outline but still says the picture keeps the world's proportions; a projection
// made for another shape than its drawable gives the stretch; filling a window of another shape scales
// both axes alike.
#include "velmora/viewkit/DrawnPlanet.hpp"
#include "velmora/world/core/DazirMatrix.hpp"
#include "velmora/world/frame/DazirRenderer.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using velmora::DazirRenderer;
using velmora::DrawnPlanet;

constexpr float fieldOfView = 0.8377580642700195f; // 48°

kit::Float4x4 camera(kit::Float3 eye, kit::Float3 target, double width, double height)
{
    return velmora::DazirMatrix::multiply(DazirRenderer::projection(fieldOfView, width, height),
                                          DazirRenderer::lookAt(eye, target, {0, 1, 0}));
}

TEST(DrawnPlanet, OutlinesFollowTheCameraAndTheDrawable)
{
    const kit::Float4x4 sphere = kit::Float4x4::identity();
    struct Case {
        const char* name;
        kit::Float3 eye, target;
        double projectedWidth, projectedHeight; // the shape the projection was made for
        double drawableWidth, drawableHeight;
        double outlineRatio; // 0: no closed outline
        double centredRatio;
    };
    const Case cases[] = {
        {"straight ahead", {0, 0, 3}, {0, 0, 0}, 1360, 860, 1360, 860, 1, 1},
        {"off to the left of the view", {0, 0, 3}, {1.3f, 0, 0}, 1360, 860, 1360, 860, 1.08, 1},
        {"a close-up along the sea", {0, 0, 1.05f}, {1, 0, 1.05f}, 1360, 860, 1360, 860, 0, 1},
        {"drawn for a taller shape than its drawable",
         {0, 0, 3},
         {0, 0, 0},
         1360,
         860,
         1360,
         380,
         860.0 / 380,
         860.0 / 380},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto planet = DrawnPlanet::of(camera(c.eye, c.target, c.projectedWidth, c.projectedHeight),
                                            sphere, c.drawableWidth, c.drawableHeight);
        ASSERT_TRUE(planet);
        EXPECT_NEAR(planet->centred.ratio(), c.centredRatio, 0.002);
        if (c.outlineRatio == 0) {
            EXPECT_FALSE(planet->outline);
        } else if (c.outlineRatio == 1 || c.outlineRatio == c.centredRatio) {
            ASSERT_TRUE(planet->outline);
            EXPECT_NEAR(planet->outline->ratio(), c.outlineRatio, 0.002);
        } else {
            ASSERT_TRUE(planet->outline);
            EXPECT_GT(planet->outline->ratio(), c.outlineRatio) << "widened along the way it lies off";
        }
    }
    // Straight ahead a unit sphere three units away spans tan(asin(1/3)) / tan(24°) of the half height.
    const auto ahead = DrawnPlanet::of(camera({0, 0, 3}, {0, 0, 0}, 1360, 860), sphere, 1360, 860);
    ASSERT_TRUE(ahead && ahead->outline);
    const double expected = 860 * std::tan(std::asin(1.0 / 3)) / std::tan(fieldOfView / 2.0);
    EXPECT_NEAR(ahead->outline->height, expected, 0.5);
    EXPECT_NEAR(ahead->centred.height, expected, 0.5);
    // Shown in a compact window: the picture's middle, cut to its shape, scaled by 380 / 860 both ways.
    const DrawnPlanet compact = ahead->filling(560, 380);
    EXPECT_NEAR(compact.centred.height, expected * 380 / 860, 0.5);
    EXPECT_NEAR(compact.centred.ratio(), 1, 0.002);
    EXPECT_NEAR(compact.outline->width, expected * 380 / 860, 0.5);
    // Nor is the eye inside the planet a picture of it.
    EXPECT_FALSE(DrawnPlanet::of(camera({0, 0, 0.5f}, {0, 0, -1}, 1360, 860), sphere, 1360, 860));
}

} // namespace
