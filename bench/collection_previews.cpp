// The collection's 3D previews on the headless GPU: a catalog creature's load from the generated pack and
// its 360 × 240 studio still; the same for a 300,000-vertex keepsake model our own writer makes; the motion
// bake of the moving creature; and one picture of the interactive view at 560 × 296 points, scale 2, with
// its motion playing, with heap allocations per picture. Medians of five repetitions.
#include "../tests/velmora/world/GlbWriter.hpp"
#include "AllocationCounter.hpp"

#include "kit/ui/Image.hpp"
#include "velmora/collection/CollectionModelFrames.hpp"
#include "velmora/collection/CollectionPreviewAsset.hpp"
#include "velmora/collection/CollectionPreviewMesh.hpp"
#include "velmora/collection/CollectionPreviewRenderer.hpp"
#include "velmora/world/catalog/CatalogManifest.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>

namespace {

namespace fs = std::filesystem;
using velmora::CollectionPreviewMesh;

// The sea turtle: an articulated creature, so it has motion to bake.
constexpr std::int64_t seaTurtle = 15;

// The path comes from a macro set at build time. It is made once, so the returned reference stays
// valid for the rest of the run.
const fs::path& content()
{
    static const fs::path folder = SORELLE_DAZIR_CONTENT;
    return folder;
}

// Parsed on the first call and kept, so the turtle's loads share one manifest and the parse is not
// repeated in a timed loop.
const std::optional<velmora::CatalogManifest>& manifest()
{
    static const std::optional<velmora::CatalogManifest> parsed = [] {
        std::ifstream in(content() / "world-catalog.json", std::ios::binary);
        // A file that cannot be opened yields no bytes, so parse is then handed an empty vector
        // and its result is what callers see.
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                              std::istreambuf_iterator<char>()};
        return velmora::CatalogManifest::parse(bytes);
    }();
    return parsed;
}

// Only the manifest is shared between calls. The mesh is asked for anew each time, which is what
// lets CatalogLoad time it.
CollectionPreviewMesh loadTurtle()
{
    return CollectionPreviewMesh::loadCatalog(seaTurtle, manifest(), content() / "world-catalog.oceanassets");
}

