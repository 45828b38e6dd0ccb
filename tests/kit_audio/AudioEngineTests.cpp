/*
 * Drives the audio engine by hand and checks the exact samples that come out, with no sound device
 * involved. Most tests share a fixture whose offline output returns the frames it renders, so
 * sample positions and engine time can be compared directly; the last uses a capturing output that
 * renders into buffers the test supplies. Signals are constants or ramps, which makes gain, order
 * and timing readable from single values. Completion callbacks arrive through a main queue that
 * the tests drain themselves.
 */
#include "AllocationCounter.hpp"

#include "kit/audio/AudioEngine.hpp"
#include "kit/audio/OfflineAudioOutput.hpp"
#include "kit/audio/SourceNode.hpp"
#include "kit/foundation/MainQueue.hpp"

#include "helpers/CapturingAudioOutput.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using kit::AudioEngine;
using kit::AudioFormat;
using kit::MixerNode;
using kit::OfflineAudioOutput;
using kit::PcmBuffer;
using kit::PlayerNode;
using kit::SourceNode;

// Shared by the engines and the formats they connect with, since connect refuses a format at
// another rate.
constexpr double rate = 32000;

using CapturingOutput = sorelle_test::CapturingAudioOutput;

std::shared_ptr<SourceNode> constantSource(float left, float right)
{
    return std::make_shared<SourceNode>([left, right](std::uint32_t frames, kit::AudioBufferList& list) {
        std::fill_n(list.buffers[0].data, frames, left);
        std::fill_n(list.buffers[1].data, frames, right);
        return 0;
    });
}

// Frame i holds i + 1 on the left and its negative on the right. No frame is zero, so the first
// non-zero sample marks where playback began, a value tells which frame is heard, and swapped
// channels would show in the sign.
std::shared_ptr<PcmBuffer> ramp(std::uint32_t frames)
{
    auto buffer = PcmBuffer::make(*AudioFormat::standard(rate, 2), frames);
    buffer->setFrameLength(frames);
    for (std::uint32_t i = 0; i < frames; ++i) {
        buffer->channelData(0)[i] = static_cast<float>(i + 1);
        buffer->channelData(1)[i] = -static_cast<float>(i + 1);
    }
    return buffer;
}

// Gives the index of the first sound, or -1 when there is none; an empty vector also gives -1.
std::int64_t firstNonZero(const std::vector<float>& samples)
{
    const auto found = std::find_if(samples.begin(), samples.end(), [](float s) { return s != 0; });
    return found == samples.end() ? -1 : found - samples.begin();
}

struct OfflineEngine : ::testing::Test {
    // Declared before the engine, which is constructed with it, so that it is destroyed after the
    // engine.
    kit::MainQueue queue;
    OfflineAudioOutput* output = nullptr;
    std::unique_ptr<AudioEngine> engine;
    AudioFormat format = *AudioFormat::standard(rate, 2);

    void SetUp() override
    {
        auto offline = std::make_unique<OfflineAudioOutput>();
        // The engine takes ownership on the next line, so this plain pointer is taken first and is
        // good only while the engine lives.
        output = offline.get();
        engine = std::make_unique<AudioEngine>(rate, std::move(offline), queue);
    }

    std::shared_ptr<PlayerNode> attachPlayer(MixerNode& to)
    {
        auto player = std::make_shared<PlayerNode>();
        EXPECT_TRUE(engine->attach(player));
        EXPECT_TRUE(engine->connect(*player, to, format));
        return player;
    }
};

TEST_F(OfflineEngine, MixesSourcesThroughMixerAndMainVolumes)
{
    auto source = constantSource(0.5f, -0.25f);
    auto mixer = std::make_shared<MixerNode>();
    ASSERT_TRUE(engine->attach(source));
    ASSERT_TRUE(engine->attach(mixer));
    ASSERT_TRUE(engine->connect(*source, *mixer, format));
    ASSERT_TRUE(engine->connect(*mixer, engine->mainMixerNode(), format));
    mixer->setOutputVolume(0.5f);
    engine->mainMixerNode().setOutputVolume(0.8f);
    ASSERT_TRUE(engine->start());
    const auto samples = output->render(1000);
    EXPECT_FLOAT_EQ(samples.left.front(), 0.2f);
    EXPECT_FLOAT_EQ(samples.right.back(), -0.1f);
    EXPECT_EQ(engine->sampleTime(), 1000);

    mixer->setOutputVolume(0);
    const auto silent = output->render(10);
    EXPECT_EQ(firstNonZero(silent.left), -1);
}

