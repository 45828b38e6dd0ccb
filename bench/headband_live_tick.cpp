// The live headband model's half-second tick. Working: a connected Muse S Athena with every stream flowing,
// so each tick drains, dispatches and analyses half a second of EEG (128 samples), motion (2 × 26), optics
// (32) and SDK quality, then ticks the pipeline, the eye estimate and the expiry. Idle: a model with nothing
// connected, which must return right after the drain. Reported: time per tick (median of five runs).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "HeadbandBenchModel.hpp"

namespace {

using headband_bench::AthenaStream;
using headband_bench::Bench;
using tessavin::RuriRirideEvent;

void WorkingTick(benchmark::State& state)
{
    Bench bench;
    bench.connectAthena();
    AthenaStream stream;
    std::vector<RuriRirideEvent> events;
    for (int warm = 0; warm < 20; ++warm) {
        events.clear();
        stream.fill(events, bench.clock->uptime() + 0.5);
        bench.tick(std::move(events));
    }
    for (auto _ : state) {
        state.PauseTiming();
        events.clear();
        stream.fill(events, bench.clock->uptime() + 0.5);
        state.ResumeTiming();
        bench.tick(std::move(events));
    }
    state.counters["eegSamples"] = static_cast<double>(bench.model->counts().at("eeg"));
}

void IdleTick(benchmark::State& state)
{
    Bench bench;
    for (auto _ : state) {
        bench.tick({});
    }
    state.counters["revision"] = static_cast<double>(bench.model->revision());
}

} // namespace

BENCHMARK(WorkingTick)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(IdleTick)->Unit(benchmark::kNanosecond)->Repetitions(5)->ReportAggregatesOnly(true);
