// The sea stacks on the CPU: the encoding of their draws in the shadow, underwater and surface passes of a
// frame that looks at them, with heap allocations per frame (goal 0); and loading the generated stack (its
// manifest checked, its pack read and validated, both buffers made). Median of five repetitions.
#include "AllocationCounter.hpp"
#include "StandInCatalog.hpp"

#include "dazir_content/SeaStackContent.hpp"
#include "kit/gpu/CommandBuffer.hpp"
#include "kit/gpu/RenderCommandEncoder.hpp"
#include "velmora/world/catalog/DazirLandmarkGPU.hpp"
#include "velmora/world/core/DazirMatrix.hpp"
#include "velmora/world/frame/DazirRenderer.hpp"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace velmora;
using bench_support::headlessDevice;
using bench_support::standInCatalog;

// The generator's two stack files in a scratch folder, written once.
const std::filesystem::path& stackFolder()
{
    static const std::filesystem::path folder = [] {
        const auto path = std::filesystem::temp_directory_path() / "sorelle-sea-stack-bench";
        std::filesystem::create_directories(path);
        const auto stack = dazir_content::makeSeaStack();
        const auto pack = stack.pack.encoded();
        std::ofstream(path / "zaravoded-sea-stack.json", std::ios::binary) << stack.manifest.encoded();
        std::ofstream(path / "zaravoded-sea-stack.oceanassets", std::ios::binary)
            .write(reinterpret_cast<const char*>(pack.data()), static_cast<std::streamsize>(pack.size()));
        return path;
    }();
    return folder;
}

DazirLandmarkGPU::ResourceURL inFolder()
{
    return [](std::string_view name, std::string_view ext) -> std::optional<std::filesystem::path> {
        return stackFolder() / (std::string(name) + "." + std::string(ext));
    };
}

void BM_SeaStackDraws(benchmark::State& state)
{
    const auto catalog = standInCatalog();
    const DazirLandmarkGPU stacks(*headlessDevice(), *catalog, inFolder());
    // From above the first stack, looking down on it.
    const kit::Float3 target = stacks.instances[0].base;
    const kit::Float3 eye = kit::normalize(target) * 1.2f;
    DazirUniforms u{};
    u.model = kit::Float4x4::identity();
    u.viewProjection =
        DazirMatrix::multiply(DazirRenderer::projection(0.785f, 1920, 1080),
                              DazirRenderer::lookAt(eye, target, kit::normalize(kit::cross(eye, {0, 0, 1}))));
    u.camera = {eye, 1};
    kit::CommandBuffer commands;
    bench_support::measureFrames(state, 3, [&] {
        commands.reset();
        auto encoder = commands.makeRenderCommandEncoder({});
        stacks.draw(encoder, DazirLandmarkGPU::Pass::shadow, u);
        stacks.draw(encoder, DazirLandmarkGPU::Pass::underwater, u);
        stacks.draw(encoder, DazirLandmarkGPU::Pass::surface, u);
        encoder.endEncoding();
        benchmark::DoNotOptimize(commands.commands().data());
    });
    state.counters["stacks"] = static_cast<double>(stacks.instances.size());
    state.counters["commands"] = static_cast<double>(commands.commands().size());
}
BENCHMARK(BM_SeaStackDraws)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SeaStackLoad(benchmark::State& state)
{
    const auto catalog = standInCatalog();
    stackFolder();
    for (auto _ : state) {
        const DazirLandmarkGPU stacks(*headlessDevice(), *catalog, inFolder());
        benchmark::DoNotOptimize(stacks.vertexBuffer.get());
    }
}
BENCHMARK(BM_SeaStackLoad)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
