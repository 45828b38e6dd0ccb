/*
 * Checks how headband frames turn into previews: a preview becomes usable once three accepted
 * frames have filled the window, and a rejected frame pulls it back toward neutral. The engine
 * tests go through mode, fault and tick, while the gate tests hand frames built by frame()
 * straight to process(). Time is passed in as an argument, so nothing sleeps. Engine and gate
 * remember earlier calls, so the order of the calls matters and uptimes must rise unless a test
 * wants a rejection.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tessavin/headband/SensorEngine.hpp"

using tessavin::SensorEngine;
using tessavin::SensorFault;
using tessavin::SensorFrame;
using tessavin::SensorMode;
using tessavin::SensorOrigin;
using tessavin::SensorPreview;
using tessavin::SensorQuality;
using tessavin::SensorQualityGate;
using tessavin::SensorSimulator;

namespace {

const kit::Date wall{800'000'000};

// The samples depend only on uptime and intensity, so a test can compute them again later. The
// stream name is the same for each frame, which leaves sequence and uptime to order them.
SensorFrame frame(std::uint64_t sequence, double uptime, double intensity = 0.8)
{
    return SensorFrame(sequence, wall, uptime, SensorOrigin::synthetic,
                       SensorSimulator::waveform(uptime, intensity), intensity, SensorQuality::valid,
                       std::nullopt, "synthetic-demo", 32, std::nullopt);
}

} // namespace

TEST(SensorEngine, OffIsNeutralAndSyntheticBecomesUsableOnItsThirdTick)
{
    SensorEngine engine;
    // Fault and intensity are set while the mode is still off, to show that neither reaches the
    // preview.
    engine.fault = SensorFault::disconnected;
    engine.demoIntensity = 1;
    const SensorPreview neutral{
        {}, 0.5, SensorQuality::unavailable, "反馈关闭，世界按自己的节奏运行", "未连接头带", false};
    EXPECT_EQ(engine.tick(wall, 10), neutral);

    engine.fault = SensorFault::normal;
    engine.setMode(SensorMode::synthetic);
    const auto first = engine.tick(wall, 11);
    EXPECT_EQ(first.message, "正在重新积累演示窗口 1/3");
    EXPECT_EQ(first.quality, SensorQuality::degraded);
    EXPECT_EQ(first.source, "合成演示 · 非脑电测量");
    EXPECT_EQ(engine.tick(wall, 12).message, "正在重新积累演示窗口 2/3");
    const auto third = engine.tick(wall, 13);
    EXPECT_TRUE(third.usable);
    EXPECT_EQ(third.message, "环境映射演示中；不代表真实专注程度");
    // The first usable frame moves the intensity 22 % of the way from neutral 0.5 to the demo
    // value 1, giving 0.61. Had the two accumulating ticks moved it as well, it would be higher.
    EXPECT_NEAR(third.intensity, 0.5 + 0.5 * 0.22, 1e-12);
    // Three frames of 16 samples; those received while accumulating are kept too.
    EXPECT_EQ(third.waveform.size(), 48u);

    // The same mode keeps the gate's progress; another mode and back starts over at 0.5.
    engine.setMode(SensorMode::synthetic);
    EXPECT_TRUE(engine.tick(wall, 14).usable);
    engine.setMode(SensorMode::off);
    engine.setMode(SensorMode::synthetic);
    const auto again = engine.tick(wall, 15);
    EXPECT_EQ(again.message, "正在重新积累演示窗口 1/3");
    EXPECT_EQ(again.intensity, 0.5);

    EXPECT_EQ(SensorEngine::deviceAvailability()[1].model, "Muse S Athena");
    EXPECT_EQ(SensorEngine::deviceAvailability()[0].message, "尚未接入 SDK；未连接、未验证实机");
}

TEST(SensorEngine, SimulatedFaultsThroughTheGate)
{
    struct Row {
        SensorFault fault;
        SensorQuality quality;
        const char* message;
    };
    for (const Row& row :
         {Row{SensorFault::contactLost, SensorQuality::degraded, "模拟接触不良，正在回到中性海洋"},
          Row{SensorFault::disconnected, SensorQuality::unavailable, "模拟断连，正在回到中性海洋"},
          Row{SensorFault::stale, SensorQuality::unavailable, "数据已过期，正在回到中性海洋"},
          Row{SensorFault::outOfOrder, SensorQuality::degraded, "数据乱序或重复，正在回到中性海洋"}}) {
        SensorEngine engine(SensorMode::synthetic);
        // Three good ticks first, so that each fault hits a gate that is already usable and has
        // progress to lose.
        for (double t = 1; t <= 3; ++t)
            engine.tick(wall, t);
        engine.fault = row.fault;
        for (double t = 4; t <= 6; ++t) { // every tick of the fault is rejected, not only the first
            const auto preview = engine.tick(wall, t);
            EXPECT_FALSE(preview.usable) << toString(row.fault);
            EXPECT_EQ(preview.quality, row.quality) << toString(row.fault);
            EXPECT_EQ(preview.message, row.message) << toString(row.fault);
            EXPECT_TRUE(preview.waveform.empty());
        }
        engine.fault = SensorFault::normal;
        EXPECT_EQ(engine.tick(wall, 7).message, "正在重新积累演示窗口 1/3") << toString(row.fault);
    }

    // Intensities outside 0…1 are clamped; ones that are not numbers are neutral.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Infinity becomes 0.5 and not 1, so the check for a finite number has to come before the
    // clamp.
    for (auto [given, used] : std::vector<std::pair<double, double>>{
             {1.7, 1}, {-0.3, 0}, {std::numeric_limits<double>::infinity(), 0.5}, {nan, 0.5}}) {
        SensorSimulator simulator{given};
        EXPECT_EQ(simulator.next(wall, 5).demoIntensity, used) << given;
    }
    SensorSimulator stale{0.5, SensorFault::stale};
    const auto old = stale.next(wall, 50);
    EXPECT_EQ(old.receivedUptime, 40);
    EXPECT_EQ(old.receivedAt.seconds, wall.seconds - 10);
    // The sequence does not advance under this fault, so a second tick repeats the number of the
    // first.
    SensorSimulator backwards{0.5, SensorFault::outOfOrder};
    EXPECT_EQ(backwards.next(wall, 1).sequence, 0u);
    EXPECT_EQ(backwards.sequence, 0u);
}

TEST(SensorQualityGate, AgesOrderGapsAndMetadata)
{
    struct AgeRow {
        double age;
        bool accepted;
    };
    // Age is the time of the call minus the frame's uptime of 100. Both -0.25, a frame slightly in
    // the future, and exactly 2 still pass; -0.3 and 2.01 do not.
    for (const AgeRow& row :
         {AgeRow{-0.25, true}, AgeRow{-0.3, false}, AgeRow{2, true}, AgeRow{2.01, false}}) {
        SensorQualityGate gate(3, 2);
        const auto preview = gate.process(frame(1, 100), 100 + row.age);
        EXPECT_EQ(preview.message == "数据已过期，正在回到中性海洋", !row.accepted) << row.age;
    }

    SensorQualityGate gate(3, 2);
    gate.process(frame(1, 10), 10);
    EXPECT_EQ(gate.process(frame(2, 10), 10).message, "数据乱序或重复，正在回到中性海洋"); // same uptime
    EXPECT_EQ(gate.process(frame(1, 11), 11).message, "数据乱序或重复，正在回到中性海洋"); // same sequence
    // Accepted although the rejected frame before it also had uptime 11: a rejection does not move
    // the mark that new frames are compared with. It does reset the count, so this frame is 1/3
    // and the next 2/3.
    gate.process(frame(3, 11), 11);
    EXPECT_EQ(gate.process(frame(4, 12), 12).message, "正在重新积累演示窗口 2/3");
    // More than 2 s of silence on the same stream: counting starts again, without a rejection.
    EXPECT_EQ(gate.process(frame(5, 14.5), 14.5).message, "正在重新积累演示窗口 1/3");

    // Starts from a frame that would pass, judged at its own uptime by a fresh gate, so age and
    // order cannot be the cause and the edit alone explains the message.
    auto broken = [](auto edit) {
        auto f = frame(1, 5);
        edit(f);
        SensorQualityGate fresh(3, 2);
        return fresh.process(f, 5).message;
    };
    const std::string invalid = "数据格式或单位无效，正在回到中性海洋";
    EXPECT_EQ(broken([](SensorFrame& f) { f.samples.assign(4097, 0.1); }), invalid);
    EXPECT_EQ(broken([](SensorFrame& f) { f.samples.clear(); }), invalid);
    EXPECT_EQ(broken([](SensorFrame& f) { f.streamID.clear(); }), invalid);
    EXPECT_EQ(broken([](SensorFrame& f) { f.units = "uV"; }), invalid);
    EXPECT_EQ(broken([](SensorFrame& f) { f.demoIntensity = 1.01; }), invalid);
    EXPECT_EQ(broken([](SensorFrame& f) { f.samples[3] = std::nan(""); }), invalid);
    EXPECT_EQ(broken([](SensorFrame& f) { f.sampleRateHz = 1000.5; }), invalid);
    EXPECT_EQ(broken([](SensorFrame& f) { f.samples.assign(4096, 0.1); }), "正在重新积累演示窗口 1/3");
    EXPECT_EQ(SensorQualityGate(3, 2).process(std::nullopt, 1).message, "数据中断，正在回到中性海洋");
}

TEST(SensorQualityGate, WaveformKeepsTheLast128SamplesAndRejectionsDecayTowardNeutral)
{
    SensorQualityGate gate(3, 2);
    std::vector<double> last;
    for (int i = 1; i <= 8; ++i) {
        const auto preview = gate.process(frame(static_cast<std::uint64_t>(i), i), i);
        if (i == 6) {
            EXPECT_EQ(preview.waveform.size(), 96u);
        }
        last = preview.waveform;
    }
    ASSERT_EQ(last.size(), 128u);
    const auto newest = SensorSimulator::waveform(8, 0.8);
    // Eight frames of 16 samples make 128, and the newest frame must sit at the end.
    EXPECT_TRUE(std::equal(newest.begin(), newest.end(), last.end() - 16));

    SensorQualityGate neutral(3, 2);
    EXPECT_EQ(neutral.process(std::nullopt, 1).intensity, 0.5);

    // Ride a stream at intensity 1 until the shown value is (nearly) 1, then one rejection moves it 35 %
    // back.
    SensorQualityGate high(3, 2);
    for (int i = 1; i < 400; ++i)
        high.process(frame(static_cast<std::uint64_t>(i), i, 1.0), i);
    EXPECT_NEAR(high.smoothedIntensity(), 1.0, 1e-12);
    // A missing frame counts as a rejection: 1 - 0.35 × (1 - 0.5) = 0.825.
    EXPECT_NEAR(high.process(std::nullopt, 400).intensity, 0.825, 1e-12);

    // Zero arguments are raised to minimums, one frame and 0.1 s.
    EXPECT_EQ(SensorQualityGate(0, 0).requiredFrames(), 1);
    EXPECT_EQ(SensorQualityGate(0, 0).maximumAge(), 0.1);
}
