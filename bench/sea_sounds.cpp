// What the sea's sounds cost: each ambient layer and the cue as a fraction of real time (one second of
// sound per iteration through the source node path), the instrument's bank rendered serially and on four
// threads, and one second of the instrument's engine with twelve voices sounding.

#include "kit/audio/AudioEngine.hpp"
#include "kit/audio/OfflineAudioOutput.hpp"
#include "kit/foundation/MainQueue.hpp"
#include "velmora/audio/AmbientAudio.hpp"
#include "velmora/audio/AmbientSources.hpp"
#include "velmora/audio/WorldInstrumentDSP.hpp"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace velmora;

constexpr std::uint32_t ambientRate = 44100;

// One second of a layer, in cycles of 256 frames as the real output asks for them. The time per iteration
// in seconds is the layer's share of real time.
void layer(benchmark::State& state, std::shared_ptr<kit::SourceNode> (*make)())
{
    kit::MainQueue queue;
    auto offline = std::make_unique<kit::OfflineAudioOutput>();
    kit::OfflineAudioOutput* output = offline.get();
    kit::AudioEngine engine(ambientRate, std::move(offline), queue);
    auto source = make();
    engine.attach(source);
    engine.connect(*source, engine.mainMixerNode(), engine.outputFormat());
    engine.start();
    for (auto _ : state) {
        for (int cycle = 0; cycle < 172; ++cycle) {
            benchmark::DoNotOptimize(output->render(256).left.data());
        }
    }
}

BENCHMARK_CAPTURE(layer, ocean, &AmbientSources::makeDazirSource)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(layer, deepSpace, &AmbientSources::makeSpaceSource)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(layer, rain, &AmbientSources::makeRainSource)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(layer, thunder, &AmbientSources::makeThunderSource)->Unit(benchmark::kMillisecond);

// The cue is rendered once per cue, 0.72 s of sound: its time over 0.72 s is its share of real time.
void cue(benchmark::State& state)
{
    std::vector<float> samples(AmbientAudio::cueFrames);
    for (auto _ : state) {
        AmbientAudio::renderCue(tessavin::SessionPhase::working, samples.data(), AmbientAudio::cueFrames);
        benchmark::DoNotOptimize(samples.data());
    }
}
BENCHMARK(cue)->Unit(benchmark::kMillisecond);

void bankSerial(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(WorldInstrumentDSP::makeBank().size());
    }
}
BENCHMARK(bankSerial)->Unit(benchmark::kMillisecond)->Iterations(2);

void bankParallel(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            WorldInstrumentDSP::makeBankInParallel(static_cast<unsigned>(state.range(0))).size());
    }
}
BENCHMARK(bankParallel)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// Twelve voices (near and far players) sounding for one second of audio at 32,000 Hz.
void twelveVoices(benchmark::State& state)
{
    constexpr double rate = 32000;
    kit::MainQueue queue;
    auto offline = std::make_unique<kit::OfflineAudioOutput>();
    kit::OfflineAudioOutput* output = offline.get();
    kit::AudioEngine engine(rate, std::move(offline), queue);
    const auto format = *kit::AudioFormat::standard(rate, 2);
    auto nearMixer = std::make_shared<kit::MixerNode>();
    auto farMixer = std::make_shared<kit::MixerNode>();
    engine.attach(nearMixer);
    engine.attach(farMixer);
    engine.connect(*nearMixer, engine.mainMixerNode(), format);
    engine.connect(*farMixer, engine.mainMixerNode(), format);
    auto take = kit::PcmBuffer::make(format, 32000 * 60);
    take->setFrameLength(take->frameCapacity());
    std::vector<std::shared_ptr<kit::PlayerNode>> players;
    for (int i = 0; i < 24; ++i) {
        auto player = std::make_shared<kit::PlayerNode>();
        engine.attach(player);
        engine.connect(*player, i % 2 == 0 ? *nearMixer : *farMixer, format);
        players.push_back(player);
    }
    engine.start();
    for (auto _ : state) {
        state.PauseTiming();
        for (auto& player : players) {
            player->stop();
            player->scheduleBuffer(take);
            player->play();
        }
        queue.drain();
        state.ResumeTiming();
        for (int cycle = 0; cycle < 125; ++cycle) {
            benchmark::DoNotOptimize(output->render(256).left.data());
        }
    }
}
BENCHMARK(twelveVoices)->Unit(benchmark::kMillisecond);

} // namespace
