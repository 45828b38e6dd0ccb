// The world content's build costs and its per-frame work:
//   the content generator's run, the planet mesh (`makeWorld`), continent terrain, vegetation, the catalog's
//   light list, a 300,000-vertex keepsake model, water ranges, encounter visibility over 36 instances.
// Per-frame work reports its heap allocations per iteration (goal 0).
#include "AllocationCounter.hpp"
#include "dazir_content/CatalogContent.hpp"
#include "dazir_content/EchoLayoutContent.hpp"
#include "dazir_content/WorldMeshContent.hpp"
#include "velmora/world/catalog/CatalogDrift.hpp"
#include "velmora/world/planet/DazirContinents.hpp"
#include "velmora/world/catalog/DazirEncounterVisibility.hpp"
#include "velmora/world/planet/DazirGeometry.hpp"
#include "velmora/world/planet/DazirWaterMesh.hpp"
#include "velmora/world/keepsake/KeepsakeGLB.hpp"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

using bench_support::allocations;

namespace {

using namespace velmora;

// What the build's content step computes, without the file writes: catalog pack, echo layout, world mesh.
void BM_ContentGenerator(benchmark::State& state)
{
    // The three results are built afresh on every pass and handed to DoNotOptimize, so the
    // compiler cannot drop an encoding whose bytes nobody reads. Freeing them falls inside the
    // timing too.
    for (auto _ : state) {
        const dazir_content::Catalog catalog = dazir_content::makeCatalog();
        benchmark::DoNotOptimize(catalog.pack.encoded());
        benchmark::DoNotOptimize(dazir_content::makeEchoLayout().encoded());
        benchmark::DoNotOptimize(dazir_content::encodeWorldMesh(dazir_content::makeWorldMesh()));
    }
}
BENCHMARK(BM_ContentGenerator)->Unit(benchmark::kMillisecond);

// The planet as the shared resources build it around the authored mesh (continents already built once).
void BM_MakeWorld(benchmark::State& state)
{
    // The authored mesh is only an input here, so it is made once, outside the loop, and its cost
    // stays out of the figure.
    const DazirMesh authored = dazir_content::makeWorldMesh();
    DazirContinents::makeMesh();
    for (auto _ : state) {
        benchmark::DoNotOptimize(DazirGeometry::makeWorld(authored));
    }
}
BENCHMARK(BM_MakeWorld)->Unit(benchmark::kMillisecond);

// One frame's visibility pass over a full house: 36 instances in 12 encounters, a third of them in sight.
void BM_EncounterPrepare36(benchmark::State& state)
{
    std::vector<tessavin::WorldEcosystemInstance> instances(36);
    // Three neighbours share an encounter: i = 7 gives encounter-2 and the id encounter-2-1, and i
    // = 35 ends the list with encounter-11-2.
    for (std::size_t i = 0; i < instances.size(); ++i) {
        auto& made = instances[i];
        made.encounterID = "encounter-" + std::to_string(i / 3);
        made.id = made.encounterID + "-" + std::to_string(i % 3);
        made.assetNumber = 2;
        // The clock below starts at 1 and gains a sixtieth per pass, so it needs about 540 passes
        // to reach the 10 of arrivalDuration, and far more than that to use up the 1e6 of
        // residentDuration.
        made.startsAt = 0;
        made.arrivalDuration = 10;
        made.residentDuration = 1e6;
        made.departureDuration = 10;
    }
    const DazirEncounterVisibility::VisibilityTest inSight = [](const tessavin::WorldInstanceSample& sample) {
        // Ids end in i % 3, so a last character of '0' picks the first instance of each encounter,
        // 12 of the 36. back() needs a non-empty id, which the loop above guarantees for its
        // instances.
        return sample.instanceID.back() == '0';
    };
    DazirEncounterVisibility visibility;
    double t = 1;
    // One pass before the counter is read keeps first-use allocations out of the figure. The loop
    // must go on with this same visibility object, or each pass would pay for a first use again.
    visibility.prepare(instances, t, true, true, true, false, inSight);
    const long before = allocations.load();
    for (auto _ : state) {
        t += 1.0 / 60;
        benchmark::DoNotOptimize(visibility.prepare(instances, t, true, true, true, false, inSight));
    }
    // This is an average over all passes, so a rare allocation shows as a fraction: one in 1,000
    // passes reads 0.001, not 0.
    state.counters["allocations/frame"] =
        static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_EncounterPrepare36);

void BM_ContinentTerrain(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(DazirContinents::buildTerrain());
    }
}
BENCHMARK(BM_ContinentTerrain)->Unit(benchmark::kMillisecond);

void BM_ContinentVegetation(benchmark::State& state)
{
    // Asked for before the loop, so that a first-use build of the terrain cannot land in the
    // vegetation's time.
    DazirContinents::terrain();
    for (auto _ : state) {
        benchmark::DoNotOptimize(DazirContinents::buildVegetation());
    }
}
BENCHMARK(BM_ContinentVegetation)->Unit(benchmark::kMillisecond);

