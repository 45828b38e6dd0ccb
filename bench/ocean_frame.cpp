// The ocean frame on this machine's GL driver (llvmpipe in CI) at 1360 × 860: the world shader library's
// compile; whole frames through `drawFrame` with the real shared set (the program's own world mesh, water
// tiles and catalog) at 640 × 400 and 1360 × 860, as the CPU's time in the routine, as the process's CPU
// seconds per frame (every driver thread included) and as the time until the GPU has finished (waited for,
// so the GPU time as the CPU sees it), with the heap allocations of a steady frame (goal 0); the cost of an
// "unchanged" frame under a draw-only-on-change budget; the half-resolution cloud pass alone; and the
// frame's CPU state step. The same frames once more on the renderer's render thread, as the program draws
// them (there also at 680 × 430, half the window a side, and at 544 × 344, 0.4 a side, the smallest scale
// the view draws a software rasteriser's frames at): the main thread's milliseconds per frame (its whole
// share: the state step and the recording), the process's CPU seconds per frame and the allocations of both
// threads; and the time of every pass of a frame there (GPU timer queries, and the render thread's time to
// each pass having finished); and the time the still land's tiles and their coarse lists take to build.
// Medians and 90th percentiles of repeated runs.
#include "AllocationCounter.hpp"

#include "kit/foundation/MainQueue.hpp"
#include "kit/foundation/Resources.hpp"
#include "kit/gpu/BlitCommandEncoder.hpp"
#include "kit/gpu/CommandBuffer.hpp"
#include "kit/gpu/CommandQueue.hpp"
#include "kit/gpu/Device.hpp"
#include "kit/gpu/GpuContext.hpp"
#include "kit/gpu/GpuShareGroup.hpp"
#include "kit/gpu/RenderCommandEncoder.hpp"
#include "kit/gpu/RenderPassDescriptor.hpp"
#include "kit/gpu/RenderPipelineDescriptor.hpp"
#include "kit/gpu/SamplerDescriptor.hpp"
#include "kit/gpu/ShaderLibrary.hpp"
#include "kit/gpu/TextureDescriptor.hpp"
#include "velmora/world/planet/DazirCloudCells.hpp"
#include "velmora/world/planet/DazirCloudField.hpp"
#include "velmora/world/frame/DazirFrameTelemetry.hpp"
#include "velmora/world/planet/DazirLandTiles.hpp"
#include "velmora/world/frame/DazirRenderer.hpp"
#include "velmora/world/planet/DazirShaderLibrary.hpp"
#include "velmora/world/frame/DazirSharedResources.hpp"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <string>
#include <thread>
#include <vector>

using bench_support::allocations;

namespace {

using namespace velmora;

constexpr std::uint32_t drawableWidth = 1360;
constexpr std::uint32_t drawableHeight = 860;

// A group, so a render thread's context shares the device's objects.
const std::shared_ptr<kit::GpuShareGroup>& group()
{
    static const std::shared_ptr<kit::GpuShareGroup> made = kit::GpuShareGroup::headless();
    return made;
}

const std::shared_ptr<kit::Device>& device()
{
    static const std::shared_ptr<kit::Device> gpu = kit::Device::makeOpenGL(group()->makeContext());
    return gpu;
}

double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1))];
}

void addStatistics(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ComputeStatistics("p90", [](const std::vector<double>& v) { return percentile(v, 0.9); });
}

struct HeadlessSurface : DazirRenderSurface {
    std::shared_ptr<kit::Device> device() const override { return ::device(); }
    std::optional<Budget> budget;
    double rate = 60;
    Size size{drawableWidth, drawableHeight};
    Size drawableSize() const override { return size; }
    double frameRate() const override { return rate; }
    void setFrameRate(double value) override { rate = value; }
    std::optional<Budget> renderBudget(bool) const override { return budget; }
};

// The process's shared set: the real programs, world, reef and rocks.
const std::shared_ptr<const DazirSharedResources>& worldSet()
{
    static const auto set =
        DazirSharedResources::build(*device(), DazirSharedResources::Environment::standard());
    return set;
}

