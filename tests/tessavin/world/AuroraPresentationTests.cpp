/*
 * Drives the aurora's presentation frame by frame and checks how its look, halo, pulse and shape
 * move from one call to the next. `settle` puts the presentation in a finished state, and
 * `advance` then takes one frame with a blend amount and an elapsed time. The presentation carries
 * its state between frames, so the calls in a test build on each other. The breathing cycle and
 * the halo drawn from it are checked as plain functions of time.
 */
#include "WorldTestNumbers.hpp"

#include "tessavin/world/AuroraPresentation.hpp"
#include "tessavin/world/BreathingGuide.hpp"
#include "tessavin/world/CosmicHalo.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

using namespace tessavin;

using world_test::nan;
// The full work shape and a rest shape with no sustained time differ, so comparing `response`
// shows which one a frame has taken.
const AuroraResponse workShape = AuroraResponse::declared(1500, 1500, false);
const AuroraResponse restShape = AuroraResponse::relative(0.5, 0);
constexpr double restStyle = 0.6;

TEST(AuroraPresentation, ANewViewJumpsToTheWorkLookThenGrowsIn)
{
    AuroraPresentation p(restStyle);
    p.advance(true, true, restStyle, workShape, 1.0 / 60, 0.5, false);
    EXPECT_EQ(p.style, 1.0);
    EXPECT_TRUE(p.working);
    EXPECT_EQ(p.pulse, 0);
    EXPECT_EQ(p.response, workShape);
    EXPECT_EQ(p.halo, 0.5);
    // The halo covers half of what is left to 1 in each frame: 0, 0.5, 0.75. These fractions are
    // exact in binary, which is why plain equality works here.
    p.advance(true, true, restStyle, workShape, 1.0 / 60, 0.5, false);
    EXPECT_EQ(p.halo, 0.75);

    AuroraPresentation off(restStyle);
    // Starts fully visible, so with the aurora disabled each frame halves the halo.
    off.settle(1, restStyle, false, restShape);
    for (const double expected : {0.5, 0.25, 0.125}) {
        off.advance(false, false, restStyle, restShape, 1.0 / 60, 0.5, false);
        EXPECT_EQ(off.halo, expected);
    }
}

// From a visible rest look, the work look waits until the aurora has faded below 0.01, then swaps at once.
TEST(AuroraPresentation, SwitchesLookOnlyWhileInvisible)
{
    AuroraPresentation p(restStyle);
    p.settle(1, restStyle, false, restShape);
    int frames = 0;
    while (!p.working) {
        // Taken before the frame, because the swap depends on the halo the frame started with and
        // not on the one it leaves behind.
        const double before = p.halo;
        p.advance(true, true, restStyle, workShape, 1.0 / 60, 0.5, false);
        ++frames;
        if (!p.working) {
            EXPECT_EQ(p.style, restStyle);
            EXPECT_LT(p.halo, before);
        } else {
            EXPECT_LT(before, AuroraPresentation::invisibleHalo);
            EXPECT_EQ(p.style, 1.0);
            EXPECT_EQ(p.pulse, 0);
            EXPECT_EQ(p.response, workShape);
        }
        // Ends the test if the look does not change, where the loop would otherwise run on.
        ASSERT_LT(frames, 100);
    }
    // Seven frames halve the halo from 1 to 0.0078, and the eighth sees that value and swaps.
    EXPECT_EQ(frames, 8) << "0.5^7 = 0.0078 is the first halo below 0.01";

    // A rest style equal to the work style needs no fade: the flag flips at once and the pulse eases.
    AuroraPresentation same(1.0);
    same.settle(1, 1.0, false, restShape);
    same.advance(true, true, 1.0, workShape, 1.0 / 60, 0.5, false);
    EXPECT_TRUE(same.working);
    EXPECT_EQ(same.halo, 1);
    EXPECT_EQ(same.pulse, 0.5);

    // A rest style of 0 grows no aurora: the halo keeps falling while enabled.
    AuroraPresentation none(0);
    none.settle(0.5, 0, false, restShape);
    none.advance(true, false, 0, restShape, 1.0 / 60, 0.5, false);
    EXPECT_EQ(none.halo, 0.25);
}

