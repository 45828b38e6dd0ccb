/*
 * Checks the router that judges EEG, motion and pulse samples, picks the source that acts on the
 * world and eases the published gains toward what that source asks for. Each `update` takes a
 * clock time, the policy, two switches and three optional inputs, and returns a snapshot. The
 * router remembers runs of good samples, the last good time and the current gains, so results
 * depend on the sequence of calls; tests build timelines, and copy a router to branch from the
 * same state. Expected gains are worked out from exponential easing, where an update first
 * advances toward the request made by an earlier one.
 */
#include "WorldTestNumbers.hpp"

#include "tessavin/world/WorldInputRouter.hpp"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace tessavin;
using Reason = WorldInputReason;
using Policy = WorldInputPolicy;

using world_test::inf;
using world_test::nan;

// Changing the stream text makes a new identity, which the router treats as a different stream
// with no history.
WorldInputIdentity live(std::string stream = "muse-A")
{
    return {WorldInputOrigin::live, std::move(stream), std::nullopt};
}

// The defaults describe a sample that passes the checks, so a test changes the one property it is
// about. The two `true` values are the connection and the usability of the feedback.
WorldEEGInput eeg(std::optional<double> windowEnd, std::optional<double> trend = 0.5,
                  WorldInputIdentity identity = live())
{
    return {std::move(identity), true, true, trend, windowEnd};
}

WorldMotionInput motion(std::optional<double> sampleEnd, bool moving = false,
                        WorldInputIdentity identity = live())
{
    return {std::move(identity), true, true, moving, sampleEnd};
}

WorldPulseInput pulse(std::optional<double> windowEnd, std::optional<double> bpm = 60,
                      WorldInputIdentity identity = live())
{
    return {std::move(identity), true, true, bpm, windowEnd};
}

// Leaves the body streams absent, so the overall reason can come from EEG alone.
WorldInputSnapshot eegOnly(WorldInputRouter& router, double at, const std::optional<WorldEEGInput>& input,
                           Policy policy = Policy::eeg, bool preview = false)
{
    return router.update(at, policy, true, preview, input, std::nullopt, std::nullopt);
}

WorldInputSnapshot bodyOnly(WorldInputRouter& router, double at, const std::optional<WorldMotionInput>& m,
                            const std::optional<WorldPulseInput>& p, Policy policy = Policy::body,
                            bool preview = false)
{
    return router.update(at, policy, true, preview, std::nullopt, m, p);
}

// EEG windows every 0.5 s, each seen 0.2 s after it ends, from `from` up to `to`.
void feedEEG(WorldInputRouter& router, double from, double to, double trend = 0.5,
             Policy policy = Policy::eeg)
{
    // Steps of 0.5 are exact in binary, so window ends can be compared for equality. From 0 to 10
    // this makes 21 updates, the last at 10.2, and the run is then exactly ten seconds long.
    for (double end = from; end <= to + 1e-9; end += 0.5) {
        router.update(end + 0.2, policy, true, false, eeg(end, trend), std::nullopt, std::nullopt);
    }
}

void expectNeutralGains(const WorldInputSnapshot& s)
{
    EXPECT_EQ(s.localGlowGain, 1);
    EXPECT_EQ(s.motionGain, 1);
    EXPECT_EQ(s.audioGain, 1);
    // The resting pulse period is 7.5, the middle of the allowed range from 6 to 9.
    EXPECT_EQ(s.pulsePeriod, 7.5);
}

// Position 13 and the total of 24 are fixed along with both ends, so inserting or moving a reason
// is noticed even when every name still parses.
TEST(WorldInputRouter, ReasonsKeepTheirOrderAndNames)
{
    ASSERT_EQ(allWorldInputReasons.size(), 24u);
    EXPECT_EQ(allWorldInputReasons.front(), Reason::naturalPolicy);
    EXPECT_EQ(allWorldInputReasons[13], Reason::clockRollback);
    EXPECT_EQ(allWorldInputReasons.back(), Reason::originMismatch);
    for (Reason reason : allWorldInputReasons) {
        EXPECT_EQ(parseWorldInputReason(toString(reason)), reason);
    }
    EXPECT_EQ(toString(Reason::eegReady), "eegReady");
    EXPECT_EQ(parseWorldInputReason("EEGReady"), std::nullopt);
    EXPECT_EQ(toString(WorldInputSource::previewBody), "previewBody");
    EXPECT_EQ(parseWorldInputOrigin("replay"), WorldInputOrigin::replay);
    EXPECT_EQ(WorldInputSnapshot().version(), "velmora-world-input-1.0.1");
}

