#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HeadbandSynthetic.hpp"
#include "tessavin/headband/MuseSignalPipeline.hpp"

using synthetic::quality;
using synthetic::Session;
using tessavin::MuseSignalPipeline;
using tessavin::PhysiologyContact;

namespace {

// Fresh SDK evidence at every tick: contact precision and IsGood verdicts.
struct Evidence {
    std::vector<std::optional<double>> hsi{1.0, 1.0, 1.0, 1.0};
    std::vector<std::optional<double>> isGood{1.0, 1.0, 1.0, 1.0};
    bool sendHSI = true;
    bool sendIsGood = true;

    void install(Session& session)
    {
        session.beforeTick = [this](Session& s) {
            if (sendIsGood)
                s.pipeline.ingest(quality("isGood", s.now, isGood), s.now);
            if (sendHSI)
                s.pipeline.ingest(quality("hsiPrecision", s.now, hsi), s.now);
        };
    }
};

} // namespace

TEST(SDKQualityEvidence, ReportsMapToContactsVerdictsAndRejections)
{
    MuseSignalPipeline pipeline;
    pipeline.ingest(synthetic::deviceInfo("Muse 2", "21"), 10);
    pipeline.ingest(quality("hsiPrecision", 10, {1.0, 2.0, 4.0, 0.0}), 10);
    const auto& contact = pipeline.analyzer().snapshot().contact;
    EXPECT_EQ(contact,
              (std::array<PhysiologyContact, 4>{PhysiologyContact::good, PhysiologyContact::fair,
                                                PhysiologyContact::poor, PhysiologyContact::unknown}));
    pipeline.ingest(quality("hsiPrecision", 10, {4.6, 0.4, 1.0, 1.0}), 10);
    EXPECT_EQ(pipeline.analyzer().snapshot().contact[0], PhysiologyContact::unknown);
    EXPECT_EQ(pipeline.analyzer().snapshot().contact[1], PhysiologyContact::unknown);
    // An incomplete report leaves three contacts, which the analyzer refuses as a whole.
    pipeline.ingest(quality("hsiPrecision", 10, {1.0, 1.0, 1.0}), 10);
    EXPECT_EQ(pipeline.analyzer().snapshot().channelQuality[0], tessavin::PhysiologyQuality::discontinuity);

    pipeline.ingest(quality("isGood", 10, {0.5, 0.6, 1.0, 0.0}), 10);
    const auto& verdicts = pipeline.analyzer().snapshot().sdkSignalGood;
    EXPECT_EQ(verdicts, (std::array<std::optional<bool>, 4>{false, true, true, false}));
    pipeline.ingest(quality("isGood", 10, {1.0, 1.0, 1.0, 1.5}), 10);
    EXPECT_FALSE(pipeline.analyzer().snapshot().sdkSignalGood[0]);
    EXPECT_FALSE(pipeline.awaitingFreshSDKQualityEvidence());

    // Late or early reports are ignored entirely.
    pipeline.ingest(quality("hsiPrecision", 7.5, {3.0, 3.0, 3.0, 3.0}), 10);
    pipeline.ingest(quality("hsiPrecision", 10.2, {3.0, 3.0, 3.0, 3.0}), 10);
    EXPECT_NE(pipeline.analyzer().snapshot().contact[2], PhysiologyContact::poor);

    // Dropped data rejects its stream only when something was dropped.
    pipeline.ingest(quality("droppedEeg", 10, {0.0, 0.0}), 10);
    EXPECT_FALSE(pipeline.health().contains("eeg"));
    pipeline.ingest(quality("droppedEeg", 10, {0.0, 3.0}), 10);
    EXPECT_EQ(pipeline.health().at("eeg").reasons.at("sdkDropped"), 1);
    pipeline.ingest(quality("droppedAccel", 10, {1.0}), 10);
    EXPECT_EQ(pipeline.health().at("accel").lastReason, "sdkDropped");

    // A poor IR pulse verdict counts against "ppg" without changing its last outcome.
    auto heart = quality("isHeartGood", 10, {0.9, 0.3});
    heart.channels = std::vector<std::string>{"RED", "IR"};
    pipeline.ingest(heart, 10);
    EXPECT_EQ(pipeline.health().at("ppg").reasons.at("sdkPulseQuality"), 1);
    EXPECT_EQ(pipeline.health().at("ppg").lastReason, "waiting");
    EXPECT_EQ(pipeline.analyzer().snapshot().pulse.reason, "SDK 标记 IR 脉搏质量不足");
    MuseSignalPipeline athena;
    athena.ingest(synthetic::deviceInfo("Muse S Athena", "1031"), 10);
    athena.ingest(heart, 10);
    EXPECT_FALSE(athena.health().contains("ppg"));
}