TEST(AuroraPresentation, ShapeEasesWithTheFrameTime)
{
    AuroraPresentation p(restStyle);
    p.settle(1, restStyle, false, restShape);
    // A blend of 1 finishes the halo at once, but the shape follows elapsed time with a constant
    // of 1 s: after 0.5 s it has covered 1 - exp(-0.5), about 39% of the way.
    p.advance(true, false, restStyle, workShape, 0.5, 1, false);
    EXPECT_NEAR(p.response->intensity,
                restShape.intensity + (workShape.intensity - restShape.intensity) * (1 - std::exp(-0.5)),
                1e-12);
    const AuroraResponse held = *p.response;
    // Zero, negative and NaN times all count as no time passed, so the shape stays put even though
    // its target is now the rest shape.
    for (const double elapsed : {0.0, -1.0, nan}) {
        p.advance(true, false, restStyle, restShape, elapsed, 1, false);
        EXPECT_EQ(p.response, held) << elapsed;
    }
    p.advance(true, false, restStyle, restShape, 0, nan, true);
    EXPECT_EQ(p.response, restShape) << "reduced motion jumps";
    EXPECT_EQ(p.halo, 1) << "a non-finite blend counts as 1";
}

TEST(AuroraPresentation, BreathFlattensInTheWorkLook)
{
    AuroraPresentation p(restStyle);
    // At full breath the result is 0.5 + 0.5 · pulse, with the pulse held to 0..1: a pulse of 0.5
    // gives 0.75, and -0.5 gives the same 0.5 as 0.
    for (const auto& [pulse, expected] : {std::pair{1.0, 1.0}, {0.5, 0.75}, {0.0, 0.5}, {-0.5, 0.5}}) {
        p.pulse = pulse;
        EXPECT_EQ(p.expansion(1), expected) << pulse;
    }
    p.pulse = 1.4;
    EXPECT_EQ(p.waterReflection(), 1);
    EXPECT_EQ(p.expansion(0.3), 0.3);
}

TEST(BreathingGuide, FollowsTheCycle)
{
    EXPECT_EQ(BreathingGuide::state(0, 4, 6), (BreathingState{BreathingPhase::inhale, 0, 0}));
    const auto mid = BreathingGuide::state(2, 4, 6);
    EXPECT_NEAR(mid.expansion, 0.5, 1e-12);
    const auto top = BreathingGuide::state(4, 4, 6);
    EXPECT_EQ(top.phase, BreathingPhase::exhale);
    EXPECT_NEAR(top.expansion, 1, 1e-12);
    // 7 s is 3 s into the 6 s exhale, hence half open again. The cycle lasts 10 s, so 12 s reads
    // like 2 s.
    EXPECT_NEAR(BreathingGuide::state(7, 4, 6).expansion, 0.5, 1e-12);
    EXPECT_EQ(BreathingGuide::state(12, 4, 6), BreathingGuide::state(2, 4, 6));
    EXPECT_EQ(BreathingGuide::state(-5, 4, 6), BreathingGuide::state(0, 4, 6));
    EXPECT_EQ(BreathingGuide::state(nan, 4, 6), BreathingGuide::state(0, 4, 6));
    EXPECT_EQ(BreathingGuide::state(3, nan, nan), BreathingGuide::state(3, 4, 6));
    // Both lengths are held to 1..20 s, so 0.1 and 99 act as 1 and 20.
    EXPECT_EQ(BreathingGuide::state(30, 0.1, 99), BreathingGuide::state(30, 1, 20));
    EXPECT_EQ(BreathingGuide::state(1.5, 4, -3), BreathingGuide::state(1.5, 4, 1));
    // With 1 s in and 20 s out the exhale runs from 1 s to 21 s, so 19.5 s still belongs to it.
    EXPECT_EQ(BreathingGuide::state(19.5, 1, 20).phase, BreathingPhase::exhale);
    EXPECT_EQ(BreathingGuide::state(0.999, 1, 20).phase, BreathingPhase::inhale);
    EXPECT_EQ(BreathingGuide::state(INFINITY, 4, 6), BreathingGuide::state(0, 4, 6));

    // The halo follows the breath, and reduced motion holds it at the middle.
    EXPECT_EQ(CosmicHalo::frame(4, 4, 6, false), CosmicHalo::frame(1.0, false));
    EXPECT_EQ(CosmicHalo::frame(0, 4, 6, false), CosmicHalo::frame(0.0, false));
    EXPECT_EQ(CosmicHalo::frame(4, 4, 6, true), CosmicHalo::frame(0.0, true));
}

} // namespace