// A bumpy ball of 600 × 500 = 300,000 vertices (the preview's vertex limit) with normals and 32-bit
// indices, written once to the temporary folder.
const fs::path& keepsakeModel()
{
    static const fs::path file = [] {
        constexpr int columns = 600, rows = 500;
        std::vector<float> positions, normals;
        // Three floats a vertex: 600 × 500 × 3 = 900,000 in each array.
        positions.reserve(std::size_t(columns) * rows * 3);
        normals.reserve(std::size_t(columns) * rows * 3);
        for (int r = 0; r < rows; ++r) {
            // Dividing by rows - 1 makes the first row land on v = 0 and the last on v = π, so
            // both poles are part of the grid.
            const double v = std::numbers::pi * r / (rows - 1);
            for (int c = 0; c < columns; ++c) {
                // The last column comes round to u = 2π and repeats the first column's positions.
                // The grid therefore closes without the indices having to wrap.
                const double u = 2 * std::numbers::pi * c / (columns - 1);
                const double n[3] = {std::sin(v) * std::cos(u), std::cos(v), std::sin(v) * std::sin(u)};
                // The radius stays between 0.95 and 1.05. The whole number 9 makes the bumps meet
                // at the seam, and sin(7v) vanishes at the poles, so all 600 vertices of a pole
                // row fall on one point.
                const double radius = 1 + 0.05 * std::sin(9 * u) * std::sin(7 * v);
                for (int k = 0; k < 3; ++k) {
                    positions.push_back(float(n[k] * radius));
                    // The direction is stored without the radius, so the normal keeps length 1
                    // however far the vertex is pushed out.
                    normals.push_back(float(n[k]));
                }
            }
        }
        std::vector<std::uint32_t> indices;
        // Six indices for each of 599 × 499 = 298,901 cells, 1,793,406 in all.
        indices.reserve(std::size_t(columns - 1) * (rows - 1) * 6);
        for (std::uint32_t r = 0; r + 1 < rows; ++r) {
            for (std::uint32_t c = 0; c + 1 < columns; ++c) {
                // a and b are neighbours in one row, d and e the vertices below them. For r = 1, c
                // = 2 that gives 602, 603, 1202 and 1203, hence the triangles (602, 1202, 603) and
                // (603, 1202, 1203), which share an edge and wind the same way.
                const std::uint32_t a = r * columns + c, b = a + 1, d = a + columns, e = d + 1;
                indices.insert(indices.end(), {a, d, b, b, d, e});
            }
        }
        testing_support::GlbWriter glb;
        const int position = glb.addFloats(positions, "VEC3");
        const int normal = glb.addFloats(normals, "VEC3");
        const int view = glb.addView(indices.data(), indices.size() * 4);
        // 5125 is glTF's code for unsigned 32-bit integers. The highest index here is 299,999, too
        // large for 16 bits.
        const int index = glb.append(
            "accessors",
            {{"bufferView", view}, {"componentType", 5125}, {"count", indices.size()}, {"type", "SCALAR"}});
        kit::Json primitive = {{"attributes", {{"POSITION", position}, {"NORMAL", normal}}},
                               {"indices", index}};
        const int mesh = glb.append("meshes", {{"primitives", kit::Json::array({primitive})}});
        glb.addNode({{"mesh", mesh}});
        // The scene names node 0, the one node added here, which carries the mesh.
        glb.json["scenes"] = kit::Json::array({{{"nodes", kit::Json::array({0})}}});
        glb.json["scene"] = 0;
        const auto bytes = glb.bytes();
        const fs::path path = fs::temp_directory_path() / "collection-previews-bench-keepsake.glb";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before anyone is given the path. An earlier run's file of the same name is
        // overwritten.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }();
    return file;
}

// One renderer for the program, its headless context made on first use on the benchmark thread.
velmora::CollectionPreviewRenderer& renderer()
{
    static velmora::CollectionPreviewRenderer shared;
    return shared;
}

// Called once before each timed loop too, so that the renderer's first-use setup stays out of the
// timing and a missing GPU is reported before any iteration.
void stillOrFail(benchmark::State& state, const CollectionPreviewMesh& mesh)
{
    if (!renderer().still(mesh)) {
        state.SkipWithError("no still: no GPU");
    }
}

void CatalogLoad(benchmark::State& state)
{
    // This untimed load also parses the manifest, so the loop below measures the mesh load alone.
    state.counters["vertices"] = double(loadTurtle().vertices.size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(loadTurtle());
    }
}

void CatalogStill(benchmark::State& state)
{
    const auto mesh = loadTurtle();
    stillOrFail(state, mesh);
    for (auto _ : state) {
        stillOrFail(state, mesh);
    }
}

void KeepsakeLoad(benchmark::State& state)
{
    // The first call writes the model file, which therefore happens before timing starts.
    const fs::path& model = keepsakeModel();
    state.counters["vertices"] = double(CollectionPreviewMesh::loadKeepsake(model).vertices.size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(CollectionPreviewMesh::loadKeepsake(model));
    }
}

void KeepsakeStill(benchmark::State& state)
{
    const auto mesh = CollectionPreviewMesh::loadKeepsake(keepsakeModel());
    stillOrFail(state, mesh);
    for (auto _ : state) {
        stillOrFail(state, mesh);
    }
}

void MotionBake(benchmark::State& state)
{
    const auto mesh = loadTurtle();
    // A creature that cannot move is never baked, because the test stops at canMove. For one that
    // can, this first bake also warms the renderer up.
    if (!mesh.canMove() || renderer().bake(mesh).empty()) {
        state.SkipWithError("the creature has no motion to bake");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(renderer().bake(mesh));
    }
}

void InteractiveFrame(benchmark::State& state)
{
    auto mesh = loadTurtle();
    // The still has to be taken before the mesh is moved into the asset on the next line. After
    // that the mesh is reached through the asset.
    auto still = renderer().still(mesh);
    auto asset = std::make_shared<velmora::CollectionPreviewAsset>(std::move(mesh), std::move(still));
    asset->motionFrames = renderer().bake(asset->mesh());
    asset->motionLoaded = true;
    velmora::CollectionModelFrames::Inputs inputs;
    inputs.asset = asset;
    // The frames are copied into a shared, constant vector of their own, made once here so that no
    // picture pays for the copy.
    inputs.motion = std::make_shared<const std::vector<std::vector<std::uint8_t>>>(asset->motionFrames);
    inputs.playing = !asset->motionFrames.empty();
    inputs.scale = 2;
    // Points times scale: the picture is 1120 × 592 pixels.
    inputs.pixelWidth = 560 * 2;
    inputs.pixelHeight = 296 * 2;
    // Each picture is the next thirtieth of a second, the model turning a little as under a drag.
    bench_support::measureFrames(state, 3, [&] {
        inputs.sceneTime += 1.0 / 30;
        inputs.yaw += 0.01f;
        if (!renderer().picture(inputs)) {
            state.SkipWithError("no picture: no GPU");
        }
    });
}

} // namespace

// Each benchmark runs five times and reports only the aggregates, the median among them, not the
// single runs.
BENCHMARK(CatalogLoad)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(CatalogStill)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(KeepsakeLoad)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(KeepsakeStill)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(MotionBake)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(InteractiveFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
