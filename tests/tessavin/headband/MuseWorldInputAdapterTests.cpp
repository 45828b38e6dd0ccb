/*
 * Checks the translation of pipeline facts into the EEG, motion and pulse inputs of the world, and
 * into a body measurement. Each test starts from a state in which everything is usable and takes
 * one condition away. The rule throughout is that the adapter keeps values where it has them and
 * switches off their usable or fresh flags.
 */
#include "tessavin/headband/MuseWorldInputAdapter.hpp"

#include <gtest/gtest.h>

namespace {

using namespace tessavin;
using Facts = MuseWorldInputAdapter::PipelineFacts;

// Only the last accepted time is set, which is what the freshness checks here vary.
MuseStreamHealth acceptedAt(double time)
{
    MuseStreamHealth health;
    health.lastAccepted = time;
    return health;
}

// A worn headband with fresh motion, a valid pulse and every stream just accepted.
Facts flowing()
{
    Facts facts;
    facts.snapshot.headbandOn = true;
    facts.snapshot.windowEnd = 9.5;
    facts.snapshot.motion.isFresh = true;
    facts.snapshot.motion.moving = true;
    facts.snapshot.pulse.isValid = true;
    facts.snapshot.pulse.candidateBPM = 62;
    facts.snapshot.pulse.windowEnd = 9.0;
    facts.feedback = PhysiologyTrend::higher;
    facts.eegFresh = true;
    // The three times differ on purpose, so that a test can tell which stream an output time came
    // from.
    facts.health = {{"accel", acceptedAt(10.0)}, {"gyro", acceptedAt(10.2)}, {"optics", acceptedAt(10.1)}};
    return facts;
}

const WorldInputIdentity identity{WorldInputOrigin::live, "launch-1", "3"};

TEST(MuseWorldInputAdapter, AFlowingHeadbandGivesUsableInputs)
{
    auto inputs = MuseWorldInputAdapter::inputs(flowing(), identity, true, true, 10.2);
    EXPECT_EQ(inputs.eeg, (WorldEEGInput{identity, true, true, 0.65, 9.5}));
    // The motion sample ends at 10.0, the earlier of accel at 10.0 and gyro at 10.2, since both
    // are known only up to there.
    EXPECT_EQ(inputs.motion, (WorldMotionInput{identity, true, true, true, 10.0}));
    EXPECT_EQ(inputs.pulse, (WorldPulseInput{identity, true, true, 62, 9.0}));
}

TEST(MuseWorldInputAdapter, DisconnectedKeepsTheValuesButNothingIsUsable)
{
    auto inputs = MuseWorldInputAdapter::inputs(flowing(), identity, false, true, 10.2);
    EXPECT_EQ(inputs.eeg, (WorldEEGInput{identity, false, false, 0.65, 9.5}));
    EXPECT_EQ(inputs.motion, (WorldMotionInput{identity, false, false, true, 10.0}));
    EXPECT_EQ(inputs.pulse, (WorldPulseInput{identity, false, false, 62, 9.0}));
}

TEST(MuseWorldInputAdapter, FeedbackNeedsAKnownTrendFreshEEGAndTheSwitch)
{
    // Lower, similar and higher map to 0.35, 0.5 and 0.65. An unknown trend also gives 0.5 but is
    // not usable, so the number alone cannot tell it from similar.
    struct Case {
        PhysiologyTrend trend;
        bool fresh;
        bool enabled;
        bool usable;
        double relative;
    } cases[] = {
        {PhysiologyTrend::lower, true, true, true, 0.35},
        {PhysiologyTrend::similar, true, true, true, 0.5},
        {PhysiologyTrend::unknown, true, true, false, 0.5},
        {PhysiologyTrend::higher, true, false, false, 0.65},
        {PhysiologyTrend::higher, false, true, false, 0.65},
    };
    for (const auto& item : cases) {
        auto facts = flowing();
        facts.feedback = item.trend;
        facts.eegFresh = item.fresh;
        auto eeg = MuseWorldInputAdapter::inputs(facts, identity, true, item.enabled, 10.2).eeg;
        EXPECT_EQ(eeg.feedbackUsable, item.usable) << toString(item.trend);
        EXPECT_EQ(eeg.relativeTrend, item.relative) << toString(item.trend);
    }
}

TEST(MuseWorldInputAdapter, MotionAndPulseNeedKnownContactAndARecentPulseStream)
{
    auto unknown = flowing();
    // Unknown contact is treated like no contact: neither motion nor pulse may be used.
    unknown.snapshot.headbandOn.reset();
    auto inputs = MuseWorldInputAdapter::inputs(unknown, identity, true, true, 10.2);
    EXPECT_FALSE(inputs.motion.isFresh);
    EXPECT_FALSE(inputs.pulse.isValid);

    auto noGyro = flowing();
    // Without one of the two motion streams there is no common end time, so none is given.
    noGyro.health.erase("gyro");
    EXPECT_EQ(MuseWorldInputAdapter::inputs(noGyro, identity, true, true, 10.2).motion.sampleEnd,
              std::nullopt);

    auto stale = flowing();
    // At 10.2 this pulse stream is 0.6 s old, which is too old. Adding optics at 10.1, only 0.1 s
    // old, is enough to make the pulse valid again, even with ppg still stale.
    stale.health = {{"ppg", acceptedAt(9.6)}};
    EXPECT_FALSE(MuseWorldInputAdapter::inputs(stale, identity, true, true, 10.2).pulse.isValid);
    stale.health["optics"] = acceptedAt(10.1);
    EXPECT_TRUE(MuseWorldInputAdapter::inputs(stale, identity, true, true, 10.2).pulse.isValid);

    auto future = flowing();
    future.health = {{"optics", acceptedAt(10.3)}}; // the clock went back
    EXPECT_FALSE(MuseWorldInputAdapter::inputs(future, identity, true, true, 10.2).pulse.isValid);
}

TEST(MuseWorldInputAdapter, BodyMeasurementFollowsReceptionContactAndMotion)
{
    // Stillness is 1.0 for a resting head and 0.0 for a moving one, and it is absent without
    // reception, so a lost signal does not pass for a calm head.
    PhysiologySnapshot still;
    still.headbandOn = true;
    still.motion.isFresh = true;
    EXPECT_EQ(MuseWorldInputAdapter::bodyMeasurement(still, true),
              BiofeedbackMeasurement(true, std::nullopt, 1.0, true, true, "motionUnavailable"));
    auto moving = still;
    moving.motion.moving = true;
    EXPECT_EQ(MuseWorldInputAdapter::bodyMeasurement(moving, true).stillness, 0.0);
    EXPECT_EQ(MuseWorldInputAdapter::bodyMeasurement(still, false),
              BiofeedbackMeasurement(false, std::nullopt, std::nullopt, false, false, "motionUnavailable"));
    auto off = still;
    off.headbandOn = false;
    EXPECT_EQ(MuseWorldInputAdapter::bodyMeasurement(off, true).reason, "headbandOff");
    // Off and unknown are told apart by their reasons. Motion is still fresh here, so the unknown
    // contact alone makes the measurement uninterpretable.
    off.headbandOn.reset();
    auto unknown = MuseWorldInputAdapter::bodyMeasurement(off, true);
    EXPECT_EQ(unknown.reason, "headbandUnknown");
    EXPECT_FALSE(unknown.interpretable);
}

} // namespace
