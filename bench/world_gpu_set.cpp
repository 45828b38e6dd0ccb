// The shared GPU set's build on this machine's GL driver (llvmpipe in CI), split into its CPU part (world
// mesh, obstacle boxes, underwater selection, wake anchors, volcano, water tiles, catalog pack) and its GL
// part (textures, compile of the world shader source, every pipeline, uploads). The world programs arrive
// later, so the pipelines are made from stand-ins with the real entry names; the real source is compiled
// too, so its compile time is in the figure. Reported as medians of five runs.
#include "../tests/velmora/world/StandInWorldPrograms.hpp"

#include "kit/foundation/Resources.hpp"
#include "kit/gpu/Device.hpp"
#include "kit/gpu/GpuContext.hpp"
#include "velmora/world/catalog/CatalogManifest.hpp"
#include "velmora/world/catalog/CatalogPack.hpp"
#include "velmora/world/core/DazirAssetLoader.hpp"
#include "velmora/world/catalog/DazirCatalogFrame.hpp"
#include "velmora/world/planet/DazirShaderLibrary.hpp"
#include "velmora/world/frame/DazirSharedResources.hpp"
#include "velmora/world/planet/DazirWaterMesh.hpp"
#include "velmora/world/planet/IslandVolcanoGeometry.hpp"

#include <benchmark/benchmark.h>

namespace {

using namespace velmora;

void BM_SharedSetCpuPart(benchmark::State& state)
{
    const DazirAssetLoader loader(DazirAssetSearch::process(false));
    for (auto _ : state) {
        DazirAssetLoader fresh(DazirAssetSearch::process(false));
        const auto world = DazirGeometry::makeWorld(fresh);
        benchmark::DoNotOptimize(DazirSharedResources::cameraClearance(world.vertices, world.indices));
        benchmark::DoNotOptimize(DazirSharedResources::underwaterIndices(world.vertices, world.indices));
        benchmark::DoNotOptimize(DazirCatalogFrame::makeMotionEmitters(world.vertices));
        benchmark::DoNotOptimize(IslandVolcanoGeometry::make(world.vertices, world.indices));
        benchmark::DoNotOptimize(DazirWaterMesh().indices().size());
        benchmark::DoNotOptimize(DazirGeometry::makeReef());
        benchmark::DoNotOptimize(CatalogPack::load(CatalogManifest::shared(), loader));
    }
}
BENCHMARK(BM_SharedSetCpuPart)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_SharedSetGlPartWithCompile(benchmark::State& state)
{
    static const auto device = kit::Device::makeOpenGL(kit::GpuContext::headless());
    auto environment = DazirSharedResources::Environment::standard();
    environment.library = [](kit::Device& gpu) {
        // The world source compiled afresh each run, then the stand-in entry points the pipelines need.
        benchmark::DoNotOptimize(gpu.makeLibrary(DazirShaderLibrary::assembledSource()));
        return DazirShaderLibrary::Made{gpu.makeLibrary(testing_support::standInWorldSource()),
                                        DazirShaderLibrary::Origin::source};
    };
    environment.log = [](const std::string&) {};
    for (auto _ : state) {
        benchmark::DoNotOptimize(DazirSharedResources::build(*device, environment));
    }
}
BENCHMARK(BM_SharedSetGlPartWithCompile)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
