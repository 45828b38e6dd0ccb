// Keepsakes on the CPU: one frame's advance of a renderer's keepsake state with a hundred placed keepsakes
// and one in flight, alone and with the frame's preparation (poses, culling, glints, lights), and the
// encoding of every keepsake, bottle and light draw of the frame's passes, with heap allocations per frame
// (goal 0); the sRGB mip chain of a 512 × 512 base-colour image; and a 300,000-vertex model with a 512 × 512
// texture read, converted and uploaded on the loading queue until it is ready on the main thread. Median of
// five repetitions.
#include "../tests/velmora/world/GlbWriter.hpp"
#include "AllocationCounter.hpp"
#include "StandInCatalog.hpp"

#include "kit/foundation/MainQueue.hpp"
#include "kit/foundation/Uuid.hpp"
#include "kit/gpu/CommandBuffer.hpp"
#include "kit/gpu/Device.hpp"
#include "kit/gpu/GpuContext.hpp"
#include "kit/gpu/GpuShareGroup.hpp"
#include "kit/gpu/RenderCommandEncoder.hpp"
#include "velmora/world/catalog/CatalogManifest.hpp"
#include "velmora/world/keepsake/DazirKeepsakeFrameState.hpp"
#include "velmora/world/keepsake/DazirKeepsakeGPU.hpp"
#include "velmora/world/keepsake/DazirKeepsakeModel.hpp"
#include "velmora/world/core/DazirMatrix.hpp"
#include "velmora/world/frame/DazirRenderer.hpp"
#include "velmora/world/core/DazirUniforms.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

using namespace velmora;
using tessavin::KeepsakeSceneItem;

// One group and device for the whole program: the stand-in programs are compiled once, on the first device.
const std::shared_ptr<kit::GpuShareGroup>& benchGroup()
{
    static const auto group = kit::GpuShareGroup::headless();
    return group;
}

kit::Device& benchDevice()
{
    // Making the context builds the group first, so at exit the device is destroyed before the
    // group it came from.
    static const auto device = kit::Device::makeOpenGL(benchGroup()->makeContext());
    return *device;
}

// The keepsake part over a cove of 120 slots; with `drawing`, with the stand-in programs' pipelines and a
// stand-in catalog to draw the bottle from, else for loading models only.
struct Rig {
    std::shared_ptr<kit::GpuShareGroup> group = benchGroup();
    kit::Device* device = &benchDevice();
    std::shared_ptr<DazirKeepsakeGPU> gpu;
    // A fixed name: each `Rig` writes the same small model over the last one.
    std::filesystem::path model = std::filesystem::temp_directory_path() / "keepsake-frame-bench.glb";