TEST(WorldInputRouter, NaturalOrDisabledLooksAtNoStream)
{
    for (const bool enabled : {true, false}) {
        WorldInputRouter router;
        // The samples offered are fresh and valid, so `noData` below shows that the streams are
        // not examined at all, rather than found bad.
        const auto s = router.update(5, enabled ? Policy::natural : Policy::automatic, enabled, false, eeg(5),
                                     motion(5), pulse(5));
        EXPECT_EQ(s.reason, enabled ? Reason::naturalPolicy : Reason::disabled);
        EXPECT_EQ(s.source, WorldInputSource::natural);
        EXPECT_EQ(s.eegReason, Reason::noData);
        EXPECT_EQ(s.motionReason, Reason::noData);
        EXPECT_EQ(s.pulseReason, Reason::noData);
        expectNeutralGains(s);
    }
}

// One refused input per row; every stream names its own problem.
TEST(WorldInputRouter, EachStreamNamesWhyASampleIsRefused)
{
    struct Row {
        const char* what;
        std::optional<WorldEEGInput> e;
        Reason expected;
    };
    // Built from a good sample with one flag turned off, so no other check can produce the reason.
    auto disconnected = eeg(9.8);
    disconnected.connected = false;
    auto unusable = eeg(9.8);
    unusable.feedbackUsable = false;
    auto synthetic = eeg(9.8, 0.5, {WorldInputOrigin::synthetic, "demo", std::nullopt});
    auto replay = eeg(9.8, 0.5, {WorldInputOrigin::replay, "file", std::nullopt});
    const std::vector<Row> eegRows = {
        {"absent", std::nullopt, Reason::noData},
        {"not connected", disconnected, Reason::disconnected},
        {"empty stream id", eeg(9.8, 0.5, live("")), Reason::invalidIdentity},
        {"synthetic outside preview", synthetic, Reason::previewRequired},
        {"replay outside preview", replay, Reason::previewRequired},
        {"quality off", unusable, Reason::qualityUnavailable},
        {"no trend", eeg(9.8, std::nullopt), Reason::invalidValue},
        {"trend not finite", eeg(9.8, nan), Reason::invalidValue},
        {"no window end", eeg(std::nullopt), Reason::missingTimestamp},
        {"window end NaN", eeg(nan), Reason::invalidTimestamp},
        {"window end negative", eeg(-1), Reason::invalidTimestamp},
        {"window end infinite", eeg(inf), Reason::invalidTimestamp},
        {"0.2 s in the future", eeg(10.2), Reason::futureTimestamp},
        {"2.6 s old", eeg(7.4), Reason::stale},
        {"2.5 s old", eeg(7.5), Reason::accumulatingEEG},
        {"fresh", eeg(9.8), Reason::accumulatingEEG},
    };
    // A new router per row, because a refused or accepted sample would change how the next one is
    // judged. The clock is 10 throughout, so a window ending at 9.8 is 0.2 s old.
    for (const Row& row : eegRows) {
        WorldInputRouter router;
        EXPECT_EQ(eegOnly(router, 10, row.e).eegReason, row.expected) << row.what;
    }

    auto stopped = motion(9.8);
    stopped.connected = false;
    auto old = motion(9.8);
    old.isFresh = false;
    // Motion has a tighter age limit than the other two streams: 0.5 s is still accepted and 0.6 s
    // is stale. A moving sample is valid input, reported as `moving`, not refused.
    const std::vector<std::pair<std::optional<WorldMotionInput>, Reason>> motionRows = {
        {std::nullopt, Reason::noData},
        {stopped, Reason::disconnected},
        {motion(9.8, false, live("")), Reason::invalidIdentity},
        {motion(9.8, false, {WorldInputOrigin::synthetic, "demo", std::nullopt}), Reason::previewRequired},
        {old, Reason::qualityUnavailable},
        {motion(std::nullopt), Reason::missingTimestamp},
        {motion(nan), Reason::invalidTimestamp},
        {motion(10.01), Reason::futureTimestamp},
        {motion(9.4), Reason::stale}, // 0.6 s old
        {motion(9.5), Reason::accumulatingStillness},
        {motion(9.8, true), Reason::moving},
    };
    for (const auto& [m, expected] : motionRows) {
        WorldInputRouter router;
        EXPECT_EQ(bodyOnly(router, 10, m, std::nullopt).motionReason, expected) << toString(expected);
    }

    auto noPulse = pulse(9.8);
    noPulse.connected = false;
    auto invalid = pulse(9.8);
    invalid.isValid = false;
    // Pulse needs no run-up: a single good reading is ready at once. A rate of zero or below is
    // invalid, not merely clamped to the range.
    const std::vector<std::pair<std::optional<WorldPulseInput>, Reason>> pulseRows = {
        {std::nullopt, Reason::noData},
        {noPulse, Reason::disconnected},
        {pulse(9.8, 60, live("")), Reason::invalidIdentity},
        {pulse(9.8, 60, {WorldInputOrigin::replay, "file", std::nullopt}), Reason::previewRequired},
        {invalid, Reason::qualityUnavailable},
        {pulse(9.8, std::nullopt), Reason::invalidValue},
        {pulse(9.8, 0), Reason::invalidValue},
        {pulse(9.8, -70), Reason::invalidValue},
        {pulse(9.8, inf), Reason::invalidValue},
        {pulse(std::nullopt), Reason::missingTimestamp},
        {pulse(-0.5), Reason::invalidTimestamp},
        {pulse(11), Reason::futureTimestamp},
        {pulse(7.4), Reason::stale},
        {pulse(9.8), Reason::pulseReady},
    };
    for (const auto& [p, expected] : pulseRows) {
        WorldInputRouter router;
        EXPECT_EQ(bodyOnly(router, 10, std::nullopt, p).pulseReason, expected) << toString(expected);
    }
}