std::shared_ptr<kit::Texture> makeDrawable(std::uint32_t width = drawableWidth,
                                           std::uint32_t height = drawableHeight)
{
    kit::TextureDescriptor d;
    d.width = width;
    d.height = height;
    d.pixelFormat = kit::PixelFormat::bgra8Unorm;
    d.storageMode = kit::TextureDescriptor::StorageMode::privateStorage;
    d.usage = kit::TextureDescriptor::renderTarget | kit::TextureDescriptor::shaderRead;
    return device()->makeTexture(d);
}

// A clock that stands still: every frame after the first sees the same world.
struct FrozenUptime : kit::UptimeClock {
    double uptime() const override { return 1000; }
};
struct FrozenWall : kit::WallClock {
    kit::Date now() const override { return kit::Date{800'000'000}; }
};

std::shared_ptr<DazirRenderer> makeFrameRenderer(const HeadlessSurface& surface,
                                                 const kit::UptimeClock* uptime = nullptr,
                                                 bool onRenderThread = false,
                                                 DazirFrameTelemetry* telemetry = nullptr)
{
    DazirRenderer::Borrowed borrowed;
    borrowed.resources = worldSet();
    borrowed.sceneSampleCount = worldSet()->sampleCount;
    borrowed.clearance = worldSet()->clearance;
    if (onRenderThread) {
        borrowed.renderGroup = group();
    }
    DazirRenderer::Services services;
    services.telemetry = telemetry;
    static const FrozenWall frozenWall;
    if (uptime) {
        services.uptimeClock = uptime;
        services.wallClock = &frozenWall;
    }
    auto renderer = std::make_shared<DazirRenderer>(surface, borrowed, services);
    renderer->climate.cloudCoverage = 0.5f;
    return renderer;
}

void waitForGpu(DazirRenderer& renderer)
{
    auto fence = renderer.queue()->makeCommandBuffer();
    fence->commit();
    fence->waitUntilCompleted();
    renderer.queue()->poll();
}

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// A renderer and its drawable at the size of a benchmark's two arguments.
struct FrameRig {
    HeadlessSurface surface;
    std::shared_ptr<DazirRenderer> renderer;
    std::shared_ptr<kit::Texture> drawable;

    FrameRig(const benchmark::State& state, bool onRenderThread, DazirFrameTelemetry* telemetry = nullptr)
    {
        const auto width = static_cast<std::uint32_t>(state.range(0));
        const auto height = static_cast<std::uint32_t>(state.range(1));
        surface.size = {static_cast<double>(width), static_cast<double>(height)};
        renderer = makeFrameRenderer(surface, nullptr, onRenderThread, telemetry);
        drawable = makeDrawable(width, height);
    }
    DazirRenderer::FrameStatus draw() { return renderer->drawFrame(surface, drawable); }
};

// Draws the benchmark's frames, each followed by `settle` (the GPU or the render thread finishing it), and
// sets the counters: `timed` as the milliseconds the calling thread spent in `drawFrame`, the process's CPU
// seconds per frame (a software rasteriser's threads included) and the heap allocations per frame.
template <typename Settle>
void measureFrames(benchmark::State& state, FrameRig& rig, Settle settle, const char* timed)
{
    for (int warm = 0; warm < 3; ++warm) {
        rig.draw();
        settle(*rig.renderer);
    }
    double milliseconds = 0;
    long allocated = 0;
    const std::clock_t processStart = std::clock();
    for (auto _ : state) {
        const long before = allocations.load();
        const auto start = std::chrono::steady_clock::now();
        rig.draw();
        milliseconds += millisecondsSince(start);
        settle(*rig.renderer);
        allocated += allocations.load() - before;
    }
    const auto frames = static_cast<double>(state.iterations());
    state.counters[timed] = milliseconds / frames;
    state.counters["processCpuSeconds"] =
        static_cast<double>(std::clock() - processStart) / CLOCKS_PER_SEC / frames;
    state.counters["allocations/frame"] = static_cast<double>(allocated) / frames;
}

