#include "helpers/Goertzel.hpp"
#include "helpers/PrivatePulseServer.hpp"

#include "kit/audio/AudioEngine.hpp"
#include "kit/audio/SourceNode.hpp"
#include "kit/audio/pulse/PulseAudioOutput.hpp"
#include "kit/foundation/Log.hpp"
#include "kit/foundation/MainQueue.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using kit::AudioEngine;
using kit::PulseAudioOutput;

std::shared_ptr<kit::SourceNode> sine(double frequency, double rate)
{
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
    kit::Log::Capture capture;
    kit::MainQueue queue;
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
    server.startRecording();
    ASSERT_TRUE(engine.start());
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    engine.pause();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto recorded = server.stopRecording();
    ASSERT_GT(recorded.size(), 44100u / 2);
    const double at440 = sorelle_test::toneAmplitude(recorded, 440, 44100);
    const double at1000 = sorelle_test::toneAmplitude(recorded, 1000, 44100);
    EXPECT_GT(at440, 0.05);
    EXPECT_LT(at1000, at440 / 20);
    // The last 0.15 s of the recording came after the pause: silence.
    const std::span<const float> tail(recorded.data() + recorded.size() - 6615, 6615);
    EXPECT_LT(sorelle_test::rms(tail), 1e-4);
}

} // namespace
