// The planet card's costs: one frame with clouds, rain and 24 objects (goal: far under 1/12 s); the
// 256 × 128 terrain on the shipped world mesh; the object list's first load with its mesh hash; a capture of
// 500 legacy objects.
#include "velmora/planetcard/MenuPlanetCardDrawing.hpp"
#include "velmora/world/menuplanet/MenuPlanetLegacyObjects.hpp"
#include "velmora/world/menuplanet/MenuPlanetSceneCapture.hpp"
#include "velmora/planetcard/MenuPlanetTerrain.hpp"
#include "velmora/world/core/DazirAssetLoader.hpp"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using namespace velmora;

// Built during static initialisation from a path the build defines; the asset search and the mesh
// reader below both start from it.
const std::filesystem::path contentFolder = SORELLE_DAZIR_CONTENT;

DazirAssetSearch contentSearch()
{
    DazirAssetSearch search;
    search.bundleRoots = {contentFolder};
    return search;
}

MenuPlanetTerrain::Source shippedMesh()
{
    MenuPlanetTerrain::Source source;
    // Nothing is read here: the lambda calls the reader each time it is invoked, so a read made
    // during the terrain build falls inside that benchmark's timing.
    source.loadWorld = [] {
        return DazirAssetLoader::readWorldFile(contentFolder / "dazir-world.oceanmesh");
    };
    return source;
}

MenuPlanetCardState busyCard()
{
    MenuPlanetCardState state;
    state.seed = 11;
    state.mapWidth = 256;
    state.mapHeight = 128;
    // The field must hold mapWidth × mapHeight values. Every seventh cell is raised above zero,
    // and as 256 is not a multiple of 7 the raised cells shift between rows: row 0 starts at
    // column 0, row 1 at column 3.
    state.heightField.assign(256 * 128, -0.2f);
    for (int i = 0; i < 256 * 128; i += 7) {
        state.heightField[std::size_t(i)] = 0.05f;
    }
    MenuPlanetSceneSnapshot scene;
    scene.time = 40;
    scene.sunDirection = {-0.4f, 0.5f, 0.77f};
    scene.sunIntensity = 5;
    scene.ambient = 1;
    scene.cloudCoverage = 0.7f;
    scene.rain = 0.8f;
    scene.haze = 0.3f;
    scene.wind = 1;
    for (int i = 0; i < 24; ++i) {
        // A grid of ten columns, filled 10, 10 and 4 from the bottom row up.
        const float x = -0.9f + 0.2f * float(i % 10), y = -0.6f + 0.3f * float(i / 10);
        // Lifts each object just off a sphere around the origin, on the positive z side. The floor
        // keeps the root real at the corners: for i = 0, 1.05 - 0.81 - 0.36 is -0.12, so 0.01 is
        // used and z becomes 0.15.
        const float z = std::sqrt(std::max(0.01f, 1.05f - x * x - y * y)) + 0.05f;
        scene.objects.push_back({.id = "o" + std::to_string(i),
                                 .kind = MenuPlanetObject::Kind(i % 8),
                                 .position = {x, y, z},
                                 .forward = {1, 0, 0},
                                 .scale = 0.2f});
    }
    state.scene = scene;
    return state;
}

void BM_CardFrame(benchmark::State& state)
{
    const MenuPlanetCardState card = busyCard();
    // Allocated once and reused, so the timing leaves out this buffer's allocation.
    std::vector<std::uint8_t> rgbx(MenuPlanetCardDrawing::bufferSize);
    double rotation = 0;
    for (auto _ : state) {
        MenuPlanetCardDrawing::render(card, rotation, 0, true, rgbx);
        benchmark::DoNotOptimize(MenuPlanetCardDrawing::makeImage(rgbx));
        // Turns the planet a little, so successive iterations don't repeat the same picture.
        rotation += 0.01;
    }
}
BENCHMARK(BM_CardFrame)->Unit(benchmark::kMillisecond);

void BM_TerrainOnShippedMesh(benchmark::State& state)
{
    const auto source = shippedMesh();
    for (auto _ : state) {
        benchmark::DoNotOptimize(MenuPlanetTerrain::make(256, 128, source));
    }
}
BENCHMARK(BM_TerrainOnShippedMesh)->Unit(benchmark::kMillisecond);

void BM_LegacyListFirstLoad(benchmark::State& state)
{
    const DazirAssetLoader loader(contentSearch());
    std::size_t records = 0;
    for (auto _ : state) {
        // A load that yields no list counts as zero, so a "records" counter of 0 means the timing
        // covers no real list.
        records = MenuPlanetLegacyObjects::load(loader).value_or({}).size();
        benchmark::DoNotOptimize(records);
    }
    state.counters["records"] = double(records);
}
BENCHMARK(BM_LegacyListFirstLoad)->Unit(benchmark::kMillisecond);

void BM_CaptureOf500LegacyObjects(benchmark::State& state)
{
    std::vector<MenuPlanetObject> objects;
    for (int i = 0; i < 500; ++i) {
        // The last angle is 499 × 0.0125 = 6.24, just under a full turn, so the trees form one
        // ring without overlapping positions.
        const float a = float(i) * 0.0125f;
        objects.push_back({.id = "tree-" + std::to_string(i),
                           .kind = MenuPlanetObject::Kind::tree,
                           .position = {std::cos(a), 0.1f, std::sin(a)},
                           .forward = {0, 1, 0},
                           .scale = 0.02f});
    }
    MenuPlanetSceneCapture::Frame frame;
    frame.sun = {0, 1, 0, 5};
    frame.daylight = {1, 1, 1, 1};
    frame.life = {0, 0.5f, 0, 12};
    for (auto _ : state) {
        benchmark::DoNotOptimize(MenuPlanetSceneCapture::make(frame, {}, std::nullopt, objects, 0, 1));
    }
}
BENCHMARK(BM_CaptureOf500LegacyObjects)->Unit(benchmark::kMicrosecond);

} // namespace