TEST(WorldInputRouter, BadClocksRefuseTheUpdateAndKeepTheGains)
{
    WorldInputRouter router;
    EXPECT_EQ(eegOnly(router, 0, eeg(0)).reason, Reason::accumulatingEEG); // 0 itself is a valid time
    feedEEG(router, 0.5, 12, 1.0);
    // Twelve and a half seconds of windows at the highest trend, so the source acts and the glow
    // has already left 1; otherwise keeping the gains would prove nothing.
    const auto acting = eegOnly(router, 12.7, eeg(12.5, 1.0));
    ASSERT_EQ(acting.source, WorldInputSource::eegExperimental);
    ASSERT_GT(acting.localGlowGain, 1);

    for (const double bad : {-1.0, nan, inf, -inf}) {
        // Each bad time is tried on a copy, so all four start from the same acting state and the
        // original can go on to the rollback below.
        WorldInputRouter copy = router;
        const auto s = eegOnly(copy, bad, eeg(12.5, 1.0));
        EXPECT_EQ(s.reason, Reason::invalidClock) << bad;
        EXPECT_EQ(s.source, WorldInputSource::natural);
        EXPECT_EQ(s.eegReason, Reason::noData);
        EXPECT_FALSE(s.origin || s.sampleEnd || s.validSince);
        EXPECT_EQ(s.localGlowGain, acting.localGlowGain);
        EXPECT_EQ(s.audioGain, acting.audioGain);
    }

    // The clock goes back from 12.7 to 12.6. The time is valid in itself, so the reason differs
    // from `invalidClock`, but the gains are kept in the same way.
    const auto rolled = eegOnly(router, 12.6, eeg(12.5, 1.0));
    EXPECT_EQ(rolled.reason, Reason::clockRollback);
    EXPECT_EQ(rolled.eegContinuousSeconds, 0);
    EXPECT_EQ(rolled.localGlowGain, acting.localGlowGain);
    EXPECT_EQ(rolled.audioGain, acting.audioGain);

    // Every run was forgotten; the last good time stays the base, so the glow eases home from 12.7 on.
    const auto after = eegOnly(router, 13.7, eeg(13.5, 1.0));
    EXPECT_EQ(after.eegReason, Reason::accumulatingEEG);
    EXPECT_EQ(after.eegContinuousSeconds, 0);
    // One second has passed since 12.7. Had the rolled-back 12.6 become the base, the exponent
    // would be -1.1 / 8.
    EXPECT_NEAR(after.localGlowGain, 1 + (acting.localGlowGain - 1) * std::exp(-1.0 / 8), 1e-12);
}

// EEG every 0.5 s: it accumulates until ten seconds of windows, then acts; the glow follows a step later.
TEST(WorldInputRouter, EEGActsAfterTenContinuousSecondsAndMovesTheGainsNextUpdate)
{
    // The table holds checkpoints only; the loop feeds every window in between, since jumping from
    // 100.5 to 109.5 would break the run.
    WorldInputRouter router;
    struct Row {
        double windowEnd;
        Reason eegReason;
        double continuous;
    };
    const std::vector<Row> timeline = {
        {100.0, Reason::accumulatingEEG, 0},   {100.5, Reason::accumulatingEEG, 0.5},
        {109.5, Reason::accumulatingEEG, 9.5}, {110.0, Reason::eegReady, 10},
        {110.5, Reason::eegReady, 10.5},
    };
    WorldInputSnapshot s;
    for (double end = 100; end <= 110.5; end += 0.5) {
        s = eegOnly(router, end + 0.2, eeg(end, 0.75));
        for (const Row& row : timeline) {
            // Equality on doubles holds because these ends are multiples of 0.5.
            if (row.windowEnd == end) {
                EXPECT_EQ(s.eegReason, row.eegReason) << end;
                EXPECT_DOUBLE_EQ(s.eegContinuousSeconds, row.continuous) << end;
            }
        }
        if (end < 110) {
            EXPECT_EQ(s.source, WorldInputSource::natural);
            EXPECT_EQ(s.reason, Reason::accumulatingEEG);
            expectNeutralGains(s);
        }
    }
    EXPECT_EQ(s.source, WorldInputSource::eegExperimental);
    EXPECT_EQ(s.reason, Reason::eegReady);
    EXPECT_EQ(s.origin, WorldInputOrigin::live);
    EXPECT_EQ(s.sampleEnd, 110.5);
    EXPECT_EQ(s.validSince, 100.0);
    // First ready update at 110.2 asked for 1 + 0.12·0.5; advanced over 0.5 s at τ 12 (glow) and 12 (audio).
    const double k = 1 - std::exp(-0.5 / 12);
    EXPECT_NEAR(s.localGlowGain, 1 + 0.06 * k, 1e-12);
    EXPECT_NEAR(s.audioGain, 1 + 0.03 * k, 1e-12);
    EXPECT_EQ(s.motionGain, 1);
    EXPECT_EQ(s.pulsePeriod, 7.5);

    // One refused window ends the acting at once.
    const auto refused = eegOnly(router, 111.2, eeg(108.0, 0.75));
    EXPECT_EQ(refused.eegReason, Reason::stale);
    EXPECT_EQ(refused.source, WorldInputSource::natural);
    EXPECT_EQ(refused.reason, Reason::stale);
}

