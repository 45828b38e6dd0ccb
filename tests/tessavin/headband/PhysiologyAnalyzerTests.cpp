#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "HeadbandSynthetic.hpp"
#include "tessavin/headband/PhysiologyAnalyzer.hpp"

using tessavin::PhysiologyAnalyzer;
using tessavin::PhysiologyArtifact;
using tessavin::PhysiologyContact;
using tessavin::PhysiologyQuality;
using tessavin::PhysiologySignalBlocker;
using tessavin::PhysiologySnapshot;

namespace {

using Values = std::array<std::optional<double>, 4>;
using Verdicts = std::array<std::optional<bool>, 4>;
using Contacts = std::array<PhysiologyContact, 4>;

// EEG straight into an analyzer, with still-head motion beside it when asked.
struct Feeder {
    PhysiologyAnalyzer analyzer;
    synthetic::EEGSignal signal;
    double t = 100;
    bool motion = false;
    double nextMotion = 100;

    // A channel given a fixed value here reads that value instead of the signal.
    Values held{};

    void sample(double time)
    {
        auto v = signal.at(time);
        Values values{v[0], v[1], v[2], v[3]};
        for (std::size_t c = 0; c < 4; ++c) {
            if (held[c])
                values[c] = held[c];
        }
        analyzer.ingestEEG(values, time, 256);
    }
    void samples(int count)
    {
        for (int i = 0; i < count; ++i) {
            while (motion && nextMotion <= t) {
                analyzer.ingestMotion(std::vector<double>{0, 0, 1}, std::vector<double>{0.5, 0.2, -0.1},
                                      nextMotion);
                nextMotion += 1.0 / 52;
            }
            sample(t);
            t += 1.0 / 256;
        }
    }
    double last() const { return t - 1.0 / 256; }
    const PhysiologySnapshot& snapshot() const { return analyzer.snapshot(); }
};

bool all(const PhysiologySnapshot& s, PhysiologyQuality q)
{
    for (auto each : s.channelQuality) {
        if (each != q)
            return false;
    }
    return true;
}

} // namespace

TEST(PhysiologyAnalyzerIntake, NeutralSnapshotAtStartAndAfterReset)
{
    Feeder feeder;
    EXPECT_EQ(feeder.snapshot(), PhysiologySnapshot());
    feeder.motion = true;
    feeder.samples(600);
    feeder.analyzer.setHeadbandOn(true);
    feeder.analyzer.startCalibration(std::nullopt);
    EXPECT_NE(feeder.snapshot(), PhysiologySnapshot());
    feeder.analyzer.reset();
    EXPECT_EQ(feeder.snapshot(), PhysiologySnapshot());

    PhysiologySnapshot snapshot;
    snapshot.usableEEGChannels = {2};
    EXPECT_FALSE(snapshot.eegAvailable());
    snapshot.usableEEGChannels = {2, 3};
    EXPECT_TRUE(snapshot.eegAvailable());
}

TEST(PhysiologyAnalyzerIntake, AnEstimateIsAvailableExactlyWhenItsTrendIsKnown)
{
    using tessavin::PhysiologyTrend;
    const std::pair<PhysiologyTrend, bool> rows[] = {{PhysiologyTrend::unknown, false},
                                                     {PhysiologyTrend::lower, true},
                                                     {PhysiologyTrend::similar, true},
                                                     {PhysiologyTrend::higher, true}};
    for (const auto& [trend, available] : rows) {
        tessavin::PhysiologyEstimate estimate;
        estimate.trend = trend;
        EXPECT_EQ(estimate.isAvailable(), available) << label(trend);
    }
    // The neutral snapshot knows nothing yet.
    EXPECT_FALSE(PhysiologySnapshot().mind.isAvailable());
    EXPECT_FALSE(PhysiologySnapshot().focus.isAvailable());
}

