// Whether the ambience holds on a busy machine: the soundscape's layers at the working level, with rain,
// play on a private PulseAudio server (a null sink at 44,100 Hz, as the tests start one) for the stretch of
// seconds the argument gives, and the underruns the server reports are counted. Run it beside a CPU load,
// e.g. `stress-ng --cpu 8`, to take the figure. The second argument picks the queue: 0 the ambience's own
// steady policy, 1 the fixed 30 ms the output used to ask for, for comparison.
//
// Counters: underruns (gaps the server reported), latency_ms (the queue asked for at the end, grown after
// gaps), granted_ms (what the server kept).

#include "../tests/helpers/PrivatePulseServer.hpp"
#include "support/doubles/ManualClock.hpp"

#include "kit/audio/AudioEngine.hpp"
#include "kit/audio/pulse/PulseAudioOutput.hpp"
#include "kit/foundation/Clock.hpp"
#include "kit/foundation/MainQueue.hpp"
#include "velmora/audio/AmbientAudio.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

namespace {

using namespace velmora;

// The fades glide on the audio side; the main loop's check only pauses a silent engine, which this run
// never needs.
class IdleTimers final : public AudioTimerHost {
  public:
    TimerId scheduleRepeating(double, std::function<void()>) override { return 1; }
    void cancel(TimerId) override {}
};

void ambience(benchmark::State& state)
{
    sorelle_test::PrivatePulseServer server;
    if (!server.ready()) {
        state.SkipWithError("pulseaudio and parec are needed (scripts/packages.txt)");
        return;
    }
    const auto seconds = state.range(0);
    const kit::AudioLatencyPolicy policy =
        state.range(1) == 0 ? kit::AudioLatencyPolicy::steady() : kit::AudioLatencyPolicy{0.03, 0.03, 1.0};
    kit::MainQueue queue;
    IdleTimers timers;
    kit::ManualClock clock;
    kit::PulseAudioOutput* output = nullptr;
    AmbientAudio audio(
        [&](double rate, const kit::AudioLatencyPolicy&) {
            auto made = std::make_unique<kit::PulseAudioOutput>("Sorelle bench", server.server(), policy);
            output = made.get();
            return std::make_unique<kit::AudioEngine>(rate, std::move(made), queue);
        },
        timers, clock);
    audio.enabled = true;
    audio.desiredVolume = 0.3f;
    audio.setup();
    audio.phase = tessavin::SessionPhase::working;
    audio.style = AmbientSoundscape::dazirAndSpace;
    audio.setWeather(0.6f, 0.5f, 0.0f);
    audio.updateTargets();
    if (output == nullptr || !audio.engine()->isRunning()) {
        state.SkipWithError("the private server refused the stream");
        return;
    }
    for (auto _ : state) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
            queue.drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    state.counters["underruns"] = output->underruns();
    state.counters["latency_ms"] = output->requestedLatency() * 1000;
    state.counters["granted_ms"] = output->grantedLatency() * 1000;
    audio.engine()->pause();
}

BENCHMARK(ambience)
    ->ArgNames({"seconds", "fixed30ms"})
    ->Args({60, 0})
    ->Args({60, 1})
    ->Args({300, 0})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

} // namespace