// A whole frame until the GPU has finished it, at the drawable size of the arguments; counters: CPU
// milliseconds in `drawFrame` on the calling thread, the process's CPU seconds per frame (a software
// rasteriser's threads included) and heap allocations per frame.
void BM_OceanFrame(benchmark::State& state)
{
    FrameRig rig(state, false);
    measureFrames(state, rig, waitForGpu, "cpuMilliseconds");
}
BENCHMARK(BM_OceanFrame)
    ->Args({640, 400})
    ->Args({drawableWidth, drawableHeight})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Apply(addStatistics);

// Runs the main queue until the renderer has no frame in flight: finished frames come back through it.
void drainUntilIdle(DazirRenderer& renderer)
{
    while (renderer.framesInFlight() > 0) {
        if (kit::MainQueue::shared().drain() == 0) {
            std::this_thread::yield();
        }
    }
}

// The program's way: frames recorded on this thread and drawn on the renderer's render thread. Counters:
// the main thread's milliseconds in `drawFrame` (all it spends on a frame), the process's CPU seconds per
// frame and the heap allocations per frame of both threads.
void BM_OceanFrameOnRenderThread(benchmark::State& state)
{
    kit::MainQueue::shared().bindToCurrentThread();
    FrameRig rig(state, true);
    measureFrames(state, rig, drainUntilIdle, "mainThreadMilliseconds");
}
BENCHMARK(BM_OceanFrameOnRenderThread)
    ->Args({640, 400})
    ->Args({drawableWidth / 2, drawableHeight / 2})
    ->Args({drawableWidth * 2 / 5, drawableHeight * 2 / 5})
    ->Args({drawableWidth, drawableHeight})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Apply(addStatistics);

// Every pass of a frame on the render thread, from the frame telemetry: "gpu:<pass>" by the GPU's timer
// queries and "cpu:<pass>" as the render thread's milliseconds to the pass having finished (on a software
// rasteriser, whose threads shade a pass while the next is set up, to the pass having been set up),
// averaged.
void BM_OceanFramePasses(benchmark::State& state)
{
    kit::MainQueue::shared().bindToCurrentThread();
    DazirFrameTelemetry recorder("/nonexistent/telemetry.json", false,
                                 [](const std::filesystem::path&, const std::string&) { return true; });
    FrameRig rig(state, true, &recorder);
    rig.draw(); // warm: targets and programs
    drainUntilIdle(*rig.renderer);
    const std::size_t warmFrames = recorder.snapshot().frames.size();
    for (auto _ : state) {
        rig.draw();
        drainUntilIdle(*rig.renderer);
    }
    std::map<std::string, double> sums;
    double counted = 0;
    const auto frames = recorder.snapshot().frames;
    for (std::size_t i = warmFrames; i < frames.size(); ++i) {
        if (frames[i].passes.empty()) {
            continue;
        }
        counted += 1;
        for (const auto& pass : frames[i].passes) {
            sums["gpu:" + pass.label] += pass.gpuMilliseconds;
            sums["cpu:" + pass.label] += pass.cpuMilliseconds;
        }
    }
    for (const auto& [name, sum] : sums) {
        state.counters[name] = counted > 0 ? sum / counted : 0;
    }
}
BENCHMARK(BM_OceanFramePasses)
    ->Args({640, 400})
    ->Args({drawableWidth / 2, drawableHeight / 2})
    ->Args({drawableWidth * 2 / 5, drawableHeight * 2 / 5})
    ->Args({drawableWidth, drawableHeight})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Frames streamed as the program draws them: on the render thread, each followed by the read-back of its