TEST_F(OfflineEngine, RefusesConnectionsAtAnotherRateOrOfUnattachedNodes)
{
    auto source = constantSource(1, 1);
    auto mixer = std::make_shared<MixerNode>();
    EXPECT_FALSE(engine->connect(*source, engine->mainMixerNode(), format));
    // With the source now attached, the next refusal can only come from the rate and the one after
    // it from the mixer, which was never attached.
    engine->attach(source);
    EXPECT_FALSE(engine->connect(*source, engine->mainMixerNode(), *AudioFormat::standard(44100, 2)));
    EXPECT_FALSE(engine->connect(*source, *mixer, format));
    EXPECT_FALSE(AudioFormat::standard(0, 2).has_value());
    EXPECT_FALSE(AudioFormat::standard(44100, 3).has_value());
    EXPECT_FALSE(AudioFormat::standard(NAN, 2).has_value());
}

TEST_F(OfflineEngine, PausedEngineRendersNothingAndFailedStartStaysStopped)
{
    auto source = constantSource(1, 1);
    engine->attach(source);
    engine->connect(*source, engine->mainMixerNode(), format);
    ASSERT_TRUE(engine->start());
    engine->pause();
    EXPECT_FALSE(engine->isRunning());
    // A paused engine gives back no frames at all, rather than frames of silence.
    EXPECT_TRUE(output->render(100).left.empty());

    output->setFailsToStart(true);
    EXPECT_FALSE(engine->start());
    EXPECT_FALSE(engine->isRunning());
}

// The buffers cover frames 0 to 699 and 700 to 999, at half volume. Frame 699 is the 700th of the
// first ramp, so the right channel reads -350; frame 999 is the 300th of the second, so the left
// reads 150; frame 1000 is past both.
TEST_F(OfflineEngine, PlayerPlaysScheduledBuffersInOrderThenReportsCompletionOnTheMainQueue)
{
    auto player = attachPlayer(engine->mainMixerNode());
    int completions = 0;
    ASSERT_TRUE(player->scheduleBuffer(ramp(700), [&] { ++completions; }));
    ASSERT_TRUE(player->scheduleBuffer(ramp(300)));
    player->setVolume(0.5f);
    player->play();
    ASSERT_TRUE(engine->start());
    const auto samples = output->render(1200);
    EXPECT_FLOAT_EQ(samples.left[0], 0.5f);
    EXPECT_FLOAT_EQ(samples.right[699], -350.0f);
    EXPECT_FLOAT_EQ(samples.left[700], 0.5f); // the second buffer follows without a gap
    EXPECT_FLOAT_EQ(samples.left[999], 150.0f);
    EXPECT_EQ(samples.left[1000], 0.0f);
    EXPECT_EQ(completions, 0) << "completions wait for the main queue";
    queue.drain();
    EXPECT_EQ(completions, 1);
}

TEST_F(OfflineEngine, StoppedBufferNeverCompletesAndStopSilencesAtOnce)
{
    auto player = attachPlayer(engine->mainMixerNode());
    int completions = 0;
    player->scheduleBuffer(ramp(2000), [&] { ++completions; });
    player->play();
    engine->start();
    output->render(500);
    player->stop();
    // 1500 frames of the ramp were still unplayed at the stop, so this render is long enough to
    // expose any that survived it.
    const auto after = output->render(2000);
    EXPECT_EQ(firstNonZero(after.left), -1);
    // Without the drain a completion could still be waiting in the queue, and the zero below would
    // prove nothing.
    queue.drain();
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(player->isPlaying());
}

