// Keepsakes on the CPU: one frame's advance of a renderer's keepsake state with a hundred placed keepsakes
// and one in flight, alone and with the frame's preparation (poses, culling, glints, lights), with heap
// allocations per frame (goal 0); and the sRGB mip chain of a 512 × 512 base-colour image. Median of five
// repetitions.
#include "../tests/velmora/world/GlbWriter.hpp"
#include "AllocationCounter.hpp"

#include "kit/foundation/MainQueue.hpp"
#include "kit/gpu/Device.hpp"
#include "kit/gpu/GpuContext.hpp"
#include "kit/gpu/GpuShareGroup.hpp"
#include "velmora/world/CatalogManifest.hpp"
#include "velmora/world/DazirKeepsakeFrameState.hpp"
#include "velmora/world/DazirKeepsakeGPU.hpp"
#include "velmora/world/DazirKeepsakeModel.hpp"
#include "velmora/world/DazirMatrix.hpp"
#include "velmora/world/DazirRenderer.hpp"
#include "velmora/world/DazirUniforms.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

using namespace velmora;
using tessavin::KeepsakeSceneItem;

struct Rig {
    std::shared_ptr<kit::GpuShareGroup> group = kit::GpuShareGroup::headless();
    std::shared_ptr<kit::Device> device = kit::Device::makeOpenGL(group->makeContext());
    std::shared_ptr<DazirKeepsakeGPU> gpu;
    std::filesystem::path model = std::filesystem::temp_directory_path() / "keepsake-frame-bench.glb";

    Rig()
    {
        testing_support::GlbWriter glb;
        const int mesh = glb.addMesh({0, 0, 0, 1, 0, 0, 0, 2, 0});
        glb.addNode({{"mesh", mesh}});
        const auto bytes = glb.bytes();
        std::ofstream(model, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        DazirKeepsakeLayout::Table table;
        table.cove = {0, 1, 0};
        table.offshore = {1, 0, 0};
        table.bend = {0.6f, 0.8f, 0};
        table.landing = {0, 1, 0};
        for (int i = 0; i < 120; ++i) {
            const float a = 0.01f * static_cast<float>(i);
            table.slots.push_back({std::sin(a), std::cos(a), 0, 1.02f, 0.008f, a});
        }
        CatalogManifest catalog;
        CatalogAsset bottle;
        bottle.number = 2;
        catalog.assets.push_back(bottle);
        gpu = DazirKeepsakeGPU::make(*device, group, catalog, *DazirKeepsakeLayout::make(table));
    }
};

// A hundred placed keepsakes and one arriving, its flight under way (17.4 s of drift and opening).
struct Flight {
    DazirKeepsakeFrameState frame;

    explicit Flight(Rig& rig)
    {
        tessavin::KeepsakeScene scene;
        for (int i = 0; i < 101; ++i) {
            KeepsakeSceneItem item;
            item.id = kit::UUID::random();
            item.ordinal = i;
            item.phase = i < 100 ? KeepsakeSceneItem::Phase::placed(rig.model)
                                 : KeepsakeSceneItem::Phase::arriving(rig.model);
            scene.items.push_back(item);
        }
        frame.update(scene, &rig.gpu->layout());
        frame.setInView(true);
        frame.advance(0, false, *rig.gpu);
        rig.gpu->waitForLoads();
        kit::MainQueue::shared().drain();
        for (int i = 0; i < 80; ++i) {
            frame.advance(0.25, false, *rig.gpu);
        }
    }
};

void BM_KeepsakeAdvanceAndPrepare(benchmark::State& state)
{
    Rig rig;
    Flight flight(rig);
    DazirUniforms u{};
    const kit::Float3 eye{0.3f, 1.6f, 0.2f};
    u.viewProjection = DazirMatrix::multiply(DazirRenderer::projection(0.7853982f, 480, 300),
                                             DazirRenderer::lookAt(eye, {0.3f, 1, 0}, {0, 0, 1}));
    u.model = kit::Float4x4::identity();
    u.camera = {eye, 1};
    u.frame = {480, 300, 1, 0};
    DazirKeepsakeFrameState& frame = flight.frame;
    bench_support::measureFrames(state, 2, [&] {
        benchmark::DoNotOptimize(frame.advance(0, false, *rig.gpu));
        frame.prepare(u, 362, *rig.gpu);
        benchmark::DoNotOptimize(frame.drawCount());
    });
    state.counters["drawn"] = static_cast<double>(frame.drawCount());
    state.counters["lights"] = static_cast<double>(frame.lightCount());
}
BENCHMARK(BM_KeepsakeAdvanceAndPrepare)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_KeepsakeAdvance(benchmark::State& state)
{
    Rig rig;
    const DazirKeepsakeLayout& cove = rig.gpu->layout();
    tessavin::KeepsakeScene scene;
    for (int i = 0; i < 101; ++i) {
        KeepsakeSceneItem item;
        item.id = kit::UUID::random();
        item.ordinal = i;
        item.phase = i < 100 ? KeepsakeSceneItem::Phase::placed(rig.model)
                             : KeepsakeSceneItem::Phase::arriving(rig.model);
        scene.items.push_back(item);
    }
    DazirKeepsakeFrameState frame;
    frame.update(scene, &cove);
    frame.setInView(true);
    frame.advance(0, false, *rig.gpu);
    rig.gpu->waitForLoads();
    kit::MainQueue::shared().drain();
    // Into the flight: 17.4 s of drift and opening, then the clock stands while the frames are timed.
    for (int i = 0; i < 80; ++i) {
        frame.advance(0.25, false, *rig.gpu);
    }
    bench_support::measureFrames(state, 0,
                                 [&] { benchmark::DoNotOptimize(frame.advance(0, false, *rig.gpu)); });
    state.counters["flying"] = frame.arrival().stage.kind == KeepsakeArrival::Stage::Kind::flying ? 1 : 0;
}
BENCHMARK(BM_KeepsakeAdvance)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_MipChain512(benchmark::State& state)
{
    KeepsakeMesh::Texture image{512, 512, std::vector<std::uint8_t>(512 * 512 * 4)};
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        image.pixels[i] = static_cast<std::uint8_t>(i * 37 % 251);
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(DazirKeepsakeModel::mipChain(image));
    }
}
BENCHMARK(BM_MipChain512)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
