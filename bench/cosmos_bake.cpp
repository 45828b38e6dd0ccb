// How long the one-time deep-sky bake takes on this machine's GPU (headless context).
#include "kit/foundation/Resources.hpp"
#include "kit/gpu/Device.hpp"
#include "kit/gpu/GpuContext.hpp"
#include "velmora/world/planet/DazirCloudField.hpp"
#include "velmora/world/planet/DazirCosmosGPU.hpp"
#include "velmora/world/planet/DazirShaderLibrary.hpp"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

// Opens one headless device on first use and keeps it for both benchmarks, the deep-sky bake and
// the cloud noise, so neither times its creation inside the loop.
std::shared_ptr<kit::Device> device()
{
    static auto made = kit::Device::makeOpenGL(kit::GpuContext::headless());
    return made;
}

void DeepSkyBake(benchmark::State& state)
{
    auto gpuDevice = device();
    // The shader library is made before the loop, so it is no part of the timed bake.
    auto library = velmora::DazirShaderLibrary::make(*gpuDevice, kit::Resources({})).library;
    double gpuTotal = 0;
    double wallTotal = 0;
    for (auto _ : state) {
        // Constructing the object is the bake, so each iteration does it from scratch.
        velmora::DazirCosmosGPU baked(*gpuDevice, *library);
        gpuTotal += baked.gpuMilliseconds;
        wallTotal += baked.bakeMilliseconds;
        benchmark::DoNotOptimize(baked.veils);
    }
    // Averages of the times the object reports about itself, separate from the loop's own timer.
    state.counters["bake_ms"] = wallTotal / static_cast<double>(state.iterations());
    state.counters["gpu_ms"] = gpuTotal / static_cast<double>(state.iterations());
}
BENCHMARK(DeepSkyBake)->Unit(benchmark::kMillisecond)->Iterations(3);

void CloudNoiseBuild(benchmark::State& state)
{
    auto gpuDevice = device();
    for (auto _ : state) {
        benchmark::DoNotOptimize(velmora::DazirCloudField::makeNoise(*gpuDevice));
    }
}
BENCHMARK(CloudNoiseBuild)->Unit(benchmark::kMillisecond);

} // namespace
