// The application model over a record of three years: the whole launch (open the record with its day
// files, restore the engine, found the world, read every setting), one per-second pass of the main
// tick, the half-second world step and the per-second companion, aurora and sound steps. Nothing in the
// steps may grow with the history beyond the snapshot comparison; the fresh-record runs show it.
#include "ThreeYearModel.hpp"
#include "support/doubles/LogCapture.hpp"

#include "kit/foundation/Clock.hpp"
#include "kit/foundation/Defaults.hpp"
#include "kit/foundation/Log.hpp"
#include "kit/foundation/MainQueue.hpp"
#include "kit/foundation/TimeZone.hpp"
#include "velmora/app/AppModel.hpp"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <stdexcept>

namespace {

using bench_records::Folder;

Folder& folder()
{
    static Folder shared;
    return shared;
}

/// A record of one fresh day: the yardstick that shows the steps do not grow with the history.
Folder& freshFolder()
{
    static Folder shared({}, false);
    return shared;
}

Folder& folderFor(const benchmark::State& state)
{
    return state.range(0) == 0 ? freshFolder() : folder();
}

void BM_LaunchWithThreeYears(benchmark::State& state)
{
    kit::LogCapture quiet;
    Folder& f = folder();
    std::size_t rounds = 0;
    for (auto _ : state) {
        auto model = f.launch();
        rounds = model->snapshot.get().workSessions.size();
        benchmark::DoNotOptimize(rounds);
    }
    kit::MainQueue::shared().drain();
    state.counters["rounds"] = static_cast<double>(rounds);
}

// Each iteration is a new wall-clock second; every thirtieth one also hands the record to the writer.
void BM_PerSecondPass(benchmark::State& state)
{
    kit::LogCapture quiet;
    Folder& f = folder();
    auto model = f.launch();
    for (auto _ : state) {
        f.clock->advance(1);
        model->tick();
        kit::MainQueue::shared().drain();
    }
}

// The once-a-second aurora and sound steps with the scene the world view reads; none may grow with the
// history.
void BM_AuroraAndSoundStep(benchmark::State& state)
{
    kit::LogCapture quiet;
    Folder& f = folder();
    auto model = f.launch();
    for (auto _ : state) {
        f.clock->advance(1);
        model->updateAuroraFeedback();
        model->updateAudio();
        benchmark::DoNotOptimize(model->auroraScene());
        benchmark::DoNotOptimize(model->worldFeedbackSources());
    }
    kit::MainQueue::shared().drain();
}

// The half-second world step (argument 0: a fresh record, 1: three years): life cues from the newest
// events and rounds only, the director, the feed and the router.
void BM_UpdateWorld(benchmark::State& state)
{
    kit::LogCapture quiet;
    Folder& f = folderFor(state);
    auto model = f.launch();
    for (auto _ : state) {
        f.clock->advance(0.5);
        model->updateWorld(f.clock->uptime());
    }
    kit::MainQueue::shared().drain();
}

// The per-second companion, aurora and sound steps together (argument as above).
void BM_CompanionAuroraSoundStep(benchmark::State& state)
{
    kit::LogCapture quiet;
    Folder& f = folderFor(state);
    auto model = f.launch();
    for (auto _ : state) {
        f.clock->advance(1);
        model->syncCompanion(false);
        model->updateAuroraFeedback();
        model->updateAudio();
    }
    kit::MainQueue::shared().drain();
}

BENCHMARK(BM_UpdateWorld)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(2000)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_CompanionAuroraSoundStep)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(1000)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_LaunchWithThreeYears)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_AuroraAndSoundStep)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(1000)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_PerSecondPass)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(120)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
