#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "HeadbandSynthetic.hpp"
#include "tessavin/headband/EyeClosureEstimator.hpp"
#include "tessavin/headband/PhysiologyAnalyzer.hpp"

using tessavin::EEGBandPowers;
using tessavin::EyeClosureEstimator;
using tessavin::EyeObservationState;
using tessavin::EyeReferenceStage;
using tessavin::PhysiologyAnalyzer;
using tessavin::PhysiologyQuality;
using tessavin::PhysiologySnapshot;

namespace {

// Band powers of one second of synthetic EEG: an alpha rhythm of the given amplitude over theta, beta and
// noise.
EEGBandPowers syntheticBands(double alphaMicrovolts, synthetic::Random& random)
{
    std::vector<double> x(256);
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double t = static_cast<double>(i) / 256.0;
        x[i] = alphaMicrovolts * std::sin(2 * std::numbers::pi * 10 * t) +
               4 * std::sin(2 * std::numbers::pi * 6 * t) + 4 * std::sin(2 * std::numbers::pi * 20 * t) +
               1.5 * random.gaussian();
    }
    return PhysiologyAnalyzer::integrateBands(PhysiologyAnalyzer::oneSidedPSD(x, 256), 1);
}

// Band powers whose window value ln(alpha / (theta + beta)) is `value` (up to the 1e-8 guards).
EEGBandPowers bandsForValue(double value)
{
    return {1, 0.5, std::exp(value), 0.5, 0.2};
}

// An analysis window ending at `end` (uptime, 4 s long, 1 s steps) with these bands on TP9 and TP10.
PhysiologySnapshot window(double end, const EEGBandPowers& tp9,
                          std::optional<EEGBandPowers> tp10 = std::nullopt)
{
    PhysiologySnapshot snapshot;
    snapshot.headbandOn = true;
    snapshot.motion.isFresh = true;
    snapshot.windowEnd = end;
    snapshot.windowStart = end - 4;
    snapshot.usableEEGChannels = {0, 1, 2, 3};
    snapshot.channelQuality.fill(PhysiologyQuality::good);
    snapshot.channelBands = {tp9, tp9, tp9, tp10.value_or(tp9)};
    return snapshot;
}

kit::Date wallAt(double end)
{
    return kit::Date{5000 + end};
}

// Builds a finished reference from windows one second apart; returns the last window end used.
double buildReference(EyeClosureEstimator& eyes,
                      const std::function<EEGBandPowers(bool closed, double end)>& bands)
{
    double end = 100;
    eyes.beginOpenReference(std::nullopt);
    while (eyes.stage() == EyeReferenceStage::collectingOpen && end < 200) {
        eyes.observe(window(end, bands(false, end)), wallAt(end), true);
        end += 1;
    }
    EXPECT_TRUE(eyes.beginClosedReference(end - 1));
    while (eyes.stage() == EyeReferenceStage::collectingClosed && end < 400) {
        eyes.observe(window(end, bands(true, end)), wallAt(end), true);
        end += 1;
    }
    return end - 1;
}

} // namespace

