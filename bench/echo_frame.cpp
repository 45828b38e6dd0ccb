// The echo bay on the CPU: one frame's float preparation and the encoding of every echo draw of the four
// passes (2,200 floats), with heap allocations per frame (goal 0); and accepting a new echo scene of three
// years of rounds (floats, rope and chunks rebuilt). Median of five repetitions.
#include "../tests/velmora/world/StandInWorldPrograms.hpp"
#include "AllocationCounter.hpp"

#include "kit/gpu/CommandBuffer.hpp"
#include "kit/gpu/Device.hpp"
#include "kit/gpu/GpuContext.hpp"
#include "kit/gpu/RenderCommandEncoder.hpp"
#include "velmora/world/CatalogManifest.hpp"
#include "velmora/world/CatalogPack.hpp"
#include "velmora/world/DazirCatalogGPU.hpp"
#include "velmora/world/DazirEchoFrameState.hpp"
#include "velmora/world/DazirEchoGPU.hpp"

#include <benchmark/benchmark.h>

using bench_support::allocations;

namespace {

using namespace velmora;

const std::shared_ptr<kit::Device>& device()
{
    static const auto made = kit::Device::makeOpenGL(kit::GpuContext::headless());
    return made;
}

// A bay of `days` days on rows of two, each row a little further out.
DazirEchoLayout layoutOf(int days)
{
    DazirEchoLayout::Table table;
    table.slotSpacing = 0.012f;
    table.meander = {0.004f, 0.05f};
    table.home = {0, 0, 1};
    table.east = {1, 0, 0};
    table.north = {0, 1, 0};
    table.dockEnd = {0, -0.05f, 0.99875f};
    table.bottle = {0.02f, 0, 0.9998f};
    for (int d = 0; d < days; ++d) {
        const int row = d / 2;
        const float radius = 0.05f + 0.004f * static_cast<float>(row);
        const float step = 0.012f / radius;
        table.days.push_back({static_cast<float>(row), radius, static_cast<float>(d % 2) * 6 * step, step});
    }
    return *DazirEchoLayout::make(table);
}

tessavin::WorldEchoScene sceneOf(int days, int perDay)
{
    tessavin::WorldEchoScene scene;
    scene.todayKey = "today";
    for (int d = 0; d < days; ++d) {
        for (int o = 0; o < perDay; ++o) {
            tessavin::WorldEchoTrace trace;
            trace.dayKey = d + 1 == days ? "today" : "day";
            trace.minutes = 25;
            trace.slot = {d, o, 0.5};
            scene.traces.push_back(trace);
        }
    }
    return scene;
}

std::shared_ptr<DazirCatalogGPU> catalog()
{
    CatalogManifest manifest;
    manifest.vertices = 12;
    manifest.triangles = 4;
    for (std::int64_t number = 1; number <= 4; ++number) {
        CatalogAsset asset;
        asset.number = number;
        asset.anchor = {0, 0, 1};
        CatalogAsset::LOD lod;
        lod.indexCount = 3;
        lod.vertexCount = 3;
        lod.bounds = {{-1, -1, -1}, {1, 1, 1}};
        asset.lods = {lod, lod};
        manifest.assets.push_back(asset);
    }
    CatalogPack pack;
    pack.vertices.resize(12);
    pack.indices.assign(12, 0);
    return std::make_shared<DazirCatalogGPU>(*device(), *testing_support::standInLibrary(*device()), 4,
                                             manifest, pack);
}

DazirUniforms above(kit::Float3 eye)
{
    DazirUniforms u{};
    u.viewProjection = kit::Float4x4::identity();
    u.model = kit::Float4x4::identity();
    u.camera = {eye, 1};
    u.frame = {1920, 1080, 0.9f, 0};
    return u;
}

void BM_EchoFramePerFrame(benchmark::State& state)
{
    const DazirEchoGPU gpu(*device(), *testing_support::standInLibrary(*device()), 4, catalog(),
                           layoutOf(367));
    DazirEchoFrameState echo(device());
    auto scene = sceneOf(367, 6);
    scene.traces.resize(2200);
    scene.bottle = tessavin::WorldEchoBottle{};
    echo.update(scene, gpu.layout);
    const DazirUniforms u = above({0, 0.02f, 1.08f});
    kit::CommandBuffer commands;
    const auto runFrame = [&] {
        echo.prepare(u, 1300);
        commands.reset();
        auto encoder = commands.makeRenderCommandEncoder({});
        echo.draw(encoder, DazirEchoFrameState::Pass::shadow, gpu, u, false);
        echo.drawBottle(encoder, DazirCatalogGPU::Pass::shadow, gpu, u, 1);
        echo.draw(encoder, DazirEchoFrameState::Pass::underwater, gpu, u, false);
        echo.drawBottle(encoder, DazirCatalogGPU::Pass::underwater, gpu, u, 1);
        echo.drawBottle(encoder, DazirCatalogGPU::Pass::underwaterGlass, gpu, u, 1);
        echo.draw(encoder, DazirEchoFrameState::Pass::surface, gpu, u, false);
        echo.drawBottle(encoder, DazirCatalogGPU::Pass::surface, gpu, u, 1);
        echo.drawRope(encoder, gpu, u, 1300);
        echo.draw(encoder, DazirEchoFrameState::Pass::glass, gpu, u, false);
        echo.drawBottle(encoder, DazirCatalogGPU::Pass::transparent, gpu, u, 1);
        encoder.endEncoding();
    };
    for (int warm = 0; warm < 3; ++warm) {
        runFrame();
    }
    const long before = allocations.load();
    for (auto _ : state) {
        runFrame();
        benchmark::DoNotOptimize(commands.commands().data());
    }
    state.counters["allocations/frame"] =
        static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations());
    const auto& counts = echo.lists()->counts;
    state.counters["beads"] = counts[0];
    state.counters["balls"] = counts[1];
    state.counters["full"] = counts[2];
    state.counters["commands"] = static_cast<double>(commands.commands().size());
}
BENCHMARK(BM_EchoFramePerFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_EchoUpdateThreeYears(benchmark::State& state)
{
    const DazirEchoLayout layout = layoutOf(1095);
    const auto first = sceneOf(1095, 2);
    auto second = first;
    second.todayKey = "another day"; // a different scene: everything is rebuilt
    DazirEchoFrameState echo(device());
    bool flip = false;
    for (auto _ : state) {
        echo.update(flip ? first : second, layout);
        flip = !flip;
    }
    state.counters["floats"] = static_cast<double>(echo.floats().size());
    state.counters["rope vertices"] = echo.ropeVertexCount();
}
BENCHMARK(BM_EchoUpdateThreeYears)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