// Two separate gaps are measured: between window ends, and between the clock times at which the
// stream was seen. Either one above 2.5 s starts the run over.
TEST(WorldInputRouter, ContinuityRulesAsTimelines)
{
    struct Step {
        double at;
        std::optional<double> windowEnd;
        const char* stream;
        Reason expected;
        double continuous;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        {"windows 2.5 s apart continue the run",
         {{0.1, 0.0, "A", Reason::accumulatingEEG, 0}, {2.6, 2.5, "A", Reason::accumulatingEEG, 2.5}}},
        {"windows 3 s apart, each fresh, restart it",
         {{0.1, 0.0, "A", Reason::accumulatingEEG, 0}, {3.1, 3.0, "A", Reason::accumulatingEEG, 0}}},
        {"the same window seen again is accepted without being new",
         {{0.1, 0.0, "A", Reason::accumulatingEEG, 0},
          {0.6, 0.5, "A", Reason::accumulatingEEG, 0.5},
          {1.1, 0.5, "A", Reason::accumulatingEEG, 0.5},
          {1.6, 1.5, "A", Reason::accumulatingEEG, 1.5}}},
        {"an older window after a newer one is out of order and forgets the run",
         {{0.1, 0.0, "A", Reason::accumulatingEEG, 0},
          {1.1, 1.0, "A", Reason::accumulatingEEG, 1},
          {1.2, 0.5, "A", Reason::outOfOrder, 0},
          {1.3, 1.0, "A", Reason::outOfOrder, 0},
          {1.6, 1.5, "A", Reason::accumulatingEEG, 0}}},
        {"a window 0.2 s in the future forgets the run",
         {{0.1, 0.0, "A", Reason::accumulatingEEG, 0},
          {1.0, 1.2, "A", Reason::futureTimestamp, 0},
          {1.6, 1.5, "A", Reason::accumulatingEEG, 0}}},
        {"a new stream identity starts afresh, older times included",
         {{5.1, 5.0, "A", Reason::accumulatingEEG, 0},
          {6.1, 6.0, "A", Reason::accumulatingEEG, 1},
          {6.2, 4.5, "B", Reason::accumulatingEEG, 0},
          {6.6, 6.5, "B", Reason::accumulatingEEG, 2}}},
        {"nothing seen for over 2.5 s forgets the run though the windows are close",
         {{0.1, 0.0, "A", Reason::accumulatingEEG, 0}, {2.7, 0.5, "A", Reason::accumulatingEEG, 0}}},
        {"a repeat keeps the stream observed",
         {{0.1, 0.0, "A", Reason::accumulatingEEG, 0},
          {2.0, 0.0, "A", Reason::accumulatingEEG, 0},
          {2.7, 2.5, "A", Reason::accumulatingEEG, 2.5}}},
    };
    for (const Case& c : cases) {
        // Runs carry over between updates, so each timeline starts with a new router.
        WorldInputRouter router;
        for (const Step& step : c.steps) {
            const auto s = eegOnly(router, step.at, eeg(step.windowEnd, 0.5, live(step.stream)));
            EXPECT_EQ(s.eegReason, step.expected) << c.name << " at " << step.at;
            EXPECT_DOUBLE_EQ(s.eegContinuousSeconds, step.continuous) << c.name << " at " << step.at;
        }
    }
}

