/*
 * Feeds synthetic Muse sessions through the signal pipeline and checks two results: the trend
 * measured against a personal baseline, and the bookkeeping of observed time. Most tests build a
 * Session, whose run() advances session time while data flows, then compare the analyzer's
 * momentary state from snapshot() with the confirmed trend from pipeline.feedback(). Order
 * matters: a trend needs a finished calibration, so the signal is changed only after the baseline
 * has been collected. The coverage test also ticks a bare pipeline by hand, which lets it check
 * each booked interval exactly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "HeadbandSynthetic.hpp"
#include "tessavin/headband/MuseSignalPipeline.hpp"
#include "tessavin/headband/PhysiologyAnalyzer.hpp"

using synthetic::quality;
using synthetic::Session;
using tessavin::MuseSignalPipeline;
using tessavin::PhysiologyAnalyzer;
using tessavin::PhysiologyContext;
using tessavin::PhysiologyTrend;

namespace {

// Adds up the time booked under a reason. Callers add interpretedSeconds and expect
// observedSeconds, so an interval lost or booked twice would show as a difference.
double reasonTotal(const tessavin::MuseCoverage& coverage)
{
    double sum = 0;
    for (const auto& [reason, seconds] : coverage.reasonSeconds)
        sum += seconds;
    return sum;
}

// Runs a calibration from the start of a clean session until the baseline is ready.
double calibrate(Session& session)
{
    session.run(1);
    session.pipeline.calibrate();
    EXPECT_EQ(session.pipeline.feedbackReason(), "正在校准");
    const double started = session.now;
    // The 60 s limit is in session time: a baseline that never becomes ready ends the loop and
    // fails the caller's isReady check instead of hanging. Steps of 0.5 s also set the resolution
    // of the returned duration.
    while (!session.snapshot().calibration.isReady && session.now < started + 60)
        session.run(0.5);
    return session.now - started;
}

} // namespace

TEST(PersonalBaseline, ThirtyTwoCleanSecondsMakeABaselineAndTrendsFollowIt)
{
    Session session("Muse 2", "21");
    const double took = calibrate(session);
    const auto& calibration = session.snapshot().calibration;
    EXPECT_TRUE(calibration.isReady);
    EXPECT_FALSE(calibration.isCollecting);
    EXPECT_EQ(calibration.independentWindowCount, 32);
    EXPECT_EQ(calibration.cleanSeconds, 32);
    // The time since calibrate() exceeds the 32 clean seconds by one to three seconds, so
    // readiness takes a little longer than the clean time itself.
    EXPECT_GE(took, 33);
    EXPECT_LE(took, 35);

    // The same signal reads as similar, and is confirmed once it held over window ends 2 s apart.
    session.run(4);
    EXPECT_EQ(session.snapshot().focus.trend, PhysiologyTrend::similar);
    EXPECT_EQ(session.snapshot().focus.channels, (std::vector<std::string>{"TP9", "AF7", "AF8", "TP10"}));
    EXPECT_EQ(session.pipeline.feedback(), PhysiologyTrend::similar);
    EXPECT_EQ(session.pipeline.feedbackReason(), "连续新窗口确认 · 相对本次基线");

    // More beta lifts focus; the old confirmed trend stays until the new one has held for 2 s of windows.
    session.eeg.tones = {{10, 20}, {20, 14}, {6, 3}};
    bool sawOldWhileNewWaited = false;
    // The hook looks at the state during run(), because the moment when the momentary trend is
    // already higher but the confirmed one is still similar has passed by the time run(8) returns.
    session.beforeTick = [&](Session& s) {
        if (s.snapshot().focus.trend == PhysiologyTrend::higher &&
            s.pipeline.feedback() == PhysiologyTrend::similar) {
            sawOldWhileNewWaited = true;
        }
    };
    session.run(8);
    EXPECT_EQ(session.snapshot().focus.trend, PhysiologyTrend::higher);
    EXPECT_GT(*session.snapshot().baselineStandardizedDifference, 1);
    EXPECT_EQ(session.pipeline.feedback(), PhysiologyTrend::higher);
    EXPECT_TRUE(sawOldWhileNewWaited);

    const auto& coverage = session.pipeline.coverage();
    EXPECT_GT(coverage.interpretedSeconds, 5);
    EXPECT_NEAR(coverage.observedSeconds, coverage.interpretedSeconds + reasonTotal(coverage), 1e-9);
    // Calibration alone took at least 33 s, and time without a usable baseline is booked under
    // this reason, hence more than 30.
    EXPECT_GT(coverage.reasonSeconds.at("interpretationUnavailable"), 30); // the calibration time

    // Taking the headband off discards the baselines.
    session.pipeline.setContext(PhysiologyContext::eyesClosedRecovery);
    EXPECT_EQ(session.pipeline.feedbackReason(), "情境已改变");
    EXPECT_FALSE(session.snapshot().calibration.isReady);
    // Baselines belong to a context: the other context has none, and switching back finds the
    // first one intact. This also shows that the later loss comes from the headband report and not
    // from the switch.
    session.pipeline.setContext(PhysiologyContext::eyesOpenWork);
    EXPECT_TRUE(session.snapshot().calibration.isReady);
    auto off = quality("artifact", session.now);
    off.headbandOn = false;
    session.pipeline.ingest(off, session.now);
    EXPECT_FALSE(session.snapshot().calibration.isReady);
}

TEST(PersonalBaseline, SteadyMainsLineOnEveryChannelStillReachesTheBaseline)
{
    // A home recording with no notch filter: a 50 Hz line stronger than the alpha rhythm on all four
    // channels.
    Session session("Muse 2", "21");
    // The line is added to the session's existing tones before calibrating, so baseline and later
    // windows both contain it and the comparison stays similar.
    session.eeg.tones.push_back({50, 30});
    calibrate(session);
    EXPECT_TRUE(session.snapshot().calibration.isReady);
    EXPECT_EQ(session.snapshot().calibration.cleanSeconds, 32);
    session.run(4);
    EXPECT_EQ(session.snapshot().usableEEGChannels, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(session.snapshot().focus.channels, (std::vector<std::string>{"TP9", "AF7", "AF8", "TP10"}));
    EXPECT_EQ(session.pipeline.feedback(), PhysiologyTrend::similar);
}

TEST(PersonalBaseline, EstimatesWithoutBaselineAndWithUnusableBaselineChannels)
{
    Session session("Muse 2", "21");
    session.run(4);
    EXPECT_EQ(session.snapshot().focus.reason, "信号可用，请先建立当前情境的个人基线");
    // Without a baseline the feature is still computed; only its interpretation waits, with the
    // reason asking for a calibration.
    EXPECT_TRUE(session.snapshot().focus.experimentalLogFeature);
    EXPECT_EQ(session.snapshot().experimentalLogRatio, session.snapshot().focus.experimentalLogFeature);

    // Without motion data nothing is interpreted.
    Session still("Muse 2", "21");
    still.sendMotion = false;
    still.run(4);
    EXPECT_EQ(still.snapshot().focus.reason, "运动数据缺失或过期，暂停解释");

    struct Edge {
        double z;
        PhysiologyTrend trend;
    };
    // The cutoffs are exclusive on both sides: exactly 1.0 or -1.0 still reads as similar, while
    // 1.0001 is higher and -1.0001 is lower.
    for (const auto& e : {Edge{1.0, PhysiologyTrend::similar}, Edge{1.0001, PhysiologyTrend::higher},
                          Edge{-1.0, PhysiologyTrend::similar}, Edge{-1.0001, PhysiologyTrend::lower}}) {
        EXPECT_EQ(PhysiologyAnalyzer::trendForStandardizedDifference(e.z), e.trend) << e.z;
    }
}

TEST(PipelineCoverage, TickIntervalsAreBookedByStage)
{
    MuseSignalPipeline pipeline;
    // The first tick has no predecessor, so it books nothing; a second tick at the same time adds
    // an interval of zero.
    pipeline.tick(10);
    EXPECT_EQ(pipeline.coverage(), tessavin::MuseCoverage());
    pipeline.tick(10);
    EXPECT_EQ(pipeline.coverage().observedSeconds, 0);
    // From 10 to 12 the interval is 2 s and is booked as observerGap, while the following 0.5 s
    // step counts as noData.
    pipeline.tick(12);
    EXPECT_EQ(pipeline.coverage().observedSeconds, 2);
    EXPECT_EQ(pipeline.coverage().reasonSeconds.at("observerGap"), 2);
    pipeline.tick(12.5);
    EXPECT_EQ(pipeline.coverage().reasonSeconds.at("noData"), 0.5);
    // Time running backwards books nothing: the total stays at 2 + 0.5 = 2.5 s.
    pipeline.tick(11);
    EXPECT_EQ(pipeline.feedbackReason(), "观察时间倒退");
    EXPECT_EQ(pipeline.coverage().observedSeconds, 2.5);

    // With ticks every 0.5 s over clean data every stage is credited once warm.
    Session session("Muse 2", "21");
    session.run(10);
    const auto& coverage = session.pipeline.coverage();
    EXPECT_EQ(coverage.observedSeconds, 10);
    EXPECT_GE(coverage.receivedSeconds, 9);
    EXPECT_GE(coverage.analyzableSeconds, 7);
    EXPECT_EQ(coverage.interpretedSeconds, 0); // no baseline yet
    EXPECT_NEAR(coverage.observedSeconds, coverage.interpretedSeconds + reasonTotal(coverage), 1e-12);
    EXPECT_TRUE(coverage.reasonSeconds.contains("timelineWarming"));

    auto json = kit::toJson(coverage);
    EXPECT_EQ(kit::fromJson<tessavin::MuseCoverage>(json), coverage);
    // A missing key must make decoding throw, not silently read as zero.
    json.erase("analyzableSeconds");
    EXPECT_THROW(kit::fromJson<tessavin::MuseCoverage>(json), kit::JsonDecodingError);
    const auto& health = session.pipeline.health().at("eeg");
    EXPECT_EQ(kit::fromJson<tessavin::MuseStreamHealth>(kit::toJson(health)), health);
}
