// A hidden main window's cost over 10 s: the view is told of window changes ten times a second (as the
// desktop may) and must neither draw nor hold a frame timer; the process CPU time over the span is the
// figure (goal: a few milliseconds).
#include "OceanViewBench.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <thread>

namespace {

double processCpuSeconds()
{
    timespec spent{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &spent);
    return static_cast<double>(spent.tv_sec) + static_cast<double>(spent.tv_nsec) / 1e9;
}

void BM_OceanHiddenWindowTenSeconds(benchmark::State& state)
{
    bench_support::OceanViewBench bench;
    bench.window.visible = false;
    bench.view->windowStateChanged();
    for (auto _ : state) {
        const double start = processCpuSeconds();
        for (int tick = 0; tick < 100; ++tick) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            bench.view->windowStateChanged();
        }
        state.counters["cpuSeconds"] = processCpuSeconds() - start;
        state.counters["frameTimers"] = bench.view->hasFrameTimer() ? 1 : 0;
        state.counters["framesDrawn"] = bench.view->framesDrawn();
    }
}
BENCHMARK(BM_OceanHiddenWindowTenSeconds)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