TEST(WorldInputRouter, TrendHoldsOnRepeatsAndResetsWithANewStream)
{
    // A repeat carrying another trend keeps the trend of the window when it was new.
    WorldInputRouter router;
    feedEEG(router, 0, 10, 1.0);
    // The copy gets the original trend on the same repeats. Equal snapshots at the end show that
    // the changed trend had no influence, without working out the gains by hand.
    WorldInputRouter same = router;
    for (const double at : {10.4, 11.0, 11.5}) {
        router.update(at, Policy::eeg, true, false, eeg(10, 0.0), std::nullopt, std::nullopt);
        same.update(at, Policy::eeg, true, false, eeg(10, 1.0), std::nullopt, std::nullopt);
    }
    EXPECT_EQ(router.snapshot().eegReason, Reason::eegReady);
    EXPECT_EQ(router.snapshot(), same.snapshot());
    EXPECT_GT(router.snapshot().localGlowGain, 1);

    // A new stream identity starts the trend at neutral again: its first window asks nothing until ready.
    WorldInputRouter other = router;
    // The new stream's trend is 1.0, but without a run of its own it can't act, even though the
    // router was acting a moment before.
    const auto renamed = other.update(12.0, Policy::eeg, true, false, eeg(11.9, 1.0, live("muse-B")),
                                      std::nullopt, std::nullopt);
    EXPECT_EQ(renamed.eegReason, Reason::accumulatingEEG);
    EXPECT_EQ(renamed.source, WorldInputSource::natural);

    // Switching the policy clears every run: EEG needs another ten seconds.
    const auto switched =
        router.update(11.5, Policy::automatic, true, false, eeg(11.4, 1.0), std::nullopt, std::nullopt);
    EXPECT_EQ(switched.eegReason, Reason::accumulatingEEG);
    EXPECT_EQ(switched.eegContinuousSeconds, 0);
}

TEST(WorldInputRouter, StillnessCountsFromTheFirstStillSample)
{
    WorldInputRouter router;
    struct Row {
        double sampleEnd;
        bool moving;
        Reason expected;
        double still;
    };
    const std::vector<Row> rows = {
        {0.0, true, Reason::moving, 0},
        {0.5, false, Reason::accumulatingStillness, 0},
        {10.0, false, Reason::accumulatingStillness, 9.5},
        {15.0, false, Reason::accumulatingStillness, 14.5},
        {15.5, false, Reason::still, 15},
        {16.0, true, Reason::moving, 0},
        {16.5, false, Reason::accumulatingStillness, 0},
    };
    // Points at the next checkpoint. It moves on only when a row is matched, so the check after
    // the loop catches a row that was never reached.
    std::size_t next = 0;
    for (double end = 0; end <= 16.5 + 1e-9; end += 0.5) {
        // Movement at 0.0 and 16.0 bounds the still stretch. Stillness counts from 0.5, so 15 s is
        // reached at 15.5, not at 15.0.
        const bool moving = end == 0.0 || end == 16.0;
        const auto s = bodyOnly(router, end + 0.1, motion(end, moving), std::nullopt);
        if (next < rows.size() && rows[next].sampleEnd == end) {
            EXPECT_EQ(s.motionReason, rows[next].expected) << end;
            EXPECT_DOUBLE_EQ(s.stillSeconds, rows[next].still) << end;
            ++next;
        }
        EXPECT_EQ(s.source, WorldInputSource::body) << "usable motion acts at once under the body policy";
        EXPECT_EQ(s.reason, Reason::bodyReady);
    }
    EXPECT_EQ(next, rows.size());

    // An observation gap over 1 s starts a new run; a motion sample 0.6 s old is stale.
    WorldInputRouter gap;
    bodyOnly(gap, 0.1, motion(0.0), std::nullopt);
    bodyOnly(gap, 0.6, motion(0.5), std::nullopt);
    // The samples are 0.9 s apart, but the clock moved from 0.6 to 1.8, a gap of 1.2 s, so it is
    // the time of observation that breaks the run.
    EXPECT_EQ(bodyOnly(gap, 1.8, motion(1.4), std::nullopt).stillSeconds, 0);
    EXPECT_EQ(bodyOnly(gap, 3.0, motion(2.4), std::nullopt).motionReason, Reason::stale);
}

TEST(WorldInputRouter, StillnessRequestsCalmerGainsUntilShortlyAfterItsSample)
{
    WorldInputRouter router;
    // Still from the first sample, so the fifteen seconds are complete at the 15.0 sample. The
    // next update then falls just past the moment when that request expires.
    for (double end = 0; end <= 15.0 + 1e-9; end += 0.5) {
        bodyOnly(router, end + 0.1, motion(end), std::nullopt);
    }
    const auto s =
        bodyOnly(router, 15.6, motion(15.5), std::nullopt); // `still` since the 15.0 sample at 15.1
    ASSERT_EQ(s.motionReason, Reason::still);
    // The request made at 15.1 expires at 15.0 + 0.5: 0.4 s eased toward it, then 0.1 s back toward neutral.
    const double toward = 1 - std::exp(-0.4 / 12);
    EXPECT_NEAR(s.motionGain, 1 + (0.9 - 1) * toward * std::exp(-0.1 / 8), 1e-12);
    EXPECT_NEAR(s.localGlowGain, 1 + (1.05 - 1) * toward * std::exp(-0.1 / 8), 1e-12);
    EXPECT_NEAR(s.audioGain, 1 + (0.965 - 1) * toward * std::exp(-0.1 / 12), 1e-12);
}

