// The echo bay on the CPU: one frame's float preparation and the encoding of every echo draw of the four
// passes (2,200 floats), with heap allocations per frame (goal 0); and accepting a new echo scene of three
// years of rounds (floats, rope and chunks rebuilt). Median of five repetitions.
#include "../tests/velmora/world/StandInWorldPrograms.hpp"
#include "AllocationCounter.hpp"
#include "StandInCatalog.hpp"

#include "kit/gpu/CommandBuffer.hpp"
#include "kit/gpu/Device.hpp"
#include "kit/gpu/GpuContext.hpp"
#include "kit/gpu/RenderCommandEncoder.hpp"
#include "velmora/world/catalog/CatalogManifest.hpp"
#include "velmora/world/catalog/CatalogPack.hpp"
#include "velmora/world/catalog/DazirCatalogGPU.hpp"
#include "velmora/world/echo/DazirEchoFrameState.hpp"
#include "velmora/world/echo/DazirEchoGPU.hpp"

#include <benchmark/benchmark.h>

namespace {

using namespace velmora;
using bench_support::headlessDevice;
using bench_support::standInCatalog;

// A bay of `days` days on rows of two, each row a little further out.
DazirEchoLayout layoutOf(int days)
{
    DazirEchoLayout::Table table;
    table.slotSpacing = 0.012f;
    table.meander = {0.004f, 0.05f};
    // The three axes are unit vectors at right angles, and dockEnd and bottle also have a length
    // of about 1, so a changed point should be normalized again.
    table.home = {0, 0, 1};
    table.east = {1, 0, 0};
    table.north = {0, 1, 0};
    table.dockEnd = {0, -0.05f, 0.99875f};
    table.bottle = {0.02f, 0, 0.9998f};
    for (int d = 0; d < days; ++d) {
        const int row = d / 2;
        const float radius = 0.05f + 0.004f * static_cast<float>(row);
        // Dividing the slot spacing by the row's radius turns a length into an angle, so
        // neighbouring slots stay equally far apart on every row. The second day of a row starts
        // six steps along, which leaves the first day room for six traces. Day 3, for example,
        // gets row 1, radius 0.054, a step of 0.222 and a start of 1.333.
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
            // Only the last day's traces carry the key that equals todayKey; all earlier days
            // share one other key and differ only by the day index in their slot.
            trace.dayKey = d + 1 == days ? "today" : "day";
            trace.minutes = 25;
            trace.slot = {d, o, 0.5};
            scene.traces.push_back(trace);
        }
    }
    return scene;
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
    const DazirEchoGPU gpu(*headlessDevice(), *testing_support::standInLibrary(*headlessDevice()), 4,
                           standInCatalog(), layoutOf(367));
    DazirEchoFrameState echo(headlessDevice());
    auto scene = sceneOf(367, 6);
    // 367 days of six give 2,202 traces, so this cuts the last two and leaves today with four.
    scene.traces.resize(2200);
    scene.bottle = tessavin::WorldEchoBottle{};
    // The scene is accepted once, ahead of the measured frames, so their cost covers preparing and
    // encoding but not the rebuild.
    echo.update(scene, gpu.layout);
    const DazirUniforms u = above({0, 0.02f, 1.08f});
    kit::CommandBuffer commands;
    // Resetting the command buffer on every run keeps it to one frame's commands. prepare comes
    // before the draws and takes the same 1300 as drawRope. The bottle is drawn five times against
    // the echoes' four, because underwaterGlass is a pass of its own.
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
    bench_support::measureFrames(state, 3, [&] {
        runFrame();
        benchmark::DoNotOptimize(commands.commands().data());
    });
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
    // The traces keep their old day keys, so in this scene none of them belongs to today.
    second.todayKey = "another day"; // a different scene: everything is rebuilt
    DazirEchoFrameState echo(headlessDevice());
    bool flip = false;
    for (auto _ : state) {
        // Alternating the two scenes makes each update differ from the one before it. The first
        // iteration takes second, the next first, and so on.
        echo.update(flip ? first : second, layout);
        flip = !flip;
    }
    state.counters["floats"] = static_cast<double>(echo.floats().size());
    state.counters["rope vertices"] = echo.ropeVertexCount();
}
BENCHMARK(BM_EchoUpdateThreeYears)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