TEST(SDKQualityEvidence, HeadbandTakenOffStartsOneNewSegment)
{
    Session session("Muse 2", "21");
    session.run(2);
    auto off = quality("artifact", session.now);
    off.headbandOn = false;
    session.pipeline.ingest(off, session.now);
    EXPECT_EQ(session.pipeline.referenceGeneration(), 1u);
    EXPECT_TRUE(session.pipeline.awaitingFreshSDKQualityEvidence());
    session.pipeline.ingest(off, session.now);
    EXPECT_EQ(session.pipeline.referenceGeneration(), 1u);
    // EEG keeps being accepted but the analyzer waits for fresh evidence.
    const auto before = session.pipeline.health().at("eeg").accepted;
    session.run(1);
    EXPECT_GT(session.pipeline.health().at("eeg").accepted, before);
    EXPECT_FALSE(session.snapshot().windowEnd);
    session.pipeline.tick(session.now + 0.01);
    EXPECT_EQ(session.pipeline.feedbackReason(), "等待新的 HSI 与 SDK IsGood 质量证据");
}

TEST(AthenaGate, GuardStartsAtTheFirstEvidenceAndReArmsOnFreshEvidence)
{
    // A classic model never starts the guard.
    Session classic("Muse 2", "21");
    Evidence classicEvidence;
    classicEvidence.install(classic);
    classic.run(5);
    EXPECT_FALSE(classic.pipeline.awaitingFreshSDKQualityEvidence());
    EXPECT_FALSE(classic.pipeline.sdkEEGQualityAdvisory());

    // A stale report does not start it either.
    Session stale("Muse S Athena", "1031");
    stale.run(3);
    stale.pipeline.ingest(quality("isGood", stale.now - 2.5, {1.0, 1.0, 1.0, 1.0}), stale.now);
    EXPECT_FALSE(stale.pipeline.awaitingFreshSDKQualityEvidence());

    Session session("Muse S Athena", "1031");
    Evidence evidence;
    evidence.install(session);
    session.run(0.6);
    EXPECT_TRUE(session.pipeline.awaitingFreshSDKQualityEvidence()); // EEG not yet continuous for 1 s
    EXPECT_FALSE(session.snapshot().windowEnd);
    session.run(1);
    EXPECT_FALSE(session.pipeline.awaitingFreshSDKQualityEvidence());
    session.run(3);
    EXPECT_EQ(session.snapshot().usableEEGChannels.size(), 4u);

    // With the guard on, an EEG sample that breaks the timeline re-arms the gate.
    auto broken = synthetic::eegSample({1, 2, 3, 4}, 1'000'000, session.now);
    broken.sdkTimestamp.reset();
    EXPECT_FALSE(session.pipeline.ingest(broken, session.now));
    EXPECT_TRUE(session.pipeline.awaitingFreshSDKQualityEvidence());
    EXPECT_EQ(session.pipeline.feedbackReason(), "等待新的 HSI 与 SDK IsGood 质量证据");
    session.run(3);
    EXPECT_FALSE(session.pipeline.awaitingFreshSDKQualityEvidence());

    // With the guard on, a gyroscope silent for 0.5 s makes the evidence stale at the next tick.
    session.sendMotion = false;
    session.run(1);
    EXPECT_TRUE(session.pipeline.awaitingFreshSDKQualityEvidence());
    session.sendMotion = true;
    session.run(3);
    EXPECT_FALSE(session.pipeline.awaitingFreshSDKQualityEvidence());
}

