// One renderer frame's catalog work on the CPU: frame preparation (settled fade-in, encounter visibility),
// the scene's assets, the light list with the volcano's light, the wake list, and the encoding of the five
// catalog passes into a reused command buffer. Reports heap allocations per frame (goal 0) and the median
// time of five repetitions.
#include "../tests/velmora/world/StandInWorldPrograms.hpp"
#include "AllocationCounter.hpp"

#include "kit/gpu/CommandBuffer.hpp"
#include "kit/gpu/Device.hpp"
#include "kit/gpu/GpuContext.hpp"
#include "kit/gpu/RenderCommandEncoder.hpp"
#include "velmora/world/catalog/CatalogDrift.hpp"
#include "velmora/world/catalog/DazirCatalogFrame.hpp"
#include "velmora/world/catalog/DazirCatalogGPU.hpp"
#include "velmora/world/planet/IslandVolcanoGPU.hpp"

#include <benchmark/benchmark.h>

namespace {

using namespace velmora;

// Runs the same frame again and again against a fixed camera and a fixed sea, with only the clock
// moving on. What prepare returns feeds the scene list, then the light and wake lists, then the
// encoding of each pass, in that order. The frame object, scratch, vectors and command buffer live
// outside the frame function, so storage grown in one frame can serve the next. The passes are
// only recorded: nothing here submits the buffer.
DazirUniforms uniformsLookingDown()
{
    DazirUniforms uniforms{};
    uniforms.viewProjection = kit::Float4x4::identity();
    uniforms.model = kit::Float4x4::identity();
    uniforms.camera = {0.2f, 0.4f, 2.6f, 1};
    uniforms.skyLight = {1, 1, 1, 0.3f};
    uniforms.frame = {1920, 1080, 0.6f, 1};
    return uniforms;
}

tessavin::WorldEcosystemState settledSea()
{
    tessavin::WorldEcosystemState state;
    state.presentationTime = 400;
    for (std::int64_t number : {3, 5, 9, 10, 11, 12, 14, 17, 21, 30}) {
        tessavin::WorldSettlement settlement;
        settlement.assetNumber = number;
        // Every settlement lies in the past: asset 3 settles at 30 and asset 30 at 300, so even
        // the latest is 100 behind the presentation time of 400.
        settlement.settledAt = 10.0 * static_cast<double>(number);
        state.settlements.push_back(settlement);
    }
    return state;
}

void BM_CatalogFramePerFrame(benchmark::State& state)
{
    // Kept for the process, like the stand-in library it compiles.
    static const auto device = kit::Device::makeOpenGL(kit::GpuContext::headless());
    const DazirCatalogGPU catalog(*device, *testing_support::standInLibrary(*device), 4);
    IslandVolcanoGeometry::Resources eruption;
    // The smallest eruption with something to draw: one triangle over three default vertices, its
    // indices within the vertex array.
    eruption.ventPoint = {0, 1.05f, 0};
    eruption.lavaMesh.vertices.resize(3);
    eruption.lavaMesh.indices = {0, 1, 2};
    const IslandVolcanoGPU volcano(*device, eruption);

    WorldCatalogSettings stored;
    stored.ecosystemEnabled = true;
    const auto sea = settledSea();
    const DazirUniforms uniforms = uniformsLookingDown();
    DazirCatalogFrame frame;
    DazirCatalogGPU::Scratch scratch;
    std::vector<CatalogAsset> scene;
    std::vector<kit::Float4> lights;
    std::vector<kit::Float4> wakes;
    kit::CommandBuffer commands;

    double clock = 0;
    const auto runFrame = [&] {
        clock += 1.0 / 60;
        DazirCatalogFrame::Inputs inputs;
        inputs.settings = &stored;
        inputs.ecosystem = &sea;
        inputs.ecosystemReceivedAt = 0;
        inputs.time = clock;
        inputs.catalogTime = static_cast<float>(clock);
        inputs.catalog = &catalog;
        // The steps below take the settings prepare returns, not the stored ones, so its per-frame
        // changes reach the lists and the draws.
        const WorldCatalogSettings& settings = frame.prepare(inputs, uniforms);
        DazirCatalogGPU::sceneAssets(catalog.manifest, catalog.driftingAssets, settings, scene);
        CatalogDrift::lightSamples(scene, settings, inputs.catalogTime, inputs.catalogTime, 0.6f, lights);
        // Must follow lightSamples, since it works on the same list.
        volcano.addLights(lights, 30);
        catalog.wakeSamples(settings, inputs.catalogTime, inputs.catalogTime, 0.6f, wakes);
        // Without the reset each frame's commands would pile up on the last frame's, and the
        // buffer would grow for as long as the benchmark runs.
        commands.reset();
        auto encoder = commands.makeRenderCommandEncoder({});
        for (auto pass : {DazirCatalogGPU::Pass::shadow, DazirCatalogGPU::Pass::underwater,
                          DazirCatalogGPU::Pass::underwaterGlass, DazirCatalogGPU::Pass::surface,
                          DazirCatalogGPU::Pass::transparent}) {
            catalog.draw(encoder, pass, uniforms, settings, inputs.catalogTime, scratch);
        }
        encoder.endEncoding();
    };
    bench_support::measureFrames(state, 3, [&] {
        runFrame();
        benchmark::DoNotOptimize(commands.commands().data());
    });
    // Both counters are read after the last frame. The scene list and the command list still hold
    // that frame's contents, so these are per-frame figures, not totals.
    state.counters["scene assets"] = static_cast<double>(scene.size());
    state.counters["draws"] = static_cast<double>(commands.commands().size());
}
BENCHMARK(BM_CatalogFramePerFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