TEST(WorldInputRouter, PulseIsHeldToItsRangeAndSmoothed)
{
    struct Row {
        double bpm;
        double period;
    };
    // Rates are held to 45 to 150 bpm, mapped in a straight line onto periods of 9 down to 6. So
    // 30 gives the same 9 as 45, 200 the same 6 as 150, and the midpoint 97.5 gives 7.5.
    for (const Row row : {Row{200, 6}, Row{150, 6}, Row{30, 9}, Row{45, 9}, Row{97.5, 7.5}}) {
        WorldInputRouter router;
        bodyOnly(router, 1.0, std::nullopt, pulse(1.0, row.bpm));
        // Keep asking for the same period for a long while; the gain settles on the request.
        for (double t = 2; t < 400; t += 1) {
            bodyOnly(router, t, std::nullopt, pulse(t, row.bpm));
        }
        EXPECT_NEAR(router.snapshot().pulsePeriod, row.period, 1e-9) << row.bpm;
        EXPECT_EQ(router.snapshot().reason, Reason::bodyReady);
    }

    // The mean moves toward a new reading with τ 10 s; the period follows the mean, not the raw reading.
    const auto period = [](double mean) { return 9 - 3 * (mean - 45) / 105; };
    WorldInputRouter router;
    bodyOnly(router, 1.0, std::nullopt, pulse(1.0, 60));
    bodyOnly(router, 3.0, std::nullopt, pulse(3.0, 120));
    // A gain reflects a request one update later, so repeating the window shows the effect of the
    // 120 reading without adding another reading to the mean.
    const auto repeat = bodyOnly(router, 4.0, std::nullopt, pulse(3.0, 120)); // the same window again
    EXPECT_EQ(repeat.pulseReason, Reason::pulseReady);
    // `p1` is the period at 3.0, after two seconds toward the request for 60 bpm. By then the mean
    // has moved about 0.18 of the way to 120, to roughly 70.9, and the last second eases toward
    // that mean's period. The result is near 7.748.
    const double p1 = 7.5 + (period(60) - 7.5) * (1 - std::exp(-0.2));
    const double mean = 60 + 60 * (1 - std::exp(-0.2));
    EXPECT_NEAR(repeat.pulsePeriod, p1 + (period(mean) - p1) * (1 - std::exp(-0.1)), 1e-12);

    // A gap over 2.5 s restarts the mean at the new value.
    WorldInputRouter gap;
    bodyOnly(gap, 1.0, std::nullopt, pulse(1.0, 60));
    bodyOnly(gap, 4.0, std::nullopt, pulse(4.0, 150));
    const auto held = bodyOnly(gap, 5.0, std::nullopt, pulse(4.0, 150));
    EXPECT_EQ(held.pulseReason, Reason::pulseReady);
    // The first request lasts 2.5 s from its window at 1.0, so it ends at 3.5; the remaining half
    // second up to 4.0 goes back toward 7.5. At 4.0 the mean is 150 at once, which asks for 6
    // during the last second.
    double c = 7.5 + (period(60) - 7.5) * (1 - std::exp(-0.25)); // 2.5 s toward the first request
    c += (7.5 - c) * (1 - std::exp(-0.05));                      // 0.5 s back after it expired
    EXPECT_NEAR(held.pulsePeriod, c + (6 - c) * (1 - std::exp(-0.1)), 1e-12);

    // A refused reading forgets the mean and the run: the same window again is then out of order.
    WorldInputRouter refused;
    bodyOnly(refused, 1.0, std::nullopt, pulse(1.0, 60));
    // The refused reading carries the same window end as the good one. Without the refusal in
    // between, the third call would have been an accepted repeat.
    EXPECT_EQ(bodyOnly(refused, 1.5, std::nullopt, pulse(1.0, nan)).pulseReason, Reason::invalidValue);
    EXPECT_EQ(bodyOnly(refused, 2.0, std::nullopt, pulse(1.0, 60)).pulseReason, Reason::outOfOrder);
}

