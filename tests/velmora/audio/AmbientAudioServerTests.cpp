#include "AudioTestSupport.hpp"
#include "support/doubles/ManualClock.hpp"
#include "helpers/Goertzel.hpp"
#include "helpers/PrivatePulseServer.hpp"

#include "kit/audio/pulse/PulseAudioOutput.hpp"
#include "kit/foundation/MainQueue.hpp"
#include "velmora/audio/AmbientAudio.hpp"

#include <cmath>
#include <gtest/gtest.h>

namespace {

using namespace velmora;

TEST(AmbientAudioServer, WorkingCueReachesTheSoundServerWithItsTwoTones)
{
    sorelle_test::PrivatePulseServer server;
    if (!server.ready()) {
        GTEST_SKIP() << "pulseaudio and parec are needed (scripts/packages.txt)";
    }
    kit::MainQueue queue;
    velmora_audio_test::ManualTimers timers; // never fired: the layers stay silent, the cue sounds alone
    kit::ManualClock clock;
    AmbientAudio audio(
        [&](double rate, const kit::AudioLatencyPolicy&) {
            return std::make_unique<kit::AudioEngine>(
                rate, std::make_unique<kit::PulseAudioOutput>("Sorelle test", server.server()), queue);
        },
        timers, clock);
    audio.enabled = true;
    audio.desiredVolume = 0.5f;
    audio.setup();
    audio.phase = tessavin::SessionPhase::working;
    audio.updateTargets();
    ASSERT_TRUE(audio.engine()->isRunning());
    // A sound server starved of CPU drops stretches of a take, which skews one tone against the other; a
    // take is heard again (at most three times) until one arrives whole. A wrong cue fails every take.
    struct Take {
        double f1 = 0, f2 = 0, below = 0;
        bool right() const { return f1 > 0.005 && std::abs(f2 / f1 - 0.45) <= 0.05 && below < f1 / 10; }
    };
    Take take;
    for (int attempt = 0; attempt < 3 && !take.right(); ++attempt) {
        server.startRecording();
        audio.playCue(tessavin::SessionPhase::working);
        // The cue lasts 0.72 s; the wait leaves room for a busy sound server to deliver all of it.
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        const auto recorded = server.stopRecording();
        ASSERT_GT(recorded.size(), 44100u / 2);
        take = {sorelle_test::toneAmplitude(recorded, 196.0, 44100),
                sorelle_test::toneAmplitude(recorded, 293.7, 44100),
                sorelle_test::toneAmplitude(recorded, 146.8, 44100)};
    }
    EXPECT_GT(take.f1, 0.005);
    EXPECT_NEAR(take.f2 / take.f1, 0.45, 0.05);
    EXPECT_LT(take.below, take.f1 / 10);
}

} // namespace