TEST(EyeClosureEstimator, ReferenceFromSyntheticAlphaThenConfirmedClassification)
{
    EyeClosureEstimator eyes;
    synthetic::Random random(17);
    double end = 100;
    eyes.beginOpenReference(std::nullopt);
    int windowsSeen = 0;
    while (eyes.stage() == EyeReferenceStage::collectingOpen) {
        eyes.observe(window(end, syntheticBands(5, random)), wallAt(end), true);
        end += 1;
        ++windowsSeen;
    }
    // Only windows that start after the last accepted one ends count: 4 s windows sliding by 1 s.
    EXPECT_EQ(eyes.acceptedOpen(), 12);
    EXPECT_EQ(windowsSeen, 45);
    EXPECT_EQ(eyes.channel(), "TP9");
    EXPECT_EQ(eyes.stage(), EyeReferenceStage::needsClosed);
    EXPECT_EQ(eyes.state(), EyeObservationState::unknown);

    ASSERT_TRUE(eyes.beginClosedReference(end - 1));
    while (eyes.stage() == EyeReferenceStage::collectingClosed) {
        eyes.observe(window(end, syntheticBands(25, random)), wallAt(end), true);
        end += 1;
    }
    ASSERT_EQ(eyes.stage(), EyeReferenceStage::ready);
    EXPECT_GT(*eyes.referenceContrast(), 1.0);
    EXPECT_EQ(eyes.state(), EyeObservationState::unknown);

    // Three consecutive closed windows confirm, dated at the first of them.
    const double firstClosed = end;
    for (int i = 0; i < 2; ++i, end += 1) {
        eyes.observe(window(end, syntheticBands(25, random)), wallAt(end), true);
        EXPECT_EQ(eyes.state(), EyeObservationState::unknown);
    }
    eyes.observe(window(end, syntheticBands(25, random)), wallAt(end), true);
    EXPECT_EQ(eyes.state(), EyeObservationState::closed);
    EXPECT_EQ(eyes.stateChangedAt(), wallAt(firstClosed));

    // The edges of the hysteresis: in between clears a pending candidate, so the three must be consecutive.
    const double threshold = *eyes.threshold();
    auto feed = [&](double value) {
        end += 1;
        eyes.observe(window(end, bandsForValue(value)), wallAt(end), true);
    };
    feed(threshold - 0.056);
    feed(threshold - 0.056);
    feed(threshold - 0.05); // votes for nothing
    feed(threshold - 0.056);
    feed(threshold - 0.056);
    EXPECT_EQ(eyes.state(), EyeObservationState::closed);
    feed(threshold - 0.056);
    EXPECT_EQ(eyes.state(), EyeObservationState::open);
    feed(threshold + 0.0551);
    feed(threshold + 0.0551);
    feed(threshold + 0.0551);
    EXPECT_EQ(eyes.state(), EyeObservationState::closed);
}

TEST(EyeClosureEstimator, ContrastDecidesWhetherTheReferenceIsReady)
{
    struct Row {
        double contrast;
        double spread; // each reference alternates ± spread around its median
        EyeReferenceStage expected;
    };
    for (const Row& row : {Row{0.29, 0, EyeReferenceStage::insufficientContrast},
                           Row{0.31, 0, EyeReferenceStage::ready}, Row{0.6, 0.195, EyeReferenceStage::ready},
                           Row{0.6, 0.205, EyeReferenceStage::insufficientContrast}}) {
        EyeClosureEstimator eyes;
        // Accepted windows lie 4 s apart, so the sign alternates between them.
        buildReference(eyes, [&](bool closed, double end) {
            const double sign = static_cast<int>(end / 4) % 2 ? 1 : -1;
            return bandsForValue((closed ? row.contrast : 0) + sign * row.spread);
        });
        EXPECT_EQ(eyes.stage(), row.expected) << row.contrast << " " << row.spread;
        EXPECT_NEAR(*eyes.referenceContrast(), row.contrast, 1e-6);
        EXPECT_EQ(eyes.threshold().has_value(), row.expected == EyeReferenceStage::ready);
    }
}

