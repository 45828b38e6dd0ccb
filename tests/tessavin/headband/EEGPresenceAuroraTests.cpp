/*
 * Feeds hand-made windows with explicit clock times into an aurora and checks what it shows after
 * each step. An aurora carries its tracker, origin and last shown signal from one update to the
 * next, so the order of the calls within a test is part of the case. A window is judged by its end
 * against the clock passed to update and against the end of the window taken before it.
 */
#include "tessavin/headband/EEGPresenceAurora.hpp"

#include <gtest/gtest.h>
#include <limits>

namespace {

using tessavin::EEGPresenceAurora;
using tessavin::WorldInputOrigin;

EEGPresenceAurora::Input window(double end, bool elevated = true, double signal = 0.8,
                                WorldInputOrigin origin = WorldInputOrigin::live)
{
    return {true, origin, end, signal, elevated};
}

TEST(EEGPresenceAurora, SustainedTimeGrowsAcrossCloseElevatedWindowsOnly)
{
    EEGPresenceAurora aurora;
    aurora.update(10.1, window(10.0));
    EXPECT_TRUE(aurora.visible);
    EXPECT_EQ(aurora.sustainedSeconds, 0);
    // The sum grows by the step between window ends, here 11.0 - 10.0 = 1 s; the first window had
    // no earlier end and counted 0.
    aurora.update(11.1, window(11.0));
    EXPECT_EQ(aurora.sustainedSeconds, 1);
    aurora.update(12.1, window(12.0));
    EXPECT_EQ(aurora.sustainedSeconds, 2);
    aurora.update(12.6, window(12.0)); // the same window again while elevated
    EXPECT_EQ(aurora.sustainedSeconds, 2);
    aurora.update(14.7, window(14.6)); // a 2.6 s step starts over
    EXPECT_EQ(aurora.sustainedSeconds, 0);
    aurora.update(15.7, window(15.6));
    EXPECT_EQ(aurora.sustainedSeconds, 1);
    aurora.update(15.8, window(15.6, false)); // the same window, no longer elevated
    EXPECT_EQ(aurora.sustainedSeconds, 0);
    EXPECT_EQ(aurora.tracker.sustainedSeconds, 0);
    EXPECT_FALSE(aurora.tracker.elevated);
    EXPECT_EQ(aurora.relativeSignal, 0.8);
}

TEST(EEGPresenceAurora, AStaleWindowIsHeldForThreeSecondsThenHidden)
{
    EEGPresenceAurora aurora;
    // A signal above the range is capped: 1.4 is shown as 1.0.
    aurora.update(10.1, window(10.0, true, 1.4));
    EXPECT_EQ(aurora.relativeSignal, 1.0);
    aurora.update(13.0, window(10.0)); // ends 3.0 s before now: not interpretable
    EXPECT_TRUE(aurora.visible);
    EXPECT_EQ(aurora.relativeSignal, 1.0);
    // The hold runs from the update at 10.1, not from the window end at 10.0, and stale input does
    // not renew it: 13.05 is 2.95 s later and still visible, 13.1 completes the 3 s.
    aurora.update(13.05, EEGPresenceAurora::Input{true, std::nullopt, std::nullopt, std::nullopt, false});
    EXPECT_TRUE(aurora.visible);
    aurora.update(13.1, window(10.0));
    EXPECT_FALSE(aurora.visible);
    EXPECT_EQ(aurora.relativeSignal, 0.5);
    EXPECT_EQ(aurora.origin, std::nullopt);
}

TEST(EEGPresenceAurora, AChangeOfOriginOrAClosedGateStartsOver)
{
    EEGPresenceAurora aurora;
    aurora.update(10.1, window(10.0));
    aurora.update(11.1, window(11.0));
    ASSERT_EQ(aurora.sustainedSeconds, 1);
    // By time alone this 1 s step would raise the sum to 2; the new origin makes it 0.
    aurora.update(12.1, window(12.0, true, 0.3, WorldInputOrigin::synthetic));
    EXPECT_EQ(aurora.origin, WorldInputOrigin::synthetic);
    EXPECT_EQ(aurora.sustainedSeconds, 0);
    EXPECT_EQ(aurora.relativeSignal, 0.3);
    aurora.update(12.2, EEGPresenceAurora::Input::inactive());
    EXPECT_EQ(aurora, EEGPresenceAurora());
    aurora.update(std::numeric_limits<double>::quiet_NaN(), window(12.0));
    EXPECT_EQ(aurora, EEGPresenceAurora());
}

TEST(EEGPresenceAurora, ASampleFromTheFutureOrBeforeTheLastIsNotTaken)
{
    EEGPresenceAurora aurora;
    aurora.update(10.0, window(10.2)); // more than 0.1 s ahead of now
    EXPECT_FALSE(aurora.visible);
    aurora.update(11.1, window(11.0));
    // At 0.7 s old it would pass on age; only its order against 11.0 rules it out.
    aurora.update(11.2, window(10.5)); // older than the last window: lost, but held
    EXPECT_TRUE(aurora.visible);
    EXPECT_EQ(aurora.tracker.lastSampleEnd, std::nullopt);
}

} // namespace
