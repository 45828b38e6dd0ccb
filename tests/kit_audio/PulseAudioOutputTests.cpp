/*
 * Plays generated sound through an AudioEngine and a PulseAudioOutput to a sound server the test
 * starts for itself, then judges the result by a recording of what the server played or by the
 * latencies and underruns the output reports. Sound is made in the source node's callback on the
 * render thread, so what the test shares with that callback to steer or watch it is atomic. Where
 * the private server can't be had the test skips, while the missing server case needs none.
 */
#include "helpers/Goertzel.hpp"
#include "support/doubles/LogCapture.hpp"
#include "helpers/PrivatePulseServer.hpp"

#include "kit/audio/AudioEngine.hpp"
#include "kit/audio/SourceNode.hpp"
#include "kit/audio/pulse/PulseAudioOutput.hpp"
#include "kit/foundation/Log.hpp"
#include "kit/foundation/MainQueue.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>

namespace {

using kit::AudioEngine;
using kit::PulseAudioOutput;

std::shared_ptr<kit::SourceNode> sine(double frequency, double rate)
{
    // The phase lives behind a shared pointer because the lambda's captures are const and the
    // phase must carry on from one callback to the next; starting again at zero would click at
    // each buffer's edge. At 440 Hz and 32,000 frames a second a period is about 72.7 frames,
    // which seldom ends with a buffer.
    auto phase = std::make_shared<double>(0);
    return std::make_shared<kit::SourceNode>([=](std::uint32_t frames, kit::AudioBufferList& list) {
        for (std::uint32_t i = 0; i < frames; ++i) {
            const auto sample = static_cast<float>(0.5 * std::sin(*phase));
            list.buffers[0].data[i] = sample;
            list.buffers[1].data[i] = sample;
            *phase += 2 * std::numbers::pi * frequency / rate;
        }
        return 0;
    });
}

TEST(PulseAudioOutput, WithoutASoundServerStartFailsAndIsLoggedOnce)
{
    kit::LogCapture capture;
    kit::MainQueue queue;
    // Each attempt makes a new engine and output, so logging the failure once can't rest on a flag
    // kept in the output object.
    for (int attempt = 0; attempt < 2; ++attempt) {
        AudioEngine engine(
            44100, std::make_unique<PulseAudioOutput>("Sorelle test", "unix:/nonexistent/sorelle/native"),
            queue);
        EXPECT_FALSE(engine.start());
        EXPECT_FALSE(engine.isRunning());
        engine.pause(); // harmless on an engine that never ran
    }
    EXPECT_EQ(capture.matching("no sound server").size(), 1u);
}

TEST(PulseAudioOutput, PlaysThroughAPrivateServerAndStopsWhenPaused)
{
    sorelle_test::PrivatePulseServer server;
    if (!server.ready()) {
        GTEST_SKIP() << "pulseaudio and parec are needed (scripts/packages.txt)";
    }
    kit::MainQueue queue;
    constexpr double rate = 32000; // the server resamples to the sink's 44,100 Hz
    AudioEngine engine(rate, std::make_unique<PulseAudioOutput>("Sorelle test", server.server()), queue);
    auto source = sine(440, rate);
    engine.attach(source);
    ASSERT_TRUE(engine.connect(*source, engine.mainMixerNode(), engine.outputFormat()));
    // Recording starts before the engine and ends after the pause, so it holds both the tone and
    // the silence that follows.
    server.startRecording();
    ASSERT_TRUE(engine.start());
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    engine.pause();
    // Twice the 0.15 s tail measured below, which leaves the pause about 0.15 s to take effect
    // before the part that must be silent.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto recorded = server.stopRecording();
    // An ASSERT, since the tail below reaches 6615 samples back from the end and needs a recording
    // at least that long.
    ASSERT_GT(recorded.size(), 44100u / 2);
    const double at440 = sorelle_test::toneAmplitude(recorded, 440, 44100);
    const double at1000 = sorelle_test::toneAmplitude(recorded, 1000, 44100);
    EXPECT_GT(at440, 0.05);
    // Little may sound away from 440 Hz. Had the 32,000 Hz stream been played as 44,100 Hz without
    // resampling, the tone would have moved to about 606 Hz and the 440 Hz check would suffer.
    EXPECT_LT(at1000, at440 / 20);
    // The last 0.15 s of the recording came after the pause: silence.
    const std::span<const float> tail(recorded.data() + recorded.size() - 6615, 6615);
    EXPECT_LT(sorelle_test::rms(tail), 1e-4);
}

// Waits for the condition, looking every 20 ms; false when `seconds` pass first.
template <class Condition> bool waitFor(Condition condition, double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition is looked at before the clock, so one that already holds succeeds even with no
    // time left, and it gets a last look after the final sleep.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

TEST(PulseAudioOutput, AGapTheServerReportsGrowsTheQueueItAsksFor)
{
    sorelle_test::PrivatePulseServer server;
    if (!server.ready()) {
        GTEST_SKIP() << "pulseaudio and parec are needed (scripts/packages.txt)";
    }
    kit::MainQueue queue;
    constexpr double rate = 44100;
    // A source that holds the render thread up once, for longer than the whole queue: the server runs dry.
    auto rendered = std::make_shared<std::atomic<std::int64_t>>(0);
    auto stall = std::make_shared<std::atomic<bool>>(false);
    auto source = std::make_shared<kit::SourceNode>([=](std::uint32_t frames, kit::AudioBufferList& list) {
        // The exchange reads and clears the flag in one step, so a single store(true) from the
        // test stalls one callback and the following ones run at full speed.
        if (stall->exchange(false)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        }
        std::fill_n(list.buffers[0].data, frames, 0.1f);
        std::fill_n(list.buffers[1].data, frames, 0.1f);
        rendered->fetch_add(frames);
        return 0;
    });
    const auto steady = kit::AudioLatencyPolicy::steady();
    auto owned = std::make_unique<PulseAudioOutput>("Sorelle test", server.server(), steady);
    PulseAudioOutput* output = owned.get();
    AudioEngine engine(rate, std::move(owned), queue);
    engine.attach(source);
    ASSERT_TRUE(engine.connect(*source, engine.mainMixerNode(), engine.outputFormat()));
    ASSERT_TRUE(engine.start());
    EXPECT_EQ(output->requestedLatency(), steady.initial);
    // What the server grants may differ from what was asked, so this first grant, not the policy's
    // figure, is the base for the later comparisons.
    const double granted = output->grantedLatency();
    EXPECT_GT(granted, 0);
    // Playing for half a second beyond the first fill.
    ASSERT_TRUE(waitFor([&] { return *rendered > std::int64_t(rate * (steady.initial + 0.5)); }, 30));
    stall->store(true);
    ASSERT_TRUE(waitFor([&] { return output->underruns() > 0; }, 30)) << "the server reported no gap";
    // Read with no wait once the underrun shows, so the output must raise its request before, or
    // together with, its underrun count. The grant needs the server's answer and is waited for.
    EXPECT_GT(output->requestedLatency(), steady.initial);
    EXPECT_LE(output->requestedLatency(), steady.ceiling);
    EXPECT_TRUE(waitFor([&] { return output->grantedLatency() > granted; }, 30))
        << "the server kept " << output->grantedLatency() << " s";
    engine.pause();
    // The grown queue is kept for the next start.
    const double grown = output->requestedLatency();
    ASSERT_TRUE(engine.start());
    EXPECT_EQ(output->requestedLatency(), grown);
    EXPECT_GT(output->grantedLatency(), granted);
    engine.pause();
}

} // namespace
