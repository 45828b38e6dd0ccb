// The header's planet mark on a manual clock: a 6 s spin on appearing, held
// while hovered, stopped at once when it may not move, frozen on the frame it
// reached; and the view itself driven by pointer events.
#include "velmora/KitHarness.hpp"
#include "velmora/menubar/HeaderPlanetMark.hpp"
#include "velmora/menubar/HeaderPlanetMarkSpin.hpp"

#include <gtest/gtest.h>

using namespace velmora;

TEST(HeaderPlanetMarkSpin, SpinsSixSecondsAfterAppearingThenFreezesOnTheFrameReached)
{
    HeaderPlanetMarkSpin spin;
    // Before the first spin the mark rests on the frame for 3.0 s.
    EXPECT_EQ(spin.frameSeconds(0), 3.0);
    spin.appear(100);
    EXPECT_TRUE(spin.isSpinning(105.9));
    // While spinning, the frame time is the clock itself, not the time since appearing; afterwards
    // it stays at the end of the spin, 100 + 6 = 106, however late it is asked for.
    EXPECT_EQ(spin.frameSeconds(105.9), 105.9);
    EXPECT_FALSE(spin.isSpinning(106));
    EXPECT_EQ(spin.frameSeconds(250), 106);
    spin.disappear(300);
    EXPECT_EQ(spin.frameSeconds(400), 106) << "nothing fires later";
}

TEST(HeaderPlanetMarkSpin, HoveringHoldsAndOnlyTheLastQuickExitStopsIt)
{
    HeaderPlanetMarkSpin spin;
    spin.appear(0);
    // The pointer arrives within the first six seconds and suspends their end; leaving at 100
    // grants six more, up to 106.
    spin.hover(true, 3);
    EXPECT_TRUE(spin.isSpinning(100)) << "held while the pointer rests on it";
    spin.hover(false, 100);
    EXPECT_TRUE(spin.isSpinning(105.9));
    EXPECT_EQ(spin.frameSeconds(200), 106);

    HeaderPlanetMarkSpin quick;
    quick.appear(0);
    // Odd seconds enter and even ones leave: the exit at 2 would end the spin at 8, but entering
    // at 3 cancels that, and the exit at 4 sets the end to 10.
    for (double t : {1.0, 2.0, 3.0, 4.0})
        quick.hover(int(t) % 2 == 1, t);
    EXPECT_TRUE(quick.isSpinning(9.5)) << "the exit at 2 s no longer stops it at 8 s";
    EXPECT_EQ(quick.frameSeconds(20), 10);
}

TEST(HeaderPlanetMarkSpin, NotAnimatingOrLowPowerStopsAtOnceAndKeepsTheFrame)
{
    HeaderPlanetMarkSpin spin;
    spin.appear(10);
    spin.setAnimates(false, 12);
    EXPECT_FALSE(spin.isSpinning(12));
    EXPECT_EQ(spin.frameSeconds(30), 12);
    spin.setAnimates(true, 31);
    EXPECT_FALSE(spin.isSpinning(32)) << "switching back waits for the next appear or hover";
    spin.hover(true, 33);
    EXPECT_TRUE(spin.isSpinning(40));
    // The pointer has been on the mark since 33, so Low Power Mode must override the hold and
    // freeze the frame at 41.
    spin.setLowPower(true, 41);
    EXPECT_EQ(spin.frameSeconds(50), 41);
    spin.hover(false, 51);
    spin.hover(true, 52);
    EXPECT_FALSE(spin.isSpinning(53)) << "no spin in Low Power Mode";

    // Constructed unable to spin, so neither appearing nor hovering moves it off the resting
    // frame.
    HeaderPlanetMarkSpin never(false, false);
    never.appear(5);
    never.hover(true, 6);
    EXPECT_FALSE(never.isSpinning(7));
    EXPECT_EQ(never.frameSeconds(1000), 3.0);
}

namespace {

bool samePixels(const kit::Image& a, const kit::Image& b)
{
    // The sizes are compared first because std::equal reads as many pixels from b as a has, which
    // would run past the end of a smaller b.
    return a.pixelWidth() == b.pixelWidth() && a.pixelHeight() == b.pixelHeight() &&
           std::equal(a.data(), a.data() + a.pixelWidth() * a.pixelHeight(), b.data());
}

std::shared_ptr<kit::Image> frameAt(double seconds)
{
    kit_harness::Stage still([seconds] { return HeaderPlanetMarkFrame(seconds); }, {38, 28});
    return still.render();
}

} // namespace

TEST(HeaderPlanetMark, TheViewSpinsOnAppearingHoldsUnderThePointerAndFreezes)
{
    kit_harness::Stage stage([] { return HeaderPlanetMark{.animates = true}; }, {38, 28});
    EXPECT_TRUE(stage.keepsAnimating());
    stage.clock += 3;
    // The stage's clock starts at 1000, so three seconds into the spin the view must match the
    // frame for 1003.
    EXPECT_TRUE(samePixels(*stage.render(), *frameAt(1003)));
    stage.host->pointerMoved({19, 14});
    stage.clock += 20;
    stage.host->update();
    EXPECT_TRUE(stage.keepsAnimating()) << "held while hovered";
    // The exit comes at 1000 + 3 + 20 = 1023, so the spin ends at 1029; the clock then goes on to
    // 1030, and the picture must still be the one for 1029.
    stage.host->pointerExited();
    stage.clock += 7;
    stage.host->update();
    EXPECT_FALSE(stage.keepsAnimating());
    EXPECT_TRUE(samePixels(*stage.render(), *frameAt(1029)));

    kit_harness::Stage still([] { return HeaderPlanetMark{.animates = false}; }, {38, 28});
    EXPECT_FALSE(still.keepsAnimating());
    EXPECT_TRUE(samePixels(*still.render(), *frameAt(3)));
}