TEST_F(OfflineEngine, TwoPlayersStartedAtOneSampleTimeStartOnTheSameFrame)
{
    auto first = attachPlayer(engine->mainMixerNode());
    auto mixer = std::make_shared<MixerNode>();
    engine->attach(mixer);
    engine->connect(*mixer, engine->mainMixerNode(), format);
    auto second = attachPlayer(*mixer);
    mixer->setOutputVolume(0); // listen to the first alone, then the second alone
    engine->start();
    output->render(777);
    // The engine stands at 777, so this is sample 1077, which falls at index 300 of the next
    // render.
    const std::int64_t at = engine->sampleTime() + 300;
    {
        // The batch has to close before the render below, because commands of an open batch do not
        // reach the render side.
        AudioEngine::CommandBatch batch(*engine);
        first->scheduleBuffer(ramp(100));
        second->scheduleBuffer(ramp(100));
        first->play(at);
        second->play(at);
    }
    const auto heardFirst = output->render(1000);
    EXPECT_EQ(firstNonZero(heardFirst.left), 300);
}

TEST(AudioEngineRealTime, RenderCycleAllocatesNothingAndBatchedCommandsLandTogether)
{
    kit::MainQueue queue;
    auto capturing = std::make_unique<CapturingOutput>();
    CapturingOutput* output = capturing.get();
    AudioEngine engine(rate, std::move(capturing), queue);
    const AudioFormat format = *AudioFormat::standard(rate, 2);
    auto source = constantSource(0.1f, 0.1f);
    auto mixer = std::make_shared<MixerNode>();
    auto a = std::make_shared<PlayerNode>();
    auto b = std::make_shared<PlayerNode>();
    // The nodes have different types, so each pointer is converted to the base type to give the
    // list a single element type.
    for (const std::shared_ptr<kit::AudioNode>& node :
         {std::shared_ptr<kit::AudioNode>(source), std::shared_ptr<kit::AudioNode>(mixer),
          std::shared_ptr<kit::AudioNode>(a), std::shared_ptr<kit::AudioNode>(b)}) {
        ASSERT_TRUE(engine.attach(node));
    }
    engine.connect(*source, *mixer, format);
    engine.connect(*mixer, engine.mainMixerNode(), format);
    engine.connect(*a, engine.mainMixerNode(), format);
    engine.connect(*b, engine.mainMixerNode(), format);
    ASSERT_TRUE(engine.start());
    EXPECT_FALSE(engine.attach(std::make_shared<MixerNode>()))
        << "the graph is fixed while another thread renders";

    int completions = 0;
    {
        AudioEngine::CommandBatch batch(engine);
        a->scheduleBuffer(ramp(256), [&] { ++completions; });
        b->scheduleBuffer(ramp(256));
        // From sample time 0 this is 320. The held cycle covers 0 to 255, so the start falls at
        // index 64 of the cycle after it.
        a->play(engine.sampleTime() + 256 + 64); // inside the cycle after the held one
        b->play(engine.sampleTime() + 256 + 64);
        std::vector<float> left(256), right(256);
        output->render(256, left.data(), right.data());
        // The comparison is exact, so it relies on both mixers passing the source through unscaled
        // at their initial volumes.
        EXPECT_TRUE(std::all_of(left.begin(), left.end(), [](float s) { return s == 0.1f; }))
            << "nothing of an open batch reaches the render side";
    }
    // Allocated before the scope opens, so that the count covers the render call alone.
    std::vector<float> left(512), right(512);
    {
        // The tally is per thread, and render is called from this one, so what it allocates here
        // would be counted.
        kit_audio_test::AllocationScope scope;
        output->render(512, left.data(), right.data());
        EXPECT_EQ(scope.count(), 0u);
    }
    EXPECT_FLOAT_EQ(left[63], 0.1f);        // the source alone
    EXPECT_FLOAT_EQ(left[64] - 0.1f, 2.0f); // both players' first sample (1 + 1) on the same frame
    output->endCycle();
    // The 256-frame ramps began at index 64 and ended at 320, inside the 512 frames, so the one
    // callback, given with the first player's buffer, is due by now.
    queue.drain();
    EXPECT_EQ(completions, 1);
    engine.pause();
}

} // namespace