// Each row runs the same sixteen seconds of samples and compares the final snapshot. Beyond the
// source, the rows show that a stream the policy doesn't use keeps the reason `noData`.
TEST(WorldInputRouter, SourceSelectionUnderEachPolicy)
{
    const auto synthetic =
        WorldInputIdentity{WorldInputOrigin::synthetic, "world-input-preview", std::nullopt};
    const auto replay = WorldInputIdentity{WorldInputOrigin::replay, "world-input-preview", std::nullopt};
    struct Row {
        const char* name;
        Policy policy;
        bool preview;
        bool eegReady;
        bool still;
        WorldInputIdentity motionIdentity;
        WorldInputIdentity pulseIdentity;
        WorldInputSource source;
        Reason reason;
        Reason pulseReason;
    };
    const std::vector<Row> rows = {
        {"eeg ready under eeg", Policy::eeg, false, true, true, live(), live(),
         WorldInputSource::eegExperimental, Reason::eegReady, Reason::noData},
        {"eeg policy never uses the body", Policy::eeg, false, false, true, live(), live(),
         WorldInputSource::natural, Reason::noData, Reason::noData},
        {"automatic prefers ready eeg", Policy::automatic, false, true, true, live(), live(),
         WorldInputSource::eegExperimental, Reason::eegReady, Reason::pulseReady},
        {"automatic falls back to the body", Policy::automatic, false, false, true, live(), live(),
         WorldInputSource::body, Reason::bodyFallback, Reason::pulseReady},
        {"body policy", Policy::body, false, true, true, live(), live(), WorldInputSource::body,
         Reason::bodyReady, Reason::pulseReady},
        {"synthetic in preview acts as preview eeg", Policy::eeg, true, true, false, synthetic, synthetic,
         WorldInputSource::previewEEG, Reason::eegReady, Reason::noData},
        {"synthetic body in preview", Policy::body, true, false, true, synthetic, synthetic,
         WorldInputSource::previewBody, Reason::bodyReady, Reason::pulseReady},
        {"origins differ in preview: body acts on motion", Policy::body, true, false, true, live(), replay,
         WorldInputSource::previewBody, Reason::bodyReady, Reason::originMismatch},
        {"synthetic body outside preview", Policy::body, false, false, true, synthetic, synthetic,
         WorldInputSource::natural, Reason::previewRequired, Reason::previewRequired},
    };
    for (const Row& row : rows) {
        WorldInputRouter router;
        WorldInputSnapshot s;
        // EEG has no identity column: it follows the preview flag, since a synthetic stream would
        // be refused outside a preview.
        const WorldInputIdentity eegIdentity = row.preview ? synthetic : live();
        // Sixteen seconds is enough for both run-ups, ten for EEG and fifteen for stillness, so
        // the last snapshot is past all waiting.
        for (double end = 0; end <= 16 + 1e-9; end += 0.5) {
            const std::optional<WorldEEGInput> e =
                row.eegReady ? std::optional(eeg(end, 0.9, eegIdentity)) : std::nullopt;
            s = router.update(end + 0.1, row.policy, true, row.preview, e,
                              motion(end, !row.still, row.motionIdentity), pulse(end, 80, row.pulseIdentity));
        }
        EXPECT_EQ(s.source, row.source) << row.name;
        EXPECT_EQ(s.reason, row.reason) << row.name;
        EXPECT_EQ(s.pulseReason, row.pulseReason) << row.name;
        EXPECT_EQ(s.isPreview, row.preview) << row.name;
        if (row.source == WorldInputSource::body || row.source == WorldInputSource::previewBody) {
            // With the body acting, the origin and times come from the motion stream: the last
            // sample at 16.0 and a run that has been valid since the first at 0.0.
            EXPECT_EQ(s.origin, row.motionIdentity.origin) << row.name;
            EXPECT_EQ(s.sampleEnd, 16.0) << row.name;
            EXPECT_EQ(s.validSince, 0.0) << row.name;
        }
    }
}