TEST(AthenaGate, PersistentSDKOnlyRejectionTurnsIntoAnAdvisory)
{
    Session session("Muse S Athena", "1031");
    Evidence evidence;
    evidence.install(session);
    session.run(4);
    ASSERT_FALSE(session.pipeline.awaitingFreshSDKQualityEvidence());

    // IsGood now rejects three channels that every other check finds clean.
    evidence.isGood = {0.2, 0.2, 0.2, 1.0};
    const double rejectedFrom = session.now;
    double advisoryAt = 0;
    session.beforeTick = [&](Session& s) {
        s.pipeline.ingest(quality("isGood", s.now, evidence.isGood), s.now);
        s.pipeline.ingest(quality("hsiPrecision", s.now, evidence.hsi), s.now);
        if (!advisoryAt && s.pipeline.sdkEEGQualityAdvisory())
            advisoryAt = s.now;
    };
    session.run(14);
    ASSERT_TRUE(session.pipeline.sdkEEGQualityAdvisory());
    EXPECT_GE(advisoryAt - rejectedFrom, 8.0);
    EXPECT_LE(advisoryAt - rejectedFrom, 11.0);
    EXPECT_TRUE(session.snapshot().sdkSignalQualityAdvisory);
    EXPECT_EQ(session.snapshot().usableEEGChannels.size(), 4u);
    EXPECT_NE(session.snapshot().signalReason.find("Athena SDK IsGood 严格门控"), std::string::npos);

    // Without fresh contact evidence the advisory falls and the gate re-arms.
    evidence.sendHSI = false;
    session.beforeTick = [&](Session& s) {
        s.pipeline.ingest(quality("isGood", s.now, evidence.isGood), s.now);
    };
    session.run(3);
    EXPECT_FALSE(session.pipeline.sdkEEGQualityAdvisory());
    EXPECT_TRUE(session.pipeline.awaitingFreshSDKQualityEvidence());
    EXPECT_FALSE(session.snapshot().sdkSignalQualityAdvisory);
}

TEST(AthenaGate, APauseOfMoreThanFourSecondsStartsTheRejectedWindowCountAgain)
{
    // Six seconds of IsGood rejecting what every other check finds clean, then clean verdicts for a while,
    // then rejections again: after a short pause the count goes on and the advisory comes within a second;
    // after a pause of more than 4 s the count starts over and needs another 8 s.
    struct Case {
        double pause;
        bool advisoryAtOnce;
    };
    for (const auto& c : {Case{2.0, true}, Case{4.5, false}}) {
        Session session("Muse S Athena", "1031");
        Evidence evidence;
        evidence.install(session);
        session.run(4);
        ASSERT_FALSE(session.pipeline.awaitingFreshSDKQualityEvidence());
        evidence.isGood = {0.2, 0.2, 0.2, 1.0};
        session.run(6);
        EXPECT_FALSE(session.pipeline.sdkEEGQualityAdvisory()) << c.pause;
        evidence.isGood = {1.0, 1.0, 1.0, 1.0};
        session.run(c.pause);
        evidence.isGood = {0.2, 0.2, 0.2, 1.0};
        session.run(1);
        EXPECT_EQ(session.pipeline.sdkEEGQualityAdvisory(), c.advisoryAtOnce) << c.pause;
        if (c.advisoryAtOnce)
            continue;
        session.run(6.5);
        EXPECT_FALSE(session.pipeline.sdkEEGQualityAdvisory()) << c.pause;
        session.run(6);
        EXPECT_TRUE(session.pipeline.sdkEEGQualityAdvisory()) << c.pause;
        EXPECT_FALSE(session.pipeline.awaitingFreshSDKQualityEvidence()) << c.pause;
    }
}
