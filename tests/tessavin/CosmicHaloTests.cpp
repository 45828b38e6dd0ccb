/*
 * Pins the numbers of the halo's frame, the easing of its presence and the conditions for showing
 * it. The calls are pure arithmetic with no fixture or shared state, so each expectation stands
 * alone.
 */
#include "tessavin/world/CosmicHalo.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace tessavin;

void expectFrame(const CosmicHaloFrame& f, double radius, double brightness, double glow, double drift)
{
    EXPECT_NEAR(f.radius, radius, 1e-12);
    EXPECT_NEAR(f.brightness, brightness, 1e-12);
    EXPECT_NEAR(f.glow, glow, 1e-12);
    EXPECT_NEAR(f.moteDrift, drift, 1e-12);
}

TEST(CosmicHalo, FrameFollowsTheBreathWithinItsRange)
{
    expectFrame(CosmicHalo::frame(0, false), 1.14, 0.58, 0.08, 0);
    expectFrame(CosmicHalo::frame(1, false), 1.46, 1.0, 0.24, 1);
    EXPECT_EQ(CosmicHalo::frame(2, false), CosmicHalo::frame(1, false));
    EXPECT_EQ(CosmicHalo::frame(-3, false), CosmicHalo::frame(0, false));
    // With the flag set the breath is ignored and the frame is the midpoint of the two ends:
    // radius (1.14 + 1.46) / 2 = 1.30, brightness (0.58 + 1.0) / 2 = 0.79.
    expectFrame(CosmicHalo::frame(2, true), 1.30, 0.79, 0.16, 0.5);
    expectFrame(CosmicHalo::frame(std::nan(""), false), 1.14, 0.58, 0.08, 0);
}

TEST(CosmicHalo, PresenceEasesAndLandsOnItsEnds)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Easing alone would stay just under 1 after a millisecond, so exact equality shows that a
    // value this close snaps to its end.
    EXPECT_EQ(CosmicHalo::presence(0.9995, true, 0.001, false), 1.0);
    EXPECT_EQ(CosmicHalo::presence(nan, false, 1, false), 0.0);
    // One second from 0 towards 1 covers 1 - e^-0.7, about 0.503.
    EXPECT_NEAR(CosmicHalo::presence(0, true, 1, false), 1 - std::exp(-0.7), 1e-12);
    EXPECT_EQ(CosmicHalo::presence(0.4, true, 0, false), 0.4); // no time, no change
    EXPECT_EQ(CosmicHalo::presence(0.4, true, nan, false), 0.4);
    EXPECT_EQ(CosmicHalo::presence(0.4, false, 0, true), 0.0); // reduced motion jumps
    EXPECT_EQ(CosmicHalo::presence(7, true, 0, false), 1.0);   // out of range is clamped first
}

TEST(CosmicHalo, ShowsOnlyWhileRestingEnabledAndBreathing)
{
    EXPECT_TRUE(CosmicHalo::shows(true, 1, true));
    EXPECT_FALSE(CosmicHalo::shows(true, 0, true));
    EXPECT_FALSE(CosmicHalo::shows(false, 1, true));
    EXPECT_FALSE(CosmicHalo::shows(true, 1, false));
}

} // namespace
