// Focus growth on the CPU: one frame's placement and the encoding of both growth draws (shadow and scene)
// with every slot of the generated table grown and a patch growing under its butterflies, with heap
// allocations per frame (goal 0); and loading the generated flora (slots, manifest and pack). Median of five
// repetitions.
#include "../tests/velmora/world/StandInWorldPrograms.hpp"
#include "AllocationCounter.hpp"
#include "StandInCatalog.hpp"

#include "dazir_content/GrowthFloraContent.hpp"
#include "kit/gpu/CommandBuffer.hpp"
#include "kit/gpu/Device.hpp"
#include "kit/gpu/GpuContext.hpp"
#include "kit/gpu/RenderCommandEncoder.hpp"
#include "velmora/world/catalog/CatalogManifest.hpp"
#include "velmora/world/catalog/CatalogPack.hpp"
#include "velmora/world/catalog/DazirCatalogGPU.hpp"
#include "velmora/world/growth/DazirGrowthFrameState.hpp"
#include "velmora/world/growth/DazirGrowthGPU.hpp"
#include "velmora/world/core/DazirMatrix.hpp"
#include "velmora/world/frame/DazirRenderer.hpp"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace velmora;
using bench_support::headlessDevice;
using bench_support::standInCatalog;

// The generator's three files in a scratch folder, written once.
const std::filesystem::path& floraFolder()
{
    // A static local runs its initializer once, on the first call, so later calls only return the
    // path. The folder name is fixed, and a new run overwrites the files of the last one.
    static const std::filesystem::path folder = [] {
        const auto path = std::filesystem::temp_directory_path() / "sorelle-growth-bench";
        std::filesystem::create_directories(path);
        const auto put = [&](const char* name, const std::string& bytes) {
            // The temporary stream closes at the end of this statement, so the file is complete
            // before anyone asks for its path. Binary mode keeps the pack's bytes from being
            // translated.
            std::ofstream(path / name, std::ios::binary) << bytes;
        };
        const auto flora = dazir_content::makeGrowthFlora();
        const auto pack = flora.pack.encoded();
        put("growth-flora.json", flora.manifest.encoded());
        put("growth-flora.oceanassets", std::string(pack.begin(), pack.end()));
        put("growth-slots-v1.json", dazir_content::makeGrowthSlots().encoded());
        return path;
    }();
    return folder;
}

// Joins name and extension with a dot, so "growth-flora" and "json" lead to growth-flora.json. The
// names written by floraFolder must therefore match the ones the loader asks for. The lookup does
// not test whether the file exists.
DazirGrowthGPU::ResourceURL inFolder()
{
    return [](std::string_view name, std::string_view ext) -> std::optional<std::filesystem::path> {
        return floraFolder() / (std::string(name) + "." + std::string(ext));
    };
}

void BM_GrowthFrameEverySlotGrown(benchmark::State& state)
{
    const DazirGrowthGPU gpu(*headlessDevice(), *standInCatalog(), inFolder());
    DazirGrowthFrameState growth;
    const int slots = static_cast<int>(gpu.layout.slots.size());
    // All slots but one count as grown, and the round at 0.9 takes the remaining one. With ten
    // slots that would be nine grown and one still growing.
    growth.scene = tessavin::WorldGrowthScene(slots - 1, tessavin::WorldGrowthRound{kit::UUID(), 0.9});
    growth.advance(0.016f, false);
    // Looking down on the home island's slots from a little above.
    const kit::Float3 target = gpu.layout.slots[0].items[0].base;
    // The eye lies on the ray from the origin through the target, at distance 1.25, so the view
    // points straight at the origin. The cross product below is then perpendicular to the line of
    // sight and can serve as the up vector, as long as the eye is not on the z axis.
    const kit::Float3 eye = kit::normalize(target) * 1.25f;
    DazirUniforms u{};
    u.model = kit::Float4x4::identity();
    u.viewProjection =
        DazirMatrix::multiply(DazirRenderer::projection(0.785f, 1920, 1080),
                              DazirRenderer::lookAt(eye, target, kit::normalize(kit::cross(eye, {0, 0, 1}))));
    u.camera = {eye, 1};
    kit::CommandBuffer commands;
    float time = 0;
    // Each run moves the growth state and the clock on by the same 0.016, then encodes the shadow
    // draw and the surface draw into a freshly reset buffer. The frames thus differ in time, as
    // they would in a running animation.
    const auto runFrame = [&] {
        time += 0.016f;
        growth.advance(0.016f, false);
        commands.reset();
        auto encoder = commands.makeRenderCommandEncoder({});
        growth.draw(encoder, DazirGrowthFrameState::Pass::shadow, gpu, u, time);
        growth.draw(encoder, DazirGrowthFrameState::Pass::surface, gpu, u, time);
        encoder.endEncoding();
    };
    bench_support::measureFrames(state, 3, [&] {
        runFrame();
        benchmark::DoNotOptimize(commands.commands().data());
    });
    // These are read after the measurement, so they describe the last frame and are not averages.
    state.counters["placed"] = growth.lastDrawn().total;
    state.counters["drawn"] = growth.lastDrawn().drawn;
    state.counters["commands"] = static_cast<double>(commands.commands().size());
}
BENCHMARK(BM_GrowthFrameEverySlotGrown)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_GrowthLoad(benchmark::State& state)
{
    const auto made = standInCatalog();
    // Called for its side effect: the files are generated and written here, and not inside the
    // first timed load, where the lookup would otherwise trigger it.
    floraFolder();
    for (auto _ : state) {
        // The object lives for one iteration, so the time includes releasing it as well as loading
        // it.
        const DazirGrowthGPU gpu(*headlessDevice(), *made, inFolder());
        benchmark::DoNotOptimize(gpu.vertexBuffer.get());
    }
}
BENCHMARK(BM_GrowthLoad)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