// picture into memory, the next recorded as soon as the renderer has a free slot (two in flight), so the
// render thread is never left waiting for work. Counter: drawn frames a second, every frame read back.
void BM_OceanFramesStreamedOnRenderThread(benchmark::State& state)
{
    kit::MainQueue::shared().bindToCurrentThread();
    FrameRig rig(state, true);
    const auto width = static_cast<std::uint32_t>(state.range(0));
    const auto height = static_cast<std::uint32_t>(state.range(1));
    std::vector<std::byte> pictures[DazirRenderer::maximumFramesInFlight + 1];
    for (auto& picture : pictures) {
        picture.resize(std::size_t{width} * height * 4);
    }
    long shown = 0;
    long drawn = 0;
    // The main thread sleeps until the render thread posts, as the program's run loop does: a spinning
    // main thread would take a core from the rasteriser.
    std::mutex mutex;
    std::condition_variable wake;
    bool posted = false;
    kit::MainQueue::shared().setWaker([&] {
        {
            const std::lock_guard lock(mutex);
            posted = true;
        }
        wake.notify_one();
    });
    const auto drainOrSleep = [&] {
        if (kit::MainQueue::shared().drain() > 0) {
            return;
        }
        std::unique_lock lock(mutex);
        wake.wait(lock, [&] { return posted; });
        posted = false;
    };
    const auto drawAndReadBack = [&] {
        if (rig.draw() != DazirRenderer::FrameStatus::submitted) {
            return false;
        }
        auto buffer = rig.renderer->queue()->makeCommandBuffer();
        auto blit = buffer->makeBlitCommandEncoder("Picture read-back");
        blit.readBack(rig.drawable, width, height, pictures[drawn % std::size(pictures)].data(),
                      std::size_t{width} * 4);
        blit.endEncoding();
        buffer->addCompletedHandler([&shown](const kit::CommandBuffer&) { ++shown; });
        buffer->commit();
        ++drawn;
        return true;
    };
    const auto settle = [&] {
        while (shown < drawn || rig.renderer->framesInFlight() > 0) {
            drainOrSleep();
        }
    };
    for (int warm = 0; warm < 3; ++warm) {
        drawAndReadBack();
        settle();
    }
    constexpr long framesPerRound = 12;
    double seconds = 0;
    for (auto _ : state) {
        shown = 0;
        drawn = 0;
        const auto start = std::chrono::steady_clock::now();
        while (shown < framesPerRound) {
            if (drawn < framesPerRound &&
                rig.renderer->framesInFlight() < DazirRenderer::maximumFramesInFlight && drawAndReadBack()) {
                continue;
            }
            drainOrSleep();
        }
        seconds += millisecondsSince(start) / 1000;
        settle();
    }
    state.counters["drawn_fps"] = static_cast<double>(state.iterations() * framesPerRound) / seconds;
    kit::MainQueue::shared().setWaker({});
}
BENCHMARK(BM_OceanFramesStreamedOnRenderThread)
    ->Args({drawableWidth * 2 / 5, drawableHeight * 2 / 5})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Draws until the frame routine skips a frame as unchanged (at most a few frames); false if it never does.
bool settleUntilUnchanged(DazirRenderer& renderer, HeadlessSurface& surface,
                          const std::shared_ptr<kit::Texture>& drawable)
{
    for (int frame = 0; frame < 8; ++frame) {
        const auto status = renderer.drawFrame(surface, drawable);
        waitForGpu(renderer);
        if (status == DazirRenderer::FrameStatus::unchanged) {
            return true;
        }
    }
    return false;
}

// A frame that a draw-only-on-change budget finds unchanged: the state advance, one uniform block and the
// comparison.
void BM_UnchangedOceanFrame(benchmark::State& state)
{
    HeadlessSurface surface;
    surface.budget = DazirRenderSurface::Budget{30, true};
    static const FrozenUptime frozen;
    auto renderer =
        makeFrameRenderer(surface, &frozen); // no time passes: every later frame is the same picture
    auto drawable = makeDrawable();
    // The camera settles over the first frames; warm up through the routine until it reports the skip
    // itself, so every measured frame is one the routine found unchanged.
    if (!settleUntilUnchanged(*renderer, surface, drawable)) {
        state.SkipWithError("the routine never found the still picture unchanged");
        return;
    }
    long allocated = 0;
    long drawn = 0;
    for (auto _ : state) {
        const long before = allocations.load();
        const auto status = renderer->drawFrame(surface, drawable);
        allocated += allocations.load() - before;
        drawn += status == DazirRenderer::FrameStatus::unchanged ? 0 : 1;
    }
    const auto frames = static_cast<double>(state.iterations());
    state.counters["allocations/frame"] = static_cast<double>(allocated) / frames;
    // Must stay 0: a frame that went to the GPU here would time a drawn frame, not the skip.
    state.counters["drawn/frame"] = static_cast<double>(drawn) / frames;
}
BENCHMARK(BM_UnchangedOceanFrame)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Apply(addStatistics);

