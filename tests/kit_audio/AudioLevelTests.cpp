// The sound's fades run on the render side and its outputs queue as their latency policy says.
#include "kit/audio/AudioEngine.hpp"
#include "kit/audio/AudioLatencyPolicy.hpp"
#include "kit/audio/GlidingLevel.hpp"
#include "kit/audio/OfflineAudioOutput.hpp"
#include "kit/audio/SourceNode.hpp"
#include "kit/foundation/MainQueue.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using kit::AudioLatencyPolicy;
using kit::GlidingLevel;

constexpr double sampleRateHz = 44100;

TEST(GlidingLevel, SetIsAtOnceAndAGlideMovesFrameByFrameAndLandsExactly)
{
    // Without a render in between, set() must already show in value(), while the glide below must
    // not: its call just records where to go, and render() or advance() does the moving.
    GlidingLevel level(0);
    level.set(0.25f);
    EXPECT_EQ(level.value(), 0.25f) << "seen at once, before any render";
    std::vector<float> gains(4410);
    level.render(4410, gains.data());
    EXPECT_TRUE(std::all_of(gains.begin(), gains.end(), [](float g) { return g == 0.25f; }));

    // 8 % of the distance each 0.05 s: about 19 % of it is left after a second.
    const double remaining = std::pow(0.92, 20);
    // The second argument is the share of the distance left after one second, so it holds at
    // whatever rate frames come. From 0.25 to 1.0 the distance is 0.75; 0.92^20 is about 0.189, so
    // a second later about 0.142 is left and the level stands near 0.858.
    level.glide(1.0f, remaining, 0.0005f, sampleRateHz);
    EXPECT_EQ(level.value(), 0.25f) << "the render side moves it, not the call";
    std::vector<float> second(44100);
    level.render(44100, second.data());
    EXPECT_NEAR(second.back(), 1.0 - 0.75 * remaining, 1e-6);
    // Smooth: each frame moves a tiny step, never the 50 ms steps of a timer.
    double largest = 0;
    for (std::size_t i = 1; i < second.size(); ++i) {
        EXPECT_GE(second[i], second[i - 1]);
        largest = std::max(largest, double(second[i]) - second[i - 1]);
    }
    // At 44,100 frames a second the steepest step, the first, is about 0.00003. A timer moving 8 %
    // each 50 ms would jump by 0.06 and fail here.
    EXPECT_LT(largest, 1e-4);
    EXPECT_NEAR(level.value(), second.back(), 1e-7);

    // Advancing without sound moves the level as rendering would, and it lands on the target.
    GlidingLevel silent(0.25f);
    silent.glide(1.0f, remaining, 0.0005f, sampleRateHz);
    silent.advance(44100);
    EXPECT_NEAR(silent.value(), second.back(), 1e-6);
    // Five seconds into the glide the curve alone would still be about 0.00018 short of 1.0. That
    // is under the 0.0005 given to glide(), so the exact equality below holds just because the
    // level snaps to its target there. The temporary buffer lives until the call returns.
    level.render(44100 * 4, std::vector<float>(44100 * 4).data());
    silent.advance(44100 * 4);
    EXPECT_EQ(level.value(), 1.0f);
    EXPECT_EQ(silent.value(), 1.0f);
    EXPECT_TRUE(level.isSettled());

    // A level set during a glide wins at once.
    level.glide(0.0f, remaining, 0.0005f, sampleRateHz);
    level.set(0.5f);
    level.render(100, gains.data());
    EXPECT_EQ(gains[99], 0.5f);
    EXPECT_TRUE(level.isSettled());
}