TEST(PhysiologyAnalyzerIntake, FramingToleranceDecidesWhetherARunContinues)
{
    struct Case {
        double offset;
        bool continues;
    };
    for (const auto& c : {Case{0, true}, Case{0.0017, true}, Case{-0.0017, true}, Case{0.0018, false},
                          Case{-0.0018, false}}) {
        Feeder feeder;
        feeder.samples(255);
        feeder.sample(feeder.last() + 1.0 / 256 + c.offset);
        EXPECT_EQ(feeder.snapshot().windowEnd.has_value(), c.continues) << c.offset;
        if (!c.continues) {
            EXPECT_TRUE(all(feeder.snapshot(), PhysiologyQuality::discontinuity)) << c.offset;
        }
    }

    // The same time again is dropped; the run goes on from the older sample.
    Feeder repeat;
    repeat.samples(255);
    repeat.sample(repeat.last());
    EXPECT_TRUE(all(repeat.snapshot(), PhysiologyQuality::discontinuity));
    EXPECT_EQ(repeat.snapshot().signalBlocker, PhysiologySignalBlocker::streamGap);
    repeat.samples(256);
    EXPECT_TRUE(repeat.snapshot().windowEnd);
}

TEST(PhysiologyAnalyzerIntake, RateValueAndHeadbandEdges)
{
    Feeder feeder;
    feeder.analyzer.ingestEEG(Values{1, 2, 3, 4}, 10, 256.0009);
    EXPECT_TRUE(all(feeder.snapshot(), PhysiologyQuality::waiting));
    feeder.analyzer.ingestEEG(Values{1, 2, 3, 4}, 10 + 1.0 / 256, 256.001);
    EXPECT_TRUE(all(feeder.snapshot(), PhysiologyQuality::invalidMetadata));
    EXPECT_EQ(feeder.snapshot().signalReason, "时间或采样率不支持");
    feeder.analyzer.ingestEEG(Values{1, 2, 3, 4}, 11, NAN);
    EXPECT_TRUE(all(feeder.snapshot(), PhysiologyQuality::invalidMetadata));
    feeder.analyzer.ingestEEG(std::vector<std::optional<double>>{1, 2, 3}, 12, 256);
    EXPECT_TRUE(all(feeder.snapshot(), PhysiologyQuality::invalidMetadata));

    Feeder values;
    values.analyzer.ingestEEG(Values{999'999.9, 1, 1, 1}, 10, 256);
    EXPECT_EQ(values.snapshot().channelQuality[0], PhysiologyQuality::waiting);
    values.analyzer.ingestEEG(Values{1'000'000, 1, std::nullopt, 1}, 10 + 1.0 / 256, 256);
    EXPECT_EQ(values.snapshot().channelQuality[0], PhysiologyQuality::missing);
    EXPECT_EQ(values.snapshot().channelQuality[2], PhysiologyQuality::missing);
    EXPECT_EQ(values.snapshot().channelQuality[1], PhysiologyQuality::waiting);

    Feeder off;
    off.analyzer.setHeadbandOn(false);
    off.samples(800);
    EXPECT_TRUE(all(off.snapshot(), PhysiologyQuality::contactPoor));
    EXPECT_FALSE(off.snapshot().windowEnd);
    EXPECT_EQ(off.snapshot().signalBlocker, PhysiologySignalBlocker::contact);
}

TEST(PhysiologyAnalyzerIntake, StalenessAtTicks)
{
    for (double delay : {2.0, 2.01}) {
        Feeder feeder;
        feeder.samples(600);
        feeder.analyzer.tick(feeder.last() + delay);
        EXPECT_EQ(all(feeder.snapshot(), PhysiologyQuality::stale), delay > 2) << delay;
    }
}

TEST(PhysiologyAnalyzerQuality, SDKVerdictsBeforeAndAfterTheFirstSample)
{
    Feeder early;
    early.analyzer.setSDKSignalQuality(Verdicts{true, false, true, true}, std::nullopt, false);
    EXPECT_EQ(early.snapshot().channelQuality[1], PhysiologyQuality::sdkSignalRejected);
    EXPECT_EQ(early.snapshot().channelQuality[0], PhysiologyQuality::waiting);
    early.samples(1);
    // Applied at the first sample's time: that very frame is masked.
    EXPECT_EQ(early.snapshot().channelQuality[1], PhysiologyQuality::sdkSignalRejected);
    EXPECT_EQ(early.snapshot().sdkSignalGood[1], false);

    Feeder later;
    later.samples(512);
    ASSERT_EQ(later.snapshot().usableEEGChannels.size(), 4u);
    later.analyzer.setSDKSignalQuality(Verdicts{true, false, true, true}, later.last(), false);
    EXPECT_EQ(later.snapshot().usableEEGChannels, (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(later.snapshot().channelQuality[1], PhysiologyQuality::sdkSignalRejected);

    // Outside the reference span (more than 5 s back or 0.5 s ahead) a verdict is ignored.
    Feeder outside;
    outside.samples(512);
    outside.analyzer.setSDKSignalQuality(Verdicts{false, false, false, false}, outside.last() + 0.6, false);
    EXPECT_EQ(outside.snapshot().usableEEGChannels.size(), 4u);
    EXPECT_FALSE(outside.snapshot().sdkSignalGood[0]);
}

TEST(PhysiologyAnalyzerQuality, AdvisoryModeOnlyRejectsChannelsWithoutUsableContact)
{
    Feeder feeder;
    feeder.samples(512);
    feeder.analyzer.setContact(
        std::span<const PhysiologyContact>(Contacts{PhysiologyContact::good, PhysiologyContact::fair,
                                                    PhysiologyContact::unknown, PhysiologyContact::unknown}));
    feeder.analyzer.setSDKSignalQuality(Verdicts{false, false, false, true}, feeder.last(), true);
    EXPECT_EQ(feeder.snapshot().usableEEGChannels, (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(feeder.snapshot().channelQuality[2], PhysiologyQuality::sdkSignalRejected);
    EXPECT_TRUE(feeder.snapshot().sdkSignalQualityAdvisory);
    EXPECT_NE(feeder.snapshot().signalReason.find("当前仅作警告"), std::string::npos);

    // Strict verdicts leave masks; turning advisory mode on removes them.
    Feeder strict;
    strict.samples(512);
    strict.analyzer.setSDKSignalQuality(Verdicts{true, false, true, true}, strict.last(), false);
    EXPECT_EQ(strict.snapshot().usableEEGChannels.size(), 3u);
    strict.analyzer.setSDKSignalQuality(Verdicts{true, true, true, true}, strict.last(), true);
    EXPECT_EQ(strict.snapshot().usableEEGChannels.size(), 4u);
}

TEST(PhysiologyAnalyzerQuality, ContactListsAndHeadbandState)
{
    Feeder feeder;
    feeder.samples(512);
    feeder.analyzer.setContact(
        std::span<const std::optional<bool>>(Verdicts{true, false, std::nullopt, true}));
    const auto& s = feeder.snapshot();
    EXPECT_EQ(s.contact[1], PhysiologyContact::poor);
    EXPECT_EQ(s.contactGood[0], true);
    EXPECT_EQ(s.contactGood[1], false);
    EXPECT_FALSE(s.contactGood[2]);
    EXPECT_EQ(s.channelQuality[1], PhysiologyQuality::contactPoor);
    EXPECT_EQ(s.usableEEGChannels, (std::vector<int>{0, 2, 3}));
    feeder.analyzer.setContact(
        std::span<const PhysiologyContact>(std::vector<PhysiologyContact>{PhysiologyContact::good}));
    EXPECT_TRUE(all(feeder.snapshot(), PhysiologyQuality::invalidMetadata));

    // Only the first "off" discards calibration progress.
    Feeder headband;
    headband.analyzer.setHeadbandOn(true);
    headband.analyzer.setHeadbandOn(false);
    headband.analyzer.startCalibration(std::nullopt);
    EXPECT_TRUE(headband.snapshot().calibration.isCollecting);
    headband.analyzer.setHeadbandOn(false);
    EXPECT_TRUE(headband.snapshot().calibration.isCollecting);
    EXPECT_EQ(headband.snapshot().pulse.reason, "头带未佩戴");
    headband.analyzer.setHeadbandOn(std::nullopt);
    EXPECT_FALSE(headband.snapshot().headbandOn);
}

TEST(PhysiologyAnalyzerQuality, ArtifactsMaskTheirSpans)
{
    // A blink inside the newest window masks it for every channel, without holding later work.
    Feeder blink;
    blink.samples(512);
    blink.analyzer.markArtifact(PhysiologyArtifact::blink, blink.last() - 0.5);
    EXPECT_TRUE(all(blink.snapshot(), PhysiologyQuality::motion));
    blink.samples(512); // two fresh windows past the ±0.25 s mask
    EXPECT_EQ(blink.snapshot().usableEEGChannels.size(), 4u);

    Feeder motion;
    motion.samples(512);
    motion.analyzer.markArtifact(PhysiologyArtifact::motion, motion.last());
    EXPECT_TRUE(all(motion.snapshot(), PhysiologyQuality::motion));
    EXPECT_EQ(motion.snapshot().signalReason, "明显头部运动，等待干净子窗");
    EXPECT_EQ(motion.snapshot().signalBlocker, PhysiologySignalBlocker::artifact);
    EXPECT_EQ(motion.snapshot().pulse.reason, "运动期间暂停脉搏估计");

    // The jaw clench holds motion-sensitive work for 0.5 s: no channel counts as usable inside it.
    Feeder jaw;
    jaw.motion = true;
    jaw.samples(768);
    const double clench = jaw.last();
    EXPECT_EQ(jaw.analyzer.usableEEGChannelsIgnoringSDKQuality(clench).size(), 0u); // no contact known yet
    jaw.analyzer.setContact(std::span<const PhysiologyContact>(Contacts{
        PhysiologyContact::good, PhysiologyContact::good, PhysiologyContact::good, PhysiologyContact::good}));
    EXPECT_EQ(jaw.analyzer.usableEEGChannelsIgnoringSDKQuality(clench).size(), 4u);
    jaw.analyzer.markArtifact(PhysiologyArtifact::jawClench, clench);
    EXPECT_EQ(jaw.snapshot().pulse.reason, "咬牙期间暂停脉搏估计");
    EXPECT_EQ(jaw.analyzer.usableEEGChannelsIgnoringSDKQuality(clench + 0.5).size(), 0u);
    // Past the hold the two older windows, clear of the ±0.5 s mask, count again.
    EXPECT_EQ(jaw.analyzer.usableEEGChannelsIgnoringSDKQuality(clench + 0.51).size(), 4u);
    // Motion data older than 2 s also empties the list.
    EXPECT_TRUE(jaw.analyzer.usableEEGChannelsIgnoringSDKQuality(clench + 2.1).empty());
}

TEST(PhysiologyAnalyzerMasks, MergeNeighboursAndCollapseBeyondTheLimit)
{
    // One mask on TP10 at 99..100, then a stream of masks on TP9/AF7. Later EEG at 101.1 on TP10 is
    // masked only if the masks collapsed into one covering span.
    auto tp10AfterMasks = [](int count, double spacing, bool alternate) {
        PhysiologyAnalyzer analyzer;
        analyzer.setSDKSignalQuality(Verdicts{true, true, true, false}, 100, false);
        for (int k = 1; k <= count; ++k) {
            const bool first = !alternate || k % 2 == 0;
            analyzer.setSDKSignalQuality(Verdicts{!first, first, true, true}, 100 + k * spacing, false);
        }
        analyzer.ingestEEG(Values{1, 2, 3, 4}, 101.1, 256);
        return analyzer.snapshot().channelQuality[3];
    };
    EXPECT_EQ(tp10AfterMasks(127, 0.01, true), PhysiologyQuality::waiting);           // 128 masks
    EXPECT_EQ(tp10AfterMasks(128, 0.01, true), PhysiologyQuality::sdkSignalRejected); // 129 collapse
    // Masks over the same channels 1/256 s apart merge into one, so hundreds never reach the limit.
    EXPECT_EQ(tp10AfterMasks(300, 1.0 / 256, false), PhysiologyQuality::waiting);
}

TEST(PhysiologyAnalyzerMasks, PrunedAgainstTheLatestKnownTime)
{
    // An SDK mask over AF7 from 99 to 100, laid down before any time is known; a tick then moves the
    // reference time, and an EEG frame at 99.5 shows whether the mask survived.
    auto af7At99_5 = [](std::optional<double> observer) {
        PhysiologyAnalyzer analyzer;
        analyzer.setSDKSignalQuality(Verdicts{true, false, true, true}, 100, false);
        if (observer)
            analyzer.tick(*observer);
        analyzer.ingestEEG(Values{1, 2, 3, 4}, 99.5, 256);
        return analyzer.snapshot().channelQuality[1];
    };
    EXPECT_EQ(af7At99_5(std::nullopt), PhysiologyQuality::sdkSignalRejected);
    EXPECT_EQ(af7At99_5(105.0), PhysiologyQuality::sdkSignalRejected); // ends exactly 5 s back: kept
    EXPECT_EQ(af7At99_5(105.01), PhysiologyQuality::waiting);          // ends further back: dropped

    // Masks reaching more than 1 s past the reference are cut to end 0.5 s after it; masks starting more
    // than 0.5 s after it are dropped. The first EEG frame at 100 sets the reference; a second frame probes.
    struct Case {
        double maskEnd; // the mask spans maskEnd − 1 to maskEnd
        double probe;
        PhysiologyQuality expected;
    };
    const Case cases[] = {
        {101.0, 101.0, PhysiologyQuality::sdkSignalRejected}, // ends exactly 1 s past: left whole
        {101.5, 101.2, PhysiologyQuality::discontinuity},     // cut to end at 100.5
        {101.5, 100.5, PhysiologyQuality::sdkSignalRejected}, // the cut end itself is still covered
        {102.0, 101.2, PhysiologyQuality::discontinuity},     // starts 1 s past: dropped
    };
    for (const auto& c : cases) {
        PhysiologyAnalyzer analyzer;
        analyzer.setSDKSignalQuality(Verdicts{true, false, true, true}, c.maskEnd, false);
        analyzer.ingestEEG(Values{1, 2, 3, 4}, 100, 256);
        analyzer.ingestEEG(Values{1, 2, 3, 4}, c.probe, 256); // too far on: the run restarts here
        EXPECT_EQ(toString(analyzer.snapshot().channelQuality[1]), toString(c.expected))
            << c.maskEnd << " " << c.probe;
    }

    // An artifact hold reaching more than 1 s past the reference is forgotten at the next prune.
    auto heldAfterTick = [](double clench) {
        PhysiologyAnalyzer analyzer;
        analyzer.markArtifact(PhysiologyArtifact::jawClench, clench); // no reference yet: taken as given
        analyzer.tick(100);
        analyzer.ingestPPG(1000, 100.1, 64);
        return analyzer.snapshot().pulse.reason == "运动／伪迹期间暂停脉搏估计";
    };
    EXPECT_TRUE(heldAfterTick(100.5));   // hold until 101.0, exactly 1 s past: kept
    EXPECT_FALSE(heldAfterTick(100.51)); // hold until 101.01: forgotten
}

TEST(PhysiologyBaseline, ChosenChannelsAreCheckedAndHeldToTheBaseline)
{
    // A list with fewer than two distinct channels, or one outside 0 to 3, is refused.
    for (const auto& channels : {std::vector<int>{1, 1}, std::vector<int>{0, 4}, std::vector<int>{-1, 2}}) {
        Feeder refused;
        refused.motion = true;
        refused.samples(768);
        ASSERT_EQ(refused.snapshot().usableEEGChannels.size(), 4u);
        refused.analyzer.startCalibration(channels);
        EXPECT_TRUE(all(refused.snapshot(), PhysiologyQuality::invalidMetadata))
            << channels[0] << channels[1];
        EXPECT_EQ(refused.snapshot().signalReason, "时间或采样率不支持");
        EXPECT_EQ(refused.snapshot().calibration, tessavin::PhysiologyCalibration());
    }

    // A baseline fixed on TP9 and AF7 waits when AF7 goes flat, even with AF8 and TP10 usable.
    Feeder fixed;
    fixed.motion = true;
    fixed.samples(256);
    fixed.analyzer.startCalibration(std::vector<int>{1, 0});
    EXPECT_TRUE(fixed.snapshot().calibration.isCollecting);
    fixed.samples(36 * 256);
    ASSERT_TRUE(fixed.snapshot().calibration.isReady);
    EXPECT_EQ(fixed.snapshot().focus.channels, (std::vector<std::string>{"TP9", "AF7"}));
    EXPECT_EQ(fixed.snapshot().focus.trend, tessavin::PhysiologyTrend::similar);
    fixed.held[1] = 5.0;
    fixed.samples(3 * 256);
    EXPECT_EQ(fixed.snapshot().usableEEGChannels, (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(fixed.snapshot().channelQuality[1], PhysiologyQuality::flatline);
    EXPECT_EQ(fixed.snapshot().focus.trend, tessavin::PhysiologyTrend::unknown);
    EXPECT_EQ(fixed.snapshot().focus.reason, "固定基线通道暂不可用；保留其他通道的频谱");
    EXPECT_EQ(fixed.snapshot().focus.channels, (std::vector<std::string>{"TP9", "AF7"}));
}