    explicit Rig(bool drawing = false)
    {
        // The smallest useful model, three vertices forming one triangle, so that loading it costs
        // next to nothing beside the frame work.
        testing_support::GlbWriter glb;
        const int mesh = glb.addMesh({0, 0, 0, 1, 0, 0, 0, 2, 0});
        glb.addNode({{"mesh", mesh}});
        const auto bytes = glb.bytes();
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before anything loads it.
        std::ofstream(model, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        DazirKeepsakeLayout::Table table;
        table.cove = {0, 1, 0};
        table.offshore = {1, 0, 0};
        // Unit length like the other directions: 0.36 + 0.64 = 1.
        table.bend = {0.6f, 0.8f, 0};
        table.landing = {0, 1, 0};
        // The slots lie 0.01 rad apart on an arc that starts at the cove's own direction: slot 0
        // is (0, 1, 0) and slot 119 sits at 1.19 rad. Their 120 places are enough for the 101
        // items of the scenes below.
        for (int i = 0; i < 120; ++i) {
            const float a = 0.01f * static_cast<float>(i);
            table.slots.push_back({std::sin(a), std::cos(a), 0, 1.02f, 0.008f, a});
        }
        if (drawing) {
            gpu = DazirKeepsakeGPU::make(*device, *testing_support::standInLibrary(*device), 1,
                                         bench_support::standInCatalog(*device), group,
                                         *DazirKeepsakeLayout::make(table));
            return;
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
            // Ordinals 0 to 99 are placed and 100 is the one arriving. All share one file, so the
            // scene costs many poses but only one model.
            KeepsakeSceneItem item;
            item.id = kit::UUID::random();
            item.ordinal = i;
            item.phase = i < 100 ? KeepsakeSceneItem::Phase::placed(rig.model)
                                 : KeepsakeSceneItem::Phase::arriving(rig.model);
            scene.items.push_back(item);
        }
        frame.update(scene, &rig.gpu->layout());
        frame.setInView(true);
        // The order matters here. This is the first call that gets `rig.gpu`, so loading can start
        // only now; then the queue must finish, and the drain delivers its results on this thread,
        // before time moves on.
        frame.advance(0, false, *rig.gpu);
        rig.gpu->waitForLoads();
        kit::MainQueue::shared().drain();
        // 80 steps of 0.25 s make 20 s, which is 2.6 s past the 17.4 s of drift and opening, so
        // the keepsake is in the air.
        for (int i = 0; i < 80; ++i) {
            frame.advance(0.25, false, *rig.gpu);
        }
    }
};

// Each frame advances by zero seconds, so the flight stands still and every measured frame does
// the same work on the same poses.
void BM_KeepsakeAdvanceAndPrepare(benchmark::State& state)
{
    Rig rig;
    Flight flight(rig);
    DazirUniforms u{};
    const kit::Float3 eye{0.3f, 1.6f, 0.2f};
    // The eye looks mostly down the y axis, by (0, -0.6, -0.2), so z serves as the up direction; y
    // would be nearly parallel to the gaze. The 480 × 300 here must agree with `u.frame`.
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
    // Read from the last measured frame. They show that the preparation had something to draw and
    // to light, and was not timed on an empty view.
    state.counters["drawn"] = static_cast<double>(frame.drawCount());
    state.counters["lights"] = static_cast<double>(frame.lightCount());
}
BENCHMARK(BM_KeepsakeAdvanceAndPrepare)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The same scene as `Flight`, but only `advance` is timed; the difference to the benchmark above
// is roughly the cost of `prepare`.
void BM_KeepsakeAdvance(benchmark::State& state)
{
    Rig rig;
    // `rig` is declared before `frame` and so outlives it, which keeps this layout valid for as
    // long as the frame state exists.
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
    // As in `Flight`, loads are requested, finished and delivered before the clock runs.
    frame.advance(0, false, *rig.gpu);
    rig.gpu->waitForLoads();
    kit::MainQueue::shared().drain();
    // Into the flight: 17.4 s of drift and opening, then the clock stands while the frames are timed.
    for (int i = 0; i < 80; ++i) {
        frame.advance(0.25, false, *rig.gpu);
    }
    bench_support::measureFrames(state, 0,
                                 [&] { benchmark::DoNotOptimize(frame.advance(0, false, *rig.gpu)); });
    // Proof that the timed state was the intended one: 1 if the keepsake was still flying after
    // the last frame, else 0.
    state.counters["flying"] = frame.arrival().stage.kind == KeepsakeArrival::Stage::Kind::flying ? 1 : 0;
}
BENCHMARK(BM_KeepsakeAdvance)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Looking down on the cove from above, 480 × 300.
DazirUniforms overTheCove()
{
    DazirUniforms u{};
    const kit::Float3 eye{0.3f, 1.6f, 0.2f};
    u.viewProjection = DazirMatrix::multiply(DazirRenderer::projection(0.7853982f, 480, 300),
                                             DazirRenderer::lookAt(eye, {0.3f, 1, 0}, {0, 0, 1}));
    u.model = kit::Float4x4::identity();
    u.camera = {eye, 1};
    u.frame = {480, 300, 1, 0};
    return u;
}

// Preparation happens once, before the loop, so only the recording of commands is timed. Nothing
// submits the buffer, so no GPU work is in the figure.
void BM_KeepsakeDrawEncoding(benchmark::State& state)
{
    // Drawing needs the pipelines and the catalog's bottle, which the default rig does not have.
    Rig rig(true);
    Flight flight(rig);
    const DazirUniforms u = overTheCove();
    DazirKeepsakeFrameState& frame = flight.frame;
    frame.prepare(u, 362, *rig.gpu);
    const DazirKeepsakeGPU& gpu = *rig.gpu;
    kit::CommandBuffer commands;
    bench_support::measureFrames(state, 3, [&] {
        // Emptying the one buffer at the start of a frame, not at its end, leaves the last frame's
        // commands in place for the counter after the loop.
        commands.reset();
        auto encoder = commands.makeRenderCommandEncoder({});
        frame.draw(encoder, DazirKeepsakeFrameState::Pass::shadow, gpu, u);
        frame.drawBottle(encoder, DazirCatalogGPU::Pass::shadow, gpu, u, 1);
        frame.drawBottle(encoder, DazirCatalogGPU::Pass::underwater, gpu, u, 1);
        frame.drawBottle(encoder, DazirCatalogGPU::Pass::underwaterGlass, gpu, u, 1);
        frame.draw(encoder, DazirKeepsakeFrameState::Pass::surface, gpu, u);
        frame.drawBottle(encoder, DazirCatalogGPU::Pass::surface, gpu, u, 1);
        frame.drawBottle(encoder, DazirCatalogGPU::Pass::transparent, gpu, u, 1);
        frame.drawLights(encoder, gpu, u);
        // The encoder is closed before the commands are read and before the next frame resets the
        // buffer.
        encoder.endEncoding();
        benchmark::DoNotOptimize(commands.commands().data());
    });
    state.counters["drawn"] = static_cast<double>(frame.drawCount());
    state.counters["lights"] = static_cast<double>(frame.lightCount());
    state.counters["commands"] = static_cast<double>(commands.commands().size());
}
BENCHMARK(BM_KeepsakeDrawEncoding)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A model at the reader's limit: 300,000 vertices (100,000 triangles without an index list), texture
// coordinates, and a 512 × 512 base-colour image.
std::filesystem::path largeModel()
{
    constexpr std::size_t count = 300'000;
    std::vector<float> positions(count * 3);
    std::vector<float> uvs(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        // The three periods are different primes whose product is far above 300,000, so no two
        // vertices share a position and none could be merged. Vertex 1000 lies at (4.53, 0.07,
        // 0.30).
        positions[3 * i] = static_cast<float>(i % 547) * 0.01f;
        positions[3 * i + 1] = static_cast<float>(i % 331) * 0.01f;
        positions[3 * i + 2] = static_cast<float>(i % 97) * 0.01f;
        uvs[2 * i] = static_cast<float>(i % 512) / 512;
        uvs[2 * i + 1] = static_cast<float>(i % 509) / 509;
    }
    testing_support::GlbWriter glb;
    const int mesh = glb.addMesh(positions);
    auto& primitive = glb.json["meshes"][mesh]["primitives"][0];
    primitive["attributes"]["TEXCOORD_0"] = glb.addFloats(uvs, "VEC2");
    primitive["material"] = 0;
    // The links run by index: the primitive names material 0, that names texture 0, and its source
    // is image 0, added below. A wrong index would leave the image out of the load.
    glb.json["materials"] = {{{"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}}}}};
    glb.json["textures"] = {{{"source", 0}}};
    std::vector<std::uint8_t> rgba(512 * 512 * 4);
    for (std::size_t i = 0; i < rgba.size(); ++i) {
        // Values run from 0 to 250; byte 7 gets 259 % 251 = 8. As 251 is no multiple of 4, the
        // pattern shifts from pixel to pixel and the image is not one flat colour.
        rgba[i] = static_cast<std::uint8_t>(i * 37 % 251);
    }
    // Stored as a PNG, so a load has to decode the image as well as read it.
    const auto image = testing_support::rgbaPng(512, 512, rgba);
    kit::Json imageJson = {{"bufferView", glb.addView(image.data(), image.size())},
                           {"mimeType", "image/png"}};
    glb.json["images"] = kit::Json::array({imageJson});
    glb.addNode({{"mesh", mesh}});
    const auto path = std::filesystem::temp_directory_path() / "keepsake-frame-bench-large.glb";
    // Taken last, after all views, nodes and JSON entries are in, since the file is written from
    // this copy.
    const auto bytes = glb.bytes();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

void BM_KeepsakeModel300kToReady(benchmark::State& state)
{
    Rig rig;
    const std::filesystem::path model = largeModel();
    std::vector<std::filesystem::path> names;
    bool ready = true;
    for (auto _ : state) {
        // A name of its own per load: the cache answers a known file at once.
        state.PauseTiming();
        names.push_back(model.parent_path() /
                        ("keepsake-frame-bench-" + kit::UUID::random().uuidString() + ".glb"));
        // A hard link gives a new name without copying the data. It must stay on the model's file
        // system, hence the same parent folder.
        std::filesystem::create_hard_link(model, names.back());
        state.ResumeTiming();
        // The first request starts the load, the wait lets the queue finish, and the drain
        // delivers the result on this thread. Only then can the second request, below, find it
        // ready.
        rig.gpu->model(names.back());
        rig.gpu->waitForLoads();
        kit::MainQueue::shared().drain();
        ready = ready && rig.gpu->model(names.back()).kind == DazirKeepsakeGPU::Load::Kind::ready;
    }
    // Removed after the loop, outside the timing, and before the next repetition writes the large
    // file again, whose data these links share.
    for (const auto& name : names) {
        std::filesystem::remove(name);
    }
    if (!ready) {
        state.SkipWithError("the model did not load");
    }
    state.counters["file MiB"] = static_cast<double>(std::filesystem::file_size(model)) / (1 << 20);
}
BENCHMARK(BM_KeepsakeModel300kToReady)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_MipChain512(benchmark::State& state)
{
    // 512 × 512 × 4 = 1,048,576 bytes, filled with the same pattern as the large model's image, so
    // this figure can be set against that model's whole load.
    KeepsakeMesh::Texture image{512, 512, std::vector<std::uint8_t>(512 * 512 * 4)};
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        image.pixels[i] = static_cast<std::uint8_t>(i * 37 % 251);
    }
    // The image is only read, so each round builds the full chain again from the same pixels, its
    // allocations included.
    for (auto _ : state) {
        benchmark::DoNotOptimize(DazirKeepsakeModel::mipChain(image));
    }
}
BENCHMARK(BM_MipChain512)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