TEST(WorldInputRouter, ReasonWithoutAnActingSourceRepeatsAStreamReason)
{
    WorldInputRouter router;
    // Motion is absent, so the overall reason falls to the pulse and its empty stream name.
    auto s = bodyOnly(router, 1, std::nullopt, pulse(0.9, 60, live("")));
    EXPECT_EQ(s.reason, Reason::invalidIdentity) << "body policy without motion names the pulse";
    s = bodyOnly(router, 2, motion(1.0), std::nullopt);
    EXPECT_EQ(s.reason, Reason::stale) << "body policy names the motion when it has data";
    s = router.update(3, Policy::automatic, true, false, std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(s.reason, Reason::noData);
}

// However inputs and clocks go, the published gains stay finite and within their bounds.
TEST(WorldInputRouter, FuzzedInputsKeepGainsInBounds)
{
    // The seed is fixed so that a failure can be repeated with the same standard library; the
    // distribution's exact output isn't set by the standard, so the totals at the end are loose
    // bounds.
    std::mt19937_64 rng(0x5eed1234);
    std::uniform_real_distribution<double> unit(0, 1);
    // Half the runs are noisy throughout; the others are mostly clean so runs last and gains reach far.
    double glitch = 1;
    // `pick` is a plain coin, while `fault` scales its chance with the current run's `glitch`. Use
    // `fault` for things that should be rare in the clean runs.
    const auto pick = [&](double p) { return unit(rng) < p; };
    const auto fault = [&](double p) { return unit(rng) < p * glitch; };
    const auto time = [&](double now) -> std::optional<double> {
        if (fault(0.03)) {
            return std::nullopt;
        }
        if (fault(0.02)) {
            return pick(0.5) ? nan : -inf;
        }
        // A normal time lies up to 0.4 s in the past, within every stream's age limit. A faulty
        // one ranges from 2 s in the future to 6 s in the past, which reaches the future, stale
        // and out-of-order cases.
        return now - (fault(0.1) ? unit(rng) * 8 - 2 : unit(rng) * 0.4);
    };
    const auto value = [&](double low, double high) -> std::optional<double> {
        if (fault(0.03)) {
            return std::nullopt;
        }
        if (fault(0.03)) {
            return pick(0.5) ? nan : inf;
        }
        return low + unit(rng) * (high - low);
    };
    const auto identity = [&] {
        const WorldInputOrigin origins[] = {WorldInputOrigin::live, WorldInputOrigin::synthetic,
                                            WorldInputOrigin::replay};
        // The stream name is sometimes empty and sometimes "other", so both refused identities and
        // changes of stream occur in the middle of a run.
        return WorldInputIdentity{fault(0.15) ? origins[rng() % 3] : WorldInputOrigin::live,
                                  fault(0.05) ? (pick(0.5) ? "" : "other") : "muse", std::nullopt};
    };

    int acting = 0;
    double widestGlow = 0;
    for (int run = 0; run < 40; ++run) {
        // Even runs use the full fault rates, odd runs a fiftieth of them. At full rates something
        // breaks too often for the ten and fifteen second run-ups to finish regularly.
        glitch = run % 2 == 0 ? 1.0 : 0.02;
        const double trendCentre = unit(rng);
        WorldInputRouter router;
        double now = unit(rng) * 100;
        Policy policy = Policy::automatic;
        for (int step = 0; step < 2000; ++step) {
            const double r = unit(rng);
            // The usual step is 0.1 to 0.5 s. Rarely the clock jumps ahead by up to 1000 s, which
            // tests easing over a long gap, or falls back by up to 5 s, which gives a rollback.
            now += fault(0.01) ? -unit(rng) * 5 : (r < 0.002 ? unit(rng) * 1000 : 0.1 + unit(rng) * 0.4);
            // The bad clock value goes into `at` alone; writing NaN to `now` would spoil every
            // later step of the run.
            double at = now;
            if (fault(0.005)) {
                at = pick(0.5) ? nan : -1;
            }
            if (fault(0.01)) {
                policy = allWorldInputPolicies[rng() % 4];
            }
            // Values in braces are evaluated left to right, so the random draws happen in a set
            // order. Turning these into ordinary call arguments would leave that order to the
            // compiler.
            const std::optional<WorldEEGInput> e =
                !fault(0.1)
                    ? std::optional(WorldEEGInput{identity(), !fault(0.05), !fault(0.1),
                                                  value(trendCentre - 0.7, trendCentre + 0.7), time(now)})
                    : std::nullopt;
            const std::optional<WorldMotionInput> m =
                !fault(0.1) ? std::optional(WorldMotionInput{identity(), !fault(0.05), !fault(0.1),
                                                             fault(0.2), time(now)})
                            : std::nullopt;
            const std::optional<WorldPulseInput> p =
                !fault(0.1) ? std::optional(WorldPulseInput{identity(), !fault(0.05), !fault(0.1),
                                                            value(-20, 260), time(now)})
                            : std::nullopt;
            const auto s = router.update(at, policy, !fault(0.03), fault(0.1), e, m, p);
            // Glow may move by 0.12 either way, motion by 0.1 and audio by 0.06. Finiteness is
            // tested too, so that a NaN is reported for what it is.
            ASSERT_TRUE(std::isfinite(s.localGlowGain) && s.localGlowGain >= 0.88 && s.localGlowGain <= 1.12);
            ASSERT_TRUE(std::isfinite(s.motionGain) && s.motionGain >= 0.9 && s.motionGain <= 1.1);
            ASSERT_TRUE(std::isfinite(s.audioGain) && s.audioGain >= 0.94 && s.audioGain <= 1.06);
            ASSERT_TRUE(std::isfinite(s.pulsePeriod) && s.pulsePeriod >= 6 && s.pulsePeriod <= 9);
            ASSERT_GE(s.eegContinuousSeconds, 0);
            ASSERT_GE(s.stillSeconds, 0);
            // An acting source carries an origin and the natural state has none, in both
            // directions and after refused clocks as well.
            ASSERT_EQ(s.source == WorldInputSource::natural, !s.origin.has_value());
            acting += s.source != WorldInputSource::natural;
            widestGlow = std::max(widestGlow, std::abs(s.localGlowGain - 1));
        }
    }
    // The inputs were good often enough for sources to act and the gains to move.
    EXPECT_GT(acting, 10000);
    EXPECT_GT(widestGlow, 0.04);
}

TEST(WorldInputRouter, ResetReturnsToTheInitialState)
{
    WorldInputRouter router;
    // Twelve seconds at the highest trend leaves a run, a last good time and moved gains behind,
    // so there is something in each of them to clear.
    feedEEG(router, 0, 12, 1.0);
    router.reset();
    // Comparing whole routers covers the remembered state as well, which the snapshot comparison
    // below would not show.
    EXPECT_EQ(router, WorldInputRouter());
    EXPECT_EQ(router.snapshot(), WorldInputSnapshot());
}

} // namespace
