// A click's pick on llvmpipe: one depth texel copied from the scene's depth target and read back, which
// waits for every frame queued before it, then the unprojection and the camera's focus.
#include "OceanViewBench.hpp"

#include "velmora/world/DazirCameraOperations.hpp"

#include <benchmark/benchmark.h>

namespace {

void BM_OceanClickPick(benchmark::State& state)
{
    bench_support::OceanViewBench bench;
    bench.renderer->ensureSceneTargets(1360, 860);
    bench.renderer->pickInverseViewProjection = kit::Float4x4::identity();
    for (auto _ : state) {
        const bool moved = velmora::DazirCameraOperations::focusVisiblePoint(*bench.renderer, {0.5f, 0.5f});
        benchmark::DoNotOptimize(moved);
    }
}
BENCHMARK(BM_OceanClickPick)->Unit(benchmark::kMicrosecond);

} // namespace