void BM_WorldShaderLibraryCompile(benchmark::State& state)
{
    const std::string source = DazirShaderLibrary::assembledSource();
    for (auto _ : state) {
        benchmark::DoNotOptimize(device()->makeLibrary(source));
    }
}
BENCHMARK(BM_WorldShaderLibraryCompile)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Apply(addStatistics);

// What a software rasteriser's share group adds to the first picture for the still land's tiles: grouping
// the program's still triangles by where they lie and simplifying each group to its coarse list (on the
// group's worker, after the world's geometry). Reports the triangles of the full list and of the tiles' and
// the blocks' coarse lists.
void BM_StillLandTilesBuild(benchmark::State& state)
{
    const DazirGeometry::World world = DazirSharedResources::Environment::standard().world();
    const auto split =
        DazirSharedResources::shadowIndices(world.vertices, world.indices, world.waterIndexCount);
    std::size_t full = 0, coarse = 0, blocks = 0;
    for (auto _ : state) {
        const DazirLandTiles tiles(world.vertices, split.still);
        full = tiles.indices().size() / 3;
        coarse = 0;
        blocks = 0;
        for (const auto& tile : tiles.tiles()) {
            coarse += (tile.coarse.end - tile.coarse.start) / 3;
        }
        for (const auto& cluster : tiles.clusters()) {
            blocks += (cluster.whole.coarse.end - cluster.whole.coarse.start) / 3;
        }
    }
    state.counters["full_triangles"] = static_cast<double>(full);
    state.counters["coarse_tile_triangles"] = static_cast<double>(coarse);
    state.counters["coarse_block_triangles"] = static_cast<double>(blocks);
}
BENCHMARK(BM_StillLandTilesBuild)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Apply(addStatistics);

