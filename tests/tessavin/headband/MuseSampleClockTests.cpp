/*
 * Checks how a sample clock turns sensor timestamps in microseconds, arrival times in seconds and
 * sequence numbers into one timeline. The first sample anchors the timeline at its arrival; later
 * samples are placed relative to it until a jump or drift forces a new anchor. Regularized and
 * unregularized modes are covered, along with the count of discontinuities.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tessavin/headband/MuseSampleClock.hpp"

using tessavin::MuseSampleClock;

TEST(MuseSampleClock, RegularizedRunStepsExactlyAndReanchorsAtAJump)
{
    MuseSampleClock clock;
    const double sdk0 = 5'000'000;
    auto t1 = clock.time(sdk0, 10.000, 1, 256, true);
    auto t2 = clock.time(sdk0 + 1e6 / 256, 10.003, 2, 256, true);
    // Arrivals jitter by a few milliseconds, but regularized times advance by exactly 1/256 s per
    // sample.
    auto t3 = clock.time(sdk0 + 2e6 / 256, 10.009, 3, 256, true);
    ASSERT_TRUE(t1 && t2 && t3);
    EXPECT_EQ(*t1, 10.0);
    EXPECT_EQ(*t2, 10.0 + 1.0 / 256);
    EXPECT_EQ(*t3, 10.0 + 1.0 / 256 + 1.0 / 256);
    EXPECT_EQ(clock.discontinuities(), 0);

    // Sequence 4 is skipped. Continuing from the anchor would give 10 + 4/256 = 10.0156, but the
    // clock takes the arrival, 10.02, instead.
    auto jumped = clock.time(sdk0 + 4e6 / 256, 10.02, 5, 256, true);
    ASSERT_TRUE(jumped);
    EXPECT_EQ(*jumped, 10.02);
    EXPECT_EQ(clock.discontinuities(), 1);
    EXPECT_EQ(clock.monotonicAnchor(), 10.02);
}

TEST(MuseSampleClock, DropsWhatCannotBePlacedAndCountsIt)
{
    // Stale sequences and unusable SDK times are dropped and counted. A non-finite arrival or
    // unusable rate is dropped uncounted. An arrival that strays or a changed rate is counted, yet
    // the sample is still placed.
    struct Case {
        const char* name;
        std::optional<double> sdk;
        double arrival;
        std::uint64_t sequence;
        double rate;
        bool placed;
        int discontinuities;
    };
    // Every case follows one accepted sample: sequence 10, SDK 1 s, arrival 50, 256 Hz.
    const Case cases[] = {
        {"same sequence", 1.1e6, 50.01, 10, 256, false, 1},
        {"older sequence", 1.1e6, 50.01, 9, 256, false, 1},
        {"missing SDK time", std::nullopt, 50.01, 11, 256, false, 1},
        {"zero SDK time", 0.0, 50.01, 11, 256, false, 1},
        {"SDK time not later", 1e6, 50.01, 11, 256, false, 1},
        {"arrival not finite", 1.1e6, NAN, 11, 256, false, 0},
        {"rate zero", 1.1e6, 50.01, 11, 0, false, 0},
        {"rate not finite", 1.1e6, 50.01, 11, INFINITY, false, 0},
        {"next sample", 1e6 + 1e6 / 256, 50.004, 11, 256, true, 0},
        {"arrival earlier than before", 1e6 + 1e6 / 256, 49.9, 11, 256, true, 1},
        {"arrival 0.6 s later", 1e6 + 1e6 / 256, 50.6, 11, 256, true, 1},
        {"rate changed", 1e6 + 1e6 / 256, 50.004, 11, 256.01, true, 1},
    };
    for (const auto& c : cases) {
        MuseSampleClock clock;
        ASSERT_TRUE(clock.time(1e6, 50, 10, 256, true));
        auto time = clock.time(c.sdk, c.arrival, c.sequence, c.rate, true);
        EXPECT_EQ(time.has_value(), c.placed) << c.name;
        EXPECT_EQ(clock.discontinuities(), c.discontinuities) << c.name;
    }
}

TEST(MuseSampleClock, UnregularizedTimesFollowTheSDKClockUntilTheyDrift)
{
    MuseSampleClock clock;
    EXPECT_EQ(clock.time(2e6, 40, 1, 52, false), 40.0);
    // Follows the SDK step, 40.0192, and not the arrival at 40.03.
    EXPECT_DOUBLE_EQ(*clock.time(2e6 + 1e6 / 52, 40.03, 2, 52, false), 40 + 1.0 / 52);
    // The SDK clock runs 0.6 s ahead of the arrivals: the mapping is dropped for the arrival.
    EXPECT_EQ(clock.time(2e6 + 1e6 / 52 * 2 + 0.6e6, 40.05, 3, 52, false), 40.05);
    EXPECT_EQ(clock.discontinuities(), 1);
    clock.reset();
    EXPECT_EQ(clock.discontinuities(), 0);
    EXPECT_FALSE(clock.epochAnchor());
}