void BM_WaterRanges(benchmark::State& state)
{
    const DazirWaterMesh mesh;
    DazirWaterMesh::Ranges ranges;
    // With points as column vectors this scales x and y by 0.4 and maps z to 0.1z + 0.5, leaving w
    // at 1: (1, 1, 1) becomes (0.4, 0.4, 0.6), with no perspective divide to change it.
    kit::Float4x4 view = kit::Float4x4::identity();
    view.columns[0][0] = 0.4f;
    view.columns[1][1] = 0.4f;
    view.columns[2][2] = 0.1f;
    view.columns[3][2] = 0.5f;
    int level = 0;
    // Each call takes the level the previous one returned, so the timed calls start from this
    // result and not from 0. The call also fills ranges once before allocations are counted, and
    // the loop reuses that object.
    level = mesh.ranges(kit::Float4x4::identity(), view, {0.3f, 1.2f, 2.0f}, {0, 1, 0}, level, ranges);
    const long before = allocations.load();
    for (auto _ : state) {
        level = mesh.ranges(kit::Float4x4::identity(), view, {0.3f, 1.2f, 2.0f}, {0, 1, 0}, level, ranges);
        benchmark::DoNotOptimize(ranges.camera.data());
    }
    state.counters["allocations/frame"] =
        static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_WaterRanges);

void BM_CatalogLights(benchmark::State& state)
{
    // The assets differ only in their anchor, whose x runs from 0 to 3.5, and each carries a glow.
    std::vector<CatalogAsset> assets(36);
    for (std::size_t i = 0; i < assets.size(); ++i) {
        assets[i].number = 2;
        assets[i].zone = "surface";
        assets[i].anchor = {0.1f * static_cast<float>(i), 0.2f, 1};
        assets[i].scale = 0.02f;
        assets[i].glow = CatalogAsset::Glow{{0, 0, 1}, {1, 0.6f, 0.3f}, 2};
    }
    WorldCatalogSettings settings;
    settings.enabled = true;
    std::vector<kit::Float4> records;
    // A first call fills records before the counter is read. The loop passes the same vector
    // again, so storage it already has can be reused.
    CatalogDrift::lightSamples(assets, settings, 0, 0, 1, records);
    const long before = allocations.load();
    for (auto _ : state) {
        CatalogDrift::lightSamples(assets, settings, 1.5f, 2.5f, 0.7f, records);
        benchmark::DoNotOptimize(records.data());
    }
    state.counters["allocations/frame"] =
        static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CatalogLights);

// Appends the value low byte first, whatever the machine's own byte order: 0x46546C67 goes out as
// 67 6C 54 46. GLB files store their integers this way.
void put32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

// One primitive of 300,000 vertices (100,000 triangles, no index list).
std::vector<std::uint8_t> largeModel()
{
    constexpr std::uint32_t count = 300'000;
    std::vector<float> positions(count * 3);
    // The three moduli are distinct primes whose product is above 17 million, so no two of the
    // 300,000 vertices share a position. Vertex 1000 lies at (4.53, 0.07, 0.30).
    for (std::uint32_t i = 0; i < count; ++i) {
        positions[3 * i] = static_cast<float>(i % 547) * 0.01f;
        positions[3 * i + 1] = static_cast<float>(i % 331) * 0.01f;
        positions[3 * i + 2] = static_cast<float>(i % 97) * 0.01f;
    }
    // Each position is three 4-byte floats, hence 12 bytes a vertex and 3,600,000 in all. The
    // buffer names no uri, which in a GLB points it at the binary chunk that follows.
    const std::string json =
        "{\"asset\":{\"version\":\"2.0\"},\"buffers\":[{\"byteLength\":" + std::to_string(count * 12) +
        "}],\"bufferViews\":[{\"buffer\":0,\"byteLength\":" + std::to_string(count * 12) +
        "}],\"accessors\":[{\"bufferView\":0,\"componentType\":5126,\"count\":" + std::to_string(count) +
        ",\"type\":\"VEC3\"}],\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0}}]}],\"nodes\":[{"
        "\"mesh\":0}]}";
    std::string padded = json;
    // GLB chunks must end on a four-byte boundary, and spaces after the JSON do not change its
    // meaning. The binary chunk needs no padding, as its length is already a multiple of four.
    while (padded.size() % 4 != 0) {
        padded.push_back(' ');
    }
    std::vector<std::uint8_t> out;
    put32(out, 0x46546C67);
    put32(out, 2);
    // The total counts the 12-byte header, an 8-byte head for each chunk and both bodies:
    // 3,600,028 plus the padded JSON. It has to use the padded size, as the chunk length after it
    // does.
    put32(out, static_cast<std::uint32_t>(12 + 8 + padded.size() + 8 + count * 12));
    put32(out, static_cast<std::uint32_t>(padded.size()));
    put32(out, 0x4E4F534A);
    out.insert(out.end(), padded.begin(), padded.end());
    put32(out, count * 12);
    put32(out, 0x004E4942);
    // The floats are copied as they lie in memory, so unlike put32 this relies on a little-endian
    // machine with 4-byte floats.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(positions.data());
    out.insert(out.end(), bytes, bytes + positions.size() * 4);
    return out;
}

void BM_KeepsakeGLB300k(benchmark::State& state)
{
    // The model is assembled once, so only the parsing of the finished bytes is timed.
    const std::vector<std::uint8_t> bytes = largeModel();
    for (auto _ : state) {
        benchmark::DoNotOptimize(KeepsakeGLB::parse(bytes));
    }
}
BENCHMARK(BM_KeepsakeGLB300k)->Unit(benchmark::kMillisecond);

} // namespace