void BM_CloudPassHalfResolution(benchmark::State& state)
{
    auto gpu = device();
    static const auto library = gpu->makeLibrary(DazirShaderLibrary::assembledSource());
    const HeadlessSurface surface;
    DazirRenderer renderer(surface, DazirRenderer::Borrowed{});
    renderer.climate.cloudCoverage = 0.7f;
    renderer.climate.storm = 0.5f;
    const std::uint32_t width = drawableWidth / 2;
    const std::uint32_t height = drawableHeight / 2;
    const DazirUniforms u = renderer.makeUniforms(drawableWidth, drawableHeight);
    DazirCloudCells::List cells;
    DazirCloudCells::build({0.7f, 0.5f, 20, 1, 1, 1, u.cloudTuning.z}, cells);

    kit::TextureDescriptor targetDescriptor;
    targetDescriptor.width = width;
    targetDescriptor.height = height;
    targetDescriptor.storageMode = kit::TextureDescriptor::StorageMode::privateStorage;
    targetDescriptor.usage = kit::TextureDescriptor::renderTarget | kit::TextureDescriptor::shaderRead;
    targetDescriptor.pixelFormat = kit::PixelFormat::rgba16Float;
    auto cloudVolume = gpu->makeTexture(targetDescriptor);
    targetDescriptor.width = drawableWidth;
    targetDescriptor.height = drawableHeight;
    targetDescriptor.pixelFormat = kit::PixelFormat::depth32Float;
    auto sceneDepth = gpu->makeTexture(targetDescriptor);
    auto noise = DazirCloudField::makeNoise(*gpu);
    kit::SamplerDescriptor repeating;
    repeating.minFilter = repeating.magFilter = kit::SamplerDescriptor::Filter::linear;
    repeating.sAddressMode = repeating.tAddressMode = repeating.rAddressMode =
        kit::SamplerDescriptor::AddressMode::repeat;
    auto noiseSampler = gpu->makeSamplerState(repeating);
    auto depthSampler = gpu->makeSamplerState(kit::SamplerDescriptor{});

    kit::RenderPipelineDescriptor pipelineDescriptor;
    pipelineDescriptor.library = library.get();
    pipelineDescriptor.vertexFunction = *library->function("dazirSkyVertex");
    pipelineDescriptor.fragmentFunction = library->function("dazirCloudFragment");
    pipelineDescriptor.colorAttachments[0].pixelFormat = kit::PixelFormat::rgba16Float;
    auto pipeline = gpu->makeRenderPipelineState(pipelineDescriptor);
    auto queue = gpu->makeCommandQueue();

    kit::RenderPassDescriptor clearDepth;
    clearDepth.depthAttachment.texture = sceneDepth;
    clearDepth.depthAttachment.storeAction = kit::RenderPassDescriptor::StoreAction::store;
    kit::RenderPassDescriptor pass;
    pass.colorAttachments[0].texture = cloudVolume;
    pass.colorAttachments[0].loadAction = kit::RenderPassDescriptor::LoadAction::clear;
    pass.label = "Half-resolution depth bounded cloud volumes";
    for (auto _ : state) {
        auto buffer = queue->makeCommandBuffer();
        buffer->makeRenderCommandEncoder(clearDepth).endEncoding();
        auto encoder = buffer->makeRenderCommandEncoder(pass);
        encoder.setRenderPipelineState(pipeline);
        encoder.setFragmentBytes(&u, sizeof u, 1);
        encoder.setFragmentBytes(cells.data(), sizeof cells, 5);
        encoder.setFragmentTexture(noise, 6);
        encoder.setFragmentSamplerState(noiseSampler, 6);
        encoder.setFragmentTexture(sceneDepth, 0);
        encoder.setFragmentSamplerState(depthSampler, 0);
        encoder.drawPrimitives(kit::RenderCommandEncoder::PrimitiveType::triangle, 0, 3);
        encoder.endEncoding();
        buffer->commit();
        buffer->waitUntilCompleted();
    }
}
BENCHMARK(BM_CloudPassHalfResolution)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Apply(addStatistics);

void BM_FrameStateStep(benchmark::State& state)
{
    const HeadlessSurface surface;
    DazirRenderer renderer(surface, DazirRenderer::Borrowed{});
    tessavin::WorldEcosystemState ecosystem;
    ecosystem.presentationTime = 100;
    ecosystem.volcano = tessavin::WorldVolcanoEvent{"eruption", 90};
    renderer.setEcosystemState(ecosystem);
    DazirCloudCells::List cells;
    double now = renderer.lastFrame;
    const auto step = [&] {
        now += 1.0 / 60;
        const float elapsed = renderer.takeFrameStep(now);
        renderer.advanceVolcano(elapsed);
        renderer.advanceClocks(elapsed);
        renderer.advanceSmoothing(elapsed);
        const DazirUniforms u = renderer.makeUniforms(drawableWidth, drawableHeight);
        DazirCloudCells::build({renderer.climate.cloudCoverage, renderer.climate.storm,
                                renderer.climate.cloudEvolution, renderer.cloudAmount, renderer.cloudSize,
                                renderer.cloudEvolution, u.cloudTuning.z},
                               cells);
        benchmark::DoNotOptimize(cells);
    };
    step(); // warm
    const long before = allocations.load();
    for (auto _ : state) {
        step();
    }
    state.counters["allocations/frame"] =
        static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FrameStateStep)->Repetitions(5)->ReportAggregatesOnly(true)->Apply(addStatistics);

} // namespace
