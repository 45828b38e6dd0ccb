// One pointer drag event through the ocean view: the view's bookkeeping and the camera's drag at the
// overview, on a renderer over the headless GPU device. Counts heap allocations per event (goal 0).
#include "AllocationCounter.hpp"
#include "OceanViewBench.hpp"

#include <benchmark/benchmark.h>

using bench_support::allocations;

namespace {

void BM_OceanDragEvent(benchmark::State& state)
{
    bench_support::OceanViewBench bench;
    bench.view->mouseDown({{400, 400}, 1, {}});
    double x = 400;
    double step = 3;
    const long before = allocations.load();
    for (auto _ : state) {
        x += step;
        if (x > 1200 || x < 200) {
            step = -step;
        }
        bench.view->mouseDragged({{x, 400 + step}, 1, {}});
    }
    state.counters["allocations/event"] = benchmark::Counter(
        static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations()));
    bench.view->mouseUp({{x, 400}, 1, {}});
}
BENCHMARK(BM_OceanDragEvent);

} // namespace
