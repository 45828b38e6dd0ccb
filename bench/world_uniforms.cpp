// The frame block every world program reads: `makeUniforms` for the world camera and for a scenic viewpoint,
// with its heap allocations per call (goal 0).
#include "AllocationCounter.hpp"
#include "kit/gpu/GpuContext.hpp"
#include "velmora/world/frame/DazirRenderer.hpp"

#include <benchmark/benchmark.h>

using bench_support::allocations;

namespace {

using namespace velmora;

// Gives the renderer a device without a window. The device is made with the surface and held by
// it, so every device() call returns the same one.
struct HeadlessSurface : DazirRenderSurface {
    std::shared_ptr<kit::Device> held = kit::Device::makeOpenGL(kit::GpuContext::headless());
    std::shared_ptr<kit::Device> device() const override { return held; }
};

std::unique_ptr<DazirRenderer> makeRenderer(const HeadlessSurface& surface)
{
    DazirRenderer::Services services;
    services.restCosmosEnabled = [] { return true; };
    return std::make_unique<DazirRenderer>(surface, DazirRenderer::Borrowed{}, services);
}

// Both benchmarks set their renderer up first and then come here. The call before the counter is
// read takes the first-use allocations, and moving time on by a sixtieth gives each measured call
// a new input.
void measure(benchmark::State& state, DazirRenderer& renderer)
{
    renderer.makeUniforms(1920, 1080);
    const long before = allocations.load();
    for (auto _ : state) {
        renderer.time += 1.0f / 60;
        DazirUniforms u = renderer.makeUniforms(1920, 1080);
        benchmark::DoNotOptimize(u);
    }
    state.counters["allocations/call"] =
        static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations());
}

void BM_MakeUniformsWorldCamera(benchmark::State& state)
{
    // Declared before the renderer, so it is destroyed after it and the renderer never outlives
    // the surface it was built on.
    const HeadlessSurface surface;
    auto renderer = makeRenderer(surface);
    renderer->camera.zoom = 0.7f;
    measure(state, *renderer);
}
BENCHMARK(BM_MakeUniformsWorldCamera);

void BM_MakeUniformsScenicSite(benchmark::State& state)
{
    const HeadlessSurface surface;
    auto renderer = makeRenderer(surface);
    WorldCatalogSettings settings;
    settings.scenicSite = 2;
    // The settings must be in place before measure, so that its uncounted first call already works
    // with the scenic site.
    renderer->setCatalogSettings(settings);
    measure(state, *renderer);
}
BENCHMARK(BM_MakeUniformsScenicSite);

} // namespace
