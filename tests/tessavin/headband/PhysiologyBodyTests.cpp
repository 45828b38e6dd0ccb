/*
 * Drives the physiology analyzer with synthetic optical, acceleration and rotation samples and
 * checks the snapshot it leaves behind: pulse estimate, motion state, channel quality and blood
 * oxygen. The pulse tests mostly go through a feeder that interleaves two sample streams on one
 * continuing clock, while the edge tests hand-place a few samples on either side of a limit.
 * Timestamps are passed in explicitly, so freshness and gaps depend on the fed times and not on
 * the wall clock. Reasons are compared as exact text, so rewording one in the analyzer breaks
 * these tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "HeadbandSynthetic.hpp"
#include "tessavin/headband/PhysiologyAnalyzer.hpp"

using tessavin::PhysiologyAnalyzer;
using tessavin::PhysiologyQuality;

namespace {

using Vector = std::vector<double>;

// Optical samples at 64 Hz beside still-head motion at 52 Hz, straight into an analyzer.
struct PulseFeeder {
    // State carries over between calls of seconds(): index and nextMotion keep running, so
    // seconds(10) twice feeds one unbroken 20 s stream. Set motionStart before the first call.
    PhysiologyAnalyzer analyzer;
    synthetic::PulseSignal pulse;
    double start = 200;
    double motionStart = 200;
    long index = 0;
    double nextMotion = 200;
    std::vector<double> validWindows; // windowSeconds of each successful attempt

    explicit PulseFeeder(double bpm) { pulse.bpm = bpm; }

    void seconds(double duration)
    {
        const long count = std::lround(duration * 64);
        for (long i = 0; i < count; ++i, ++index) {
            const double t = start + static_cast<double>(index) / 64;
            // Motion due up to and including t goes in before the optical sample at t, so motion
            // coverage never trails the optical stream by a full motion period.
            while (nextMotion <= t) {
                if (nextMotion >= motionStart)
                    analyzer.ingestMotion(Vector{0, 0, 1}, Vector{0.5, 0.2, -0.1}, nextMotion);
                // This advances even for samples withheld before motionStart; otherwise the loop
                // would never end.
                nextMotion += 1.0 / 52;
            }
            const bool wasValid = analyzer.snapshot().pulse.isValid;
            // A copy, because the next ingest changes the snapshot and the old windowEnd is needed
            // for comparison.
            const auto before = analyzer.snapshot().pulse;
            analyzer.ingestPPG(pulse.at(t), t, 64);
            const auto& after = analyzer.snapshot().pulse;
            // A valid result persists between attempts, so a changed windowEnd marks a new one.
            // Without that test every optical sample would add an entry.
            if (after.isValid && (!wasValid || after.windowEnd != before.windowEnd))
                validWindows.push_back(after.windowSeconds);
        }
    }
    const tessavin::PhysiologyPulse& result() const { return analyzer.snapshot().pulse; }
};

} // namespace

TEST(PhysiologyPulseEstimate, RecoversHeartRatesFromASyntheticPulse)
{
    for (double bpm : {45.0, 60.0, 120.0}) {
        PulseFeeder feeder(bpm);
        feeder.seconds(40);
        // ASSERT rather than EXPECT, since the next line dereferences the optional rate.
        ASSERT_TRUE(feeder.result().isValid) << bpm << " " << feeder.result().reason;
        EXPECT_NEAR(*feeder.result().candidateBPM, bpm, 2.0) << bpm;
        EXPECT_EQ(feeder.result().reason, "实验性光学脉搏估计；PRV 不等于 ECG-HRV");
    }
}

TEST(PhysiologyPulseEstimate, WindowGrowsSecondBySecondAndVariabilityNeedsThirtySeconds)
{
    PulseFeeder feeder(60);
    feeder.seconds(10);
    ASSERT_TRUE(feeder.result().isValid);
    EXPECT_EQ(feeder.result().windowSeconds, 10);
    EXPECT_FALSE(feeder.result().prvRMSSDMilliseconds);
    feeder.seconds(10);
    EXPECT_FALSE(feeder.result().prvRMSSDMilliseconds); // 20 s window: peaks span under 30 s
    feeder.seconds(32);
    ASSERT_TRUE(feeder.result().prvRMSSDMilliseconds);
    EXPECT_LT(*feeder.result().prvRMSSDMilliseconds, 50); // a steady synthetic pulse barely varies
    // The calls add up to 52 s with one attempt a second from second 10: 31 windows of 10 to 40 s,
    // then 12 more held at the 40 s cap, 43 in all. Exact equality also catches a skipped or
    // doubled attempt.
    std::vector<double> expected;
    for (int s = 10; s <= 40; ++s)
        expected.push_back(s);
    for (int i = 0; i < 12; ++i)
        expected.push_back(40);
    EXPECT_EQ(feeder.validWindows, expected);

    // At 45 beats a minute the first 10 s hold too few beats between the skipped ends.
    PulseFeeder slow(45);
    slow.seconds(10);
    EXPECT_FALSE(slow.result().isValid);
    EXPECT_EQ(slow.result().reason, "脉搏峰不足或间期不可信");
}

TEST(PhysiologyPulseEstimate, IntakeEdges)
{
    struct Case {
        const char* name;
        double rate;
        double gap;
        std::string reason; // empty: still accumulating
    };
    // Each pair brackets a limit. At 64 Hz a period is 0.0156 s, so a gap of 0.02 s (1.28 periods)
    // still counts as continuous and 0.024 s (1.54 periods) does not. An equal timestamp is
    // refused as out of order.
    const std::vector<Case> cases{
        {"rate 63.9995", 63.9995, 1.0 / 64, ""},
        {"rate 63.99", 63.99, 1.0 / 64, "脉搏缺失或采样率不支持"},
        {"gap 0.02", 64, 0.02, ""},
        {"gap 0.024", 64, 0.024, "脉搏数据不连续"},
        {"same time", 64, 0, "脉搏数据乱序"},
    };
    for (const auto& c : cases) {
        PhysiologyAnalyzer analyzer;
        analyzer.ingestPPG(1000, 10, 64);
        analyzer.ingestPPG(1001, 10 + c.gap, c.rate);
        const auto& pulse = analyzer.snapshot().pulse;
        EXPECT_EQ(pulse.reason, c.reason.empty() ? "等待连续脉搏数据" : c.reason) << c.name;
        EXPECT_FALSE(pulse.isValid);
    }

    // Samples up to and including the end of an artifact hold are refused.
    PhysiologyAnalyzer held;
    held.ingestMotion(Vector{0, 0, 1}, Vector{0, 0, 0}, 10);
    held.markArtifact(tessavin::PhysiologyArtifact::jawClench, 10);
    held.ingestPPG(1000, 10.5, 64);
    EXPECT_EQ(held.snapshot().pulse.reason, "运动／伪迹期间暂停脉搏估计");
    held.ingestPPG(1000, 10.5 + 1.0 / 64, 64);
    EXPECT_EQ(held.snapshot().pulse.reason, "运动／伪迹期间暂停脉搏估计"); // only the reason stays
}

TEST(PhysiologyPulseEstimate, MotionCoverageMustSpanTheOpticalWindow)
{
    PulseFeeder late(60);
    // The first motion sample delivered is at 200 + 11/52, about 0.21 s after the optical start.
    // Twelve seconds is below the 40 s cap, so the window still begins at 200 and the missing
    // stretch counts.
    late.motionStart = 200.2;
    late.seconds(12);
    EXPECT_EQ(late.result().reason, "运动数据缺失或不稳定");

    PulseFeeder inTime(60);
    // Here motion begins at 200 + 5/52, about 0.1 s late, which is tolerated.
    inTime.motionStart = 200.08;
    inTime.seconds(12);
    EXPECT_TRUE(inTime.result().isValid);

    // A tick more than 2 s after the last optical sample empties the window.
    inTime.analyzer.tick(inTime.start + 12 + 2.5);
    // The last optical sample was at 200 + 767/64, so the tick at 214.5 finds it about 2.52 s old.
    EXPECT_EQ(inTime.result().reason, "脉搏数据过期");
}

TEST(PhysiologyMotionAnalysis, MovementAndContinuityEdges)
{
    struct Case {
        double length;
        bool moving;
    };
    // Both samples carry the same vector, so there is no jerk and the length alone decides. The
    // allowed distance from 1 g lies between 0.11 and 0.13 on either side.
    for (const auto& c : {Case{1.13, true}, Case{1.11, false}, Case{0.87, true}, Case{0.89, false}}) {
        PhysiologyAnalyzer analyzer;
        analyzer.ingestMotion(Vector{0, 0, c.length}, Vector{0, 0, 0}, 10);
        analyzer.ingestMotion(Vector{0, 0, c.length}, std::nullopt, 10.02);
        EXPECT_EQ(analyzer.snapshot().motion.moving, c.moving) << c.length;
    }

    PhysiologyAnalyzer analyzer;
    analyzer.ingestMotion(Vector{0, 0, 1}, Vector{1, 1, 1}, 10);
    EXPECT_TRUE(analyzer.snapshot().motion.isFresh);
    analyzer.ingestMotion(Vector{0, 1}, std::nullopt, 10.02);      // two elements: ignored
    analyzer.ingestMotion(Vector{0, NAN, 1}, std::nullopt, 10.04); // not finite: ignored
    analyzer.ingestMotion(Vector{0, 0, 1.5}, std::nullopt, 9.9);   // older: dropped
    // Had the late 1.5 g sample been taken, both this check and the next would fail.
    EXPECT_EQ(analyzer.snapshot().motion.accelerationG, (Vector{0, 0, 1}));
    EXPECT_FALSE(analyzer.snapshot().motion.moving);
    // The length is √1.04, about 1.02 g, well inside the length limit, so the change from the
    // previous vector is what triggers movement.
    analyzer.ingestMotion(Vector{0.2, 0, 1}, std::nullopt, 10.06); // jerk 0.2 g: moving
    EXPECT_TRUE(analyzer.snapshot().motion.moving);
    // Motion marks the EEG channel quality even though no EEG was fed.
    EXPECT_EQ(analyzer.snapshot().channelQuality[0], PhysiologyQuality::motion);
    analyzer.ingestMotion(std::nullopt, Vector{30, 0, 0}, 10.08); // fast rotation: moving
    EXPECT_TRUE(analyzer.snapshot().motion.moving);

    for (double gap : {2.0, 2.5}) {
        PhysiologyAnalyzer gapped;
        gapped.ingestMotion(Vector{0, 0, 1}, std::nullopt, 10);
        gapped.ingestPPG(1000, 10, 64);
        gapped.ingestMotion(Vector{0, 0, 1}, std::nullopt, 10 + gap);
        // Comparing against gap > 2 tests both directions: exactly 2.0 s must leave the pulse
        // reason and channel quality alone, while 2.5 s must reset both.
        EXPECT_EQ(gapped.snapshot().pulse.reason == "加速度流中断，重新积累", gap > 2) << gap;
        EXPECT_EQ(gapped.snapshot().channelQuality[0] == PhysiologyQuality::discontinuity, gap > 2) << gap;
    }
}

TEST(PhysiologyMotionAnalysis, BloodOxygenSlotTakesOnlyPlausibleValues)
{
    PhysiologyAnalyzer analyzer;
    EXPECT_EQ(analyzer.snapshot().spo2.source, "未接入");
    // A refused reading leaves percent empty instead of storing the value, and does not block the
    // later one. The upper end is inclusive, as 100 is accepted.
    analyzer.ingestSpO2(69.9, "adapter", "");
    EXPECT_FALSE(analyzer.snapshot().spo2.isValid);
    EXPECT_FALSE(analyzer.snapshot().spo2.percent);
    EXPECT_EQ(analyzer.snapshot().spo2.reason, "SpO₂ 缺失或质量不足");
    analyzer.ingestSpO2(100, "adapter", "");
    EXPECT_TRUE(analyzer.snapshot().spo2.isValid);
    EXPECT_EQ(analyzer.snapshot().spo2.reason, "来自已验证的 SpO₂ 适配器");
}
