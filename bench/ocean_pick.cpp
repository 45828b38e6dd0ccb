// A click's pick on llvmpipe: one depth texel copied from the scene's depth target and read back behind every
// frame queued before it, then the unprojection and the camera's focus. The click itself returns at once; the
// figure is the round trip until the reading has come back and been used.
#include "OceanViewBench.hpp"

#include "kit/gpu/CommandBuffer.hpp"
#include "kit/gpu/CommandQueue.hpp"
#include "velmora/world/view/DazirCameraOperations.hpp"

#include <benchmark/benchmark.h>

namespace {

void BM_OceanClickPick(benchmark::State& state)
{
    bench_support::OceanViewBench bench;
    bench.renderer->ensureSceneTargets(1360, 860);
    bench.renderer->pickInverseViewProjection = kit::Float4x4::identity();
    for (auto _ : state) {
        const bool asked = velmora::DazirCameraOperations::focusVisiblePoint(bench.renderer, {0.5f, 0.5f});
        benchmark::DoNotOptimize(asked);
        // A buffer after the reading completes it and everything before it.
        const auto after = bench.renderer->queue()->makeCommandBuffer();
        after->commit();
        after->waitUntilCompleted();
    }
}
BENCHMARK(BM_OceanClickPick)->Unit(benchmark::kMicrosecond);

} // namespace