TEST(EyeClosureEstimator, RepeatedSkippedAndUnusableWindows)
{
    EyeClosureEstimator eyes;
    double end = buildReference(eyes, [](bool closed, double) { return bandsForValue(closed ? 1 : 0); });
    ASSERT_EQ(eyes.stage(), EyeReferenceStage::ready);
    auto closedAt = [&](double windowEnd, double wall) {
        eyes.observe(window(windowEnd, bandsForValue(1)), kit::Date{wall}, true);
    };
    for (int i = 0; i < 3; ++i) {
        end += 1;
        closedAt(end, 5000 + end);
    }
    ASSERT_EQ(eyes.state(), EyeObservationState::closed);
    const double lastValidWall = 5000 + end;

    // The same window again is not counted; repeated for more than 4 s it goes stale, dated at the last
    // valid.
    closedAt(end + 0.1, lastValidWall + 3);
    EXPECT_EQ(eyes.state(), EyeObservationState::closed);
    closedAt(end + 0.2, lastValidWall + 4.5);
    EXPECT_EQ(eyes.state(), EyeObservationState::unknown);
    EXPECT_EQ(eyes.stateChangedAt(), kit::Date{lastValidWall});

    // Skipped windows break the run, then the new window is counted: the confirmation starts over.
    for (int i = 0; i < 3; ++i) {
        end += 1;
        closedAt(end, 5000 + end);
    }
    ASSERT_EQ(eyes.state(), EyeObservationState::closed);
    end += 2; // 2 s > 1.75 steps
    closedAt(end, 5000 + end);
    EXPECT_EQ(eyes.state(), EyeObservationState::unknown);
    end += 1;
    closedAt(end, 5000 + end);
    end += 1;
    closedAt(end, 5000 + end);
    EXPECT_EQ(eyes.state(), EyeObservationState::closed);

    // Moving, stale data or a single usable channel make the estimate unknown without touching the reference.
    auto moving = window(end + 1, bandsForValue(1));
    moving.motion.moving = true;
    eyes.observe(moving, wallAt(end + 1), true);
    EXPECT_EQ(eyes.state(), EyeObservationState::unknown);
    EXPECT_EQ(eyes.stage(), EyeReferenceStage::ready);
    eyes.observe(window(end + 2, bandsForValue(1)), wallAt(end + 2), false);
    EXPECT_EQ(eyes.state(), EyeObservationState::unknown);
    EXPECT_FALSE(eyes.beginClosedReference(end)); // only from needsClosed
    EXPECT_EQ(eyes.stage(), EyeReferenceStage::ready);
    // A date that is not a number changes nothing.
    eyes.observe(window(end + 3, bandsForValue(1)), kit::Date{std::nan("")}, true);
    EXPECT_FALSE(eyes.lastValidAt());
}

TEST(EyeClosureEstimator, ElectrodeLossAndHeadbandOff)
{
    EyeClosureEstimator eyes;
    double end = buildReference(eyes, [](bool closed, double) { return bandsForValue(closed ? 1 : 0); });
    ASSERT_EQ(eyes.channel(), "TP9");
    for (int i = 0; i < 3; ++i) {
        end += 1;
        eyes.observe(window(end, bandsForValue(1)), wallAt(end), true);
    }
    ASSERT_EQ(eyes.state(), EyeObservationState::closed);

    // TP9 loses quality: unknown, even though TP10 is good; the electrode is not switched.
    end += 1;
    auto lost = window(end, bandsForValue(1));
    lost.channelQuality[0] = PhysiologyQuality::contactPoor;
    lost.channelBands[0].reset();
    eyes.observe(lost, wallAt(end), true);
    EXPECT_EQ(eyes.state(), EyeObservationState::unknown);
    EXPECT_EQ(eyes.channel(), "TP9");

    // Taking the headband off forgets the reference.
    auto off = window(end + 1, bandsForValue(1));
    off.headbandOn = false;
    eyes.observe(off, wallAt(end + 1), true);
    EXPECT_EQ(eyes.stage(), EyeReferenceStage::none);
    EXPECT_FALSE(eyes.channel());

    // With nothing established it changes nothing.
    EyeClosureEstimator idle;
    idle.observe(off, wallAt(1), true);
    EXPECT_EQ(idle.stage(), EyeReferenceStage::none);
    EXPECT_FALSE(idle.stateChangedAt());
    // A TP9-less headband picks TP10 for a new reference.
    EyeClosureEstimator right;
    right.beginOpenReference(std::nullopt);
    auto noTP9 = window(10, bandsForValue(0));
    noTP9.channelQuality[0] = PhysiologyQuality::flatline;
    right.observe(noTP9, wallAt(10), true);
    EXPECT_EQ(right.channel(), "TP10");
    EXPECT_EQ(right.acceptedOpen(), 1);
}