TEST(GlidingLevel, AMixerFadesWhileItRendersWithNobodyStepping)
{
    kit::MainQueue queue;
    auto owned = std::make_unique<kit::OfflineAudioOutput>();
    // The engine takes ownership below, so this pointer is good only while the engine lives.
    kit::OfflineAudioOutput* output = owned.get();
    kit::AudioEngine engine(sampleRateHz, std::move(owned), queue);
    // A constant 1.0 on both channels makes each output sample equal to the gain the mixer applied
    // to it.
    auto source = std::make_shared<kit::SourceNode>([](std::uint32_t frames, kit::AudioBufferList& list) {
        std::fill_n(list.buffers[0].data, frames, 1.0f);
        std::fill_n(list.buffers[1].data, frames, 1.0f);
        return 0;
    });
    auto mixer = std::make_shared<kit::MixerNode>();
    engine.attach(source);
    engine.attach(mixer);
    ASSERT_TRUE(engine.connect(*source, *mixer, engine.outputFormat()));
    ASSERT_TRUE(engine.connect(*mixer, engine.mainMixerNode(), engine.outputFormat()));
    mixer->setOutputVolume(0);
    ASSERT_TRUE(engine.start());
    mixer->glideOutputVolume(0.5f, std::pow(0.92, 20), 0.0005f);
    const auto samples = output->render(44100);
    ASSERT_EQ(samples.left.size(), 44100u);
    EXPECT_NEAR(samples.left.back(), 0.5 * (1 - std::pow(0.92, 20)), 1e-6);
    // Index 22049 ends the first half second: 0.92^10 leaves about 0.434 of the way, so the sample
    // is near 0.283. Checking the middle as well as the end, near 0.406, shows the curve's shape
    // and not just where it got to.
    EXPECT_NEAR(samples.left[22049], 0.5 * (1 - std::pow(0.92, 10)), 1e-5);
    // The target reads 0.5 at once, though the gain heard has reached only about 0.406.
    EXPECT_EQ(mixer->outputVolumeTarget(), 0.5f);
}

TEST(AudioLatencyPolicy, TheSteadyQueueRidesOutABusyMachineAndGrowsAfterEachGap)
{
    const auto steady = AudioLatencyPolicy::steady();
    EXPECT_GE(steady.initial, 0.1);
    double latency = steady.initial;
    std::vector<double> grown;
    // Each growth starts from the last result, as repeated gaps would drive it. Eight rounds must
    // be enough to reach the ceiling exactly; from there the values repeat, which is_sorted
    // allows.
    for (int underrun = 0; underrun < 8; ++underrun) {
        latency = steady.grownFrom(latency);
        grown.push_back(latency);
    }
    EXPECT_GT(grown[0], steady.initial);
    EXPECT_TRUE(std::is_sorted(grown.begin(), grown.end()));
    EXPECT_EQ(grown.back(), steady.ceiling) << "grows up to its ceiling, never past it";
    EXPECT_LE(steady.ceiling, 2.0);
}

TEST(AudioLatencyPolicy, AKeyIsHeardWithinFiftyMillisecondsEvenAfterGrowth)
{
    const auto responsive = AudioLatencyPolicy::responsive();
    double latency = responsive.initial;
    for (int underrun = 0; underrun < 8; ++underrun) {
        latency = responsive.grownFrom(latency);
    }
    // With 8 ms taken by the scheduling, the grown queue itself may be at most 42 ms. Raising the
    // responsive policy's growth or ceiling past that breaks this test.
    EXPECT_GT(latency, responsive.initial) << "it grows after gaps too";
    // The queue, plus the 8 ms the instrument schedules its notes ahead, stays within 50 ms.
    EXPECT_LE(latency + 0.008, 0.05);
}

TEST(AudioLatencyPolicy, TheServerIsAskedForTheLatencyInBytesOfWholeFrames)
{
    // At 8 bytes a frame, 0.15 s at 44,100 Hz is 6615 frames; a quarter of that, 1653.75, is cut
    // to 1653 so a request never splits a frame. A latency of zero still asks for one frame in
    // both fields.
    struct Case {
        double latency, sampleRate;
        std::uint32_t target, minimumRequest;
    } cases[] = {
        {0.15, 44100, 6615 * 8, 1653 * 8},
        {0.02, 32000, 640 * 8, 160 * 8},
        {0.0, 32000, 1 * 8, 1 * 8},
    };
    for (const Case& item : cases) {
        const auto buffer = AudioLatencyPolicy::serverBuffer(item.latency, item.sampleRate, 8);
        EXPECT_EQ(buffer.targetBytes, item.target) << item.latency;
        EXPECT_EQ(buffer.prebufferBytes, item.target) << "sound starts with the queue full";
        EXPECT_EQ(buffer.minimumRequestBytes, item.minimumRequest) << item.latency;
    }
}

} // namespace
