/*
 * Checks how the graphics resources that renderers share are built, and how a registry shares,
 * caches and releases them. BuildFixture supplies an Environment of small inputs, which
 * DazirSharedResources::build turns into a set on a headless device; tests then read the set and
 * the logged lines. The Registry fixture puts hooks in place of building, the main queue, timers
 * and the active flag: load starts a build, its outcome is posted as a main job, and completions
 * run in drainMain. A test therefore drains before it reads answers, and fires timers by hand
 * before it expects a release.
 */
#include "../HeadlessGpu.hpp"
#include "CatalogFixtures.hpp"
#include "FrameRig.hpp"
#include "StandInWorldPrograms.hpp"

#include "kit/gpu/Buffer.hpp"
#include "kit/gpu/GpuError.hpp"
#include "kit/gpu/GpuShareGroup.hpp"
#include "kit/gpu/RenderPipelineState.hpp"
#include "kit/gpu/Texture.hpp"
#include "velmora/world/catalog/CatalogPack.hpp"
#include "velmora/world/catalog/DazirCatalogGPU.hpp"
#include "velmora/world/keepsake/DazirKeepsakeGPU.hpp"
#include "velmora/world/keepsake/DazirKeepsakeLayout.hpp"
#include "RendererSupport.hpp"
#include "velmora/world/frame/DazirSharedRegistry.hpp"
#include "velmora/world/frame/DazirSharedRendererSource.hpp"
#include "velmora/world/frame/DazirSceneTargets.hpp"
#include "velmora/world/frame/DazirSharedResources.hpp"
#include "velmora/world/planet/DazirWaterMesh.hpp"
#include "velmora/world/planet/VolcanoPipelines.hpp"

#include "kit_foundation/TemporaryFolder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <stdexcept>
#include <thread>
#include <tuple>

using velmora::DazirSharedRegistry;
using velmora::DazirSharedResources;

namespace {

// Makes a vertex with only a position and a material; the other fields are zero. The material sits
// in properties.x, where the selection of underwater triangles and obstacles is expected to find
// it.
velmora::DazirVertex vertex(kit::Float3 p, float material)
{
    velmora::DazirVertex v{};
    v.position = {p.x, p.y, p.z, 1};
    v.properties = {material, 0, 0, 0};
    return v;
}

// Three triangles: land (material 3), a dolphin (9) and a floating body (10) whose later vertices are land.
velmora::DazirGeometry::World smallWorld(std::size_t waterIndexCount)
{
    velmora::DazirGeometry::World world;
    world.vertices = {vertex({0, 1, 0}, 3), vertex({0.01f, 1, 0}, 3), vertex({0, 1, 0.01f}, 3),
                      vertex({1, 0, 0}, 9), vertex({1, 0.01f, 0}, 9), vertex({1, 0, 0.01f}, 9),
                      vertex({0, 0, 1}, 10)};
    // The last triangle starts at vertex 6 (material 10) and borrows land vertices 1 and 2. It
    // shows that a triangle's first vertex decides what it is, since a rule that looked at the
    // others would class it as land.
    world.indices = {0, 1, 2, 3, 4, 5, 6, 1, 2};
    world.waterIndexCount = waterIndexCount;
    return world;
}

// Settings for one build, plus the lines it logs. The functions made by environment() point back
// at this object, so it has to outlive their use.
struct BuildFixture {
    std::vector<std::string> logged;
    std::optional<std::filesystem::path> echoFile;
    std::optional<std::filesystem::path> keepsakeFile;
    std::shared_ptr<kit::GpuShareGroup> group; // the keepsakes' models load in it
    bool bottle = true;                        // the catalog's asset 2
    std::size_t waterIndexCount = 9;

    // Describes a build that needs no shipped assets. Most fields are read when the build calls
    // the functions, but group is copied here, so it has to be set beforehand.
    DazirSharedResources::Environment environment()
    {
        DazirSharedResources::Environment env;
        env.library = [](kit::Device& device) {
            return velmora::DazirShaderLibrary::Made{testing_support::standInLibrary(device),
                                                     velmora::DazirShaderLibrary::Origin::source};
        };
        env.catalog = [this](kit::Device& device, const kit::ShaderLibrary& library, std::uint32_t samples) {
            auto manifest = testing_support::validCatalogManifest();
            if (!bottle) {
                // Removes the asset from the manifest before the pack is made from it, so the two
                // still agree and the catalog itself stays valid.
                std::erase_if(manifest.assets, [](const velmora::CatalogAsset& a) { return a.number == 2; });
            }
            return std::make_shared<velmora::DazirCatalogGPU>(device, library, samples, manifest,
                                                              testing_support::validCatalogPack(manifest));
        };
        env.world = [this] { return smallWorld(waterIndexCount); };
        env.reef = [] { return velmora::DazirMesh{}; };
        env.resourceURL = [this](std::string_view name,
                                 std::string_view) -> std::optional<std::filesystem::path> {
            if (name == velmora::DazirEchoLayout::resourceName) {
                return echoFile;
            }
            if (name == velmora::DazirKeepsakeLayout::resourceName) {
                return keepsakeFile;
            }
            // Any other resource, the rock images included, is reported as not found, which sends
            // the build to its fallbacks.
            return std::nullopt;
        };
        // Fixed at yes, so the pipelines get four samples whatever device runs the test.
        env.supportsFourSamples = [](kit::Device&) { return true; };
        env.log = [this](const std::string& line) { logged.push_back(line); };
        env.shareGroup = group;
        return env;
    }
};

// Reads the first texel of the top mip level. The buffer and row size are four bytes, so this
// suits textures with four 8-bit channels only.
std::array<std::uint8_t, 4> texel(const kit::Texture& texture)
{
    std::array<std::uint8_t, 4> bytes{};
    texture.getBytes(bytes.data(), 4, 4, {0, 0, 0, 1, 1, 1}, 0, 0);
    return bytes;
}

} // namespace

TEST(SharedResourcesBuild, AFallbackWorldBuildsWithFlatRocksNoWaterTilesAndTheEchoBayLeftEmpty)
{
    BuildFixture fixture;
    const auto set = DazirSharedResources::build(*headlessDevice(), fixture.environment());

    EXPECT_EQ(set->sampleCount, 4u);
    ASSERT_TRUE(set->catalog);
    // The sample count chosen for the set has to reach the catalog and volcano pipelines as well,
    // because a pipeline must match the sample count of the targets it draws into.
    EXPECT_EQ(set->catalog->surfacePipeline->descriptor().sampleCount, 4u);
    EXPECT_EQ(set->volcanoPipelines->solid->descriptor().sampleCount, 4u);
    for (const auto& [pipeline, label] : std::vector<std::pair<DazirSharedResources::Pipeline, std::string>>{
             {set->cloudPipeline, "dazirSkyVertex/dazirCloudFragment"},
             {set->shadowPipeline, "dazirShadowVertex/depth"},
             {set->compositePipeline, "dazirSkyVertex/dazirCompositeFragment"},
             {set->underwaterPipeline, "dazirWorldVertex/dazirUnderwaterFragment"}}) {
        ASSERT_TRUE(pipeline);
        EXPECT_EQ(pipeline->label(), label);
    }
    // Writing is masked off for attachment 1, so drawing lightning leaves what is stored there as
    // it was.
    EXPECT_FALSE(set->lightningPipeline->descriptor().colorAttachments[1].writesColor);
    EXPECT_EQ(set->worldPipeline->descriptor().sampleCount, 4u);
    EXPECT_EQ(set->compositePipeline->descriptor().colorAttachments[0].pixelFormat,
              kit::PixelFormat::bgra8Unorm);
    EXPECT_TRUE(set->surfaceResolvePipeline);

    // Missing rock images: flat texels of the neutral values, colour in sRGB.
    const std::array<std::uint8_t, 3> neutral = {100, 128, 202};
    for (std::size_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(set->rockTextures[i]);
        // The neutral value is repeated in red, green and blue with full alpha; the first image,
        // for example, reads 100, 100, 100, 255.
        EXPECT_EQ(texel(*set->rockTextures[i]),
                  (std::array<std::uint8_t, 4>{neutral[i], neutral[i], neutral[i], 255}));
    }
    EXPECT_EQ(set->rockTextures[0]->descriptor().pixelFormat, kit::PixelFormat::rgba8Unorm_srgb);
    EXPECT_EQ(set->rockTextures[2]->descriptor().pixelFormat, kit::PixelFormat::rgba8Unorm);

    EXPECT_EQ(set->waterIndexCount, 0u) << "9 water indices is not the tiled sphere";
    EXPECT_FALSE(set->waterMesh);
    EXPECT_FALSE(set->waterIndexBuffer);
    EXPECT_FALSE(set->echoLayout);
    // The whole log is compared, so a missing rock image or an untiled ocean must not add a line
    // of its own.
    EXPECT_EQ(fixture.logged,
              (std::vector<std::string>{
                  "Dazir echo layout unavailable (echo-layout-v1.json not found); the bay stays empty"}));
    EXPECT_FALSE(set->volcano) << "no rock on the vent direction";
    EXPECT_FALSE(set->cosmos) << "the stand-in programs have no deep-sky kernels";

    EXPECT_EQ(set->indexCount, 9u);
    // Seven vertices of 80 bytes each, 560 in all; a change to the vertex layout shows up here.
    EXPECT_EQ(set->vertexBuffer->length(), 7u * 80);
    EXPECT_EQ(set->vertexBuffer->label(), "Planet islands, creatures and spherical ocean");
    EXPECT_EQ(set->reefIndexCount, 0u) << "an empty reef still builds";
    // Four bytes hold one 32-bit index. The index count stays zero, so this filler is not drawn.
    EXPECT_EQ(set->reefIndexBuffer->length(), 4u) << "one zero record in place of a zero-length buffer";
    // The buffer has room for 49 records of 16 bytes, 784 in all, however few anchors the world
    // has.
    EXPECT_EQ(set->motionEmitterBuffer->length(), 49u * 16) << "bound whole, zero-padded";
    EXPECT_EQ(set->motionEmitterBuffer->label(), "Authored boat wake anchors");
    EXPECT_FALSE(set->clearance.obstacles().empty()) << "the land triangle is an obstacle";
}

// The keepsake part comes from our layout file, the catalog's bottle and the keepsake programs, with the
// group its models load in; a missing or broken layout says so in the log, a catalog without its bottle
// leaves the part out without a word, and in every case the rest of the world builds.
TEST(SharedResourcesBuild, TheKeepsakePartNeedsItsLayoutTheBottleAndAGroup)
{
    // A folder of its own: two runs side by side must not write each other's files.
    const testing_support::TemporaryFolder scratch;
    const auto& folder = scratch.path();
    const auto good = folder / "good.json", broken = folder / "broken.json";
    {
        // The smallest table the build accepts here: four places and a single slot, which is
        // counted again once the part is built.
        velmora::DazirKeepsakeLayout::Table table;
        table.cove = {0, 1, 0};
        table.offshore = {1, 0, 0};
        table.bend = {0, 0, 1};
        table.landing = {0, 1, 0};
        table.slots = {{0, 1, 0, 1.01f, 0.02f, 0}};
        std::ofstream(good) << table.encoded();
        // Both streams are temporaries that close at the end of their statement, so the files are
        // complete before a build reads them.
        std::ofstream(broken) << "{\"version\": 2}";
    }
    // The line names why the layout was refused: the file is not there, or what its decoding stopped at.
    const std::string missing =
        "Dazir keepsake layout unavailable (keepsake-layout-v1.json not found); the cove stays empty";
    // Only the start of the line is given, because the decoder's own detail follows it. It names
    // the resource and not broken.json, the file actually read.
    const std::string undecodable =
        "Dazir keepsake layout unavailable (keepsake-layout-v1.json: cannot decode JSON: ";
    struct Row {
        const char* name;
        std::optional<std::filesystem::path> file;
        bool group;
        bool bottle;
        bool built;
        std::optional<std::string> logged;
    };
    // The first row has everything and the others each take away or spoil one input. Only the two
    // rows about the layout expect a line in the log.
    for (const Row& row : {Row{"complete", good, true, true, true, std::nullopt},
                           Row{"no layout", std::nullopt, true, true, false, missing},
                           Row{"broken layout", broken, true, true, false, undecodable},
                           Row{"no bottle", good, true, false, false, std::nullopt},
                           Row{"no group", good, false, true, false, std::nullopt}}) {
        BuildFixture fixture;
        fixture.keepsakeFile = row.file;
        // Set before environment() is called, since that is when the group is copied.
        fixture.group = row.group ? headlessGroup() : nullptr;
        fixture.bottle = row.bottle;
        const auto set = DazirSharedResources::build(*headlessDevice(), fixture.environment());
        EXPECT_EQ(set->keepsakes != nullptr, row.built) << row.name;
        // The fixture has no echo layout, so the log also holds a line about that. Counting by
        // prefix keeps the two apart.
        const auto layoutLines =
            std::count_if(fixture.logged.begin(), fixture.logged.end(), [](const auto& line) {
                return line.starts_with("Dazir keepsake layout unavailable");
            });
        EXPECT_EQ(layoutLines, row.logged ? 1 : 0) << row.name;
        if (row.logged) {
            EXPECT_EQ(std::count_if(fixture.logged.begin(), fixture.logged.end(),
                                    [&row](const auto& line) { return line.starts_with(*row.logged); }),
                      1)
                << row.name;
        }
        EXPECT_TRUE(set->catalog && set->vertexBuffer) << row.name << ": the rest draws";
        // Without the part there is nothing further to check in this row.
        if (!set->keepsakes) {
            continue;
        }
        const velmora::DazirKeepsakeGPU& part = *set->keepsakes;
        // The part has to hold the same catalog object as the set, not a second copy of it.
        EXPECT_EQ(part.catalog(), set->catalog);
        EXPECT_EQ(part.bottle().id, "keepsake-bottle");
        EXPECT_EQ(part.layout().slots().size(), 1u);
        // Surfaces and lights are drawn in the four-sample scene, while the shadow map has a
        // single sample.
        for (const auto& [pipeline, label, samples] :
             std::vector<std::tuple<std::shared_ptr<kit::RenderPipelineState>, std::string, std::uint32_t>>{
                 {part.surfacePipeline(), "Keepsake keepsakeVertex", 4},
                 {part.shadowPipeline(), "Keepsake keepsakeShadowVertex", 1},
                 {part.lightPipeline(), "Keepsake keepsakeLightVertex", 4}}) {
            ASSERT_TRUE(pipeline) << label;
            EXPECT_EQ(pipeline->label(), label);
            EXPECT_EQ(pipeline->descriptor().sampleCount, samples) << label;
        }
        const auto& light = part.lightPipeline()->descriptor().colorAttachments;
        EXPECT_TRUE(light[0].blendingEnabled);
        // With a source factor of zero, the light's own alpha adds nothing to the target's.
        EXPECT_EQ(light[0].sourceAlphaBlendFactor, kit::RenderPipelineDescriptor::BlendFactor::zero)
            << "the lights leave alpha alone";
        EXPECT_FALSE(light[1].writesColor) << "and write no surface data";
        EXPECT_EQ(part.shadowPipeline()->descriptor().colorAttachments[0].pixelFormat,
                  kit::PixelFormat::invalid)
            << "depth only";
    }
    std::filesystem::remove_all(folder);
}

TEST(SharedResourcesBuild, OnlyTrianglesWhoseFirstVertexSwimsAreDrawnUnderwater)
{
    const auto world = smallWorld(0);
    EXPECT_EQ(DazirSharedResources::underwaterIndices(world.vertices, world.indices),
              (std::vector<std::uint32_t>{3, 4, 5, 6, 1, 2}));
    // The list has five entries. The first triangle starts with 99, past the seven vertices, and
    // is skipped; the 3 and 4 left over do not make a triangle, although vertex 3 is a swimmer.
    const std::vector<std::uint32_t> outside = {99, 4, 5, 3, 4};
    EXPECT_TRUE(DazirSharedResources::underwaterIndices(world.vertices, outside).empty())
        << "an index past the list names nothing; a partial triangle is not read";

    BuildFixture fixture;
    const auto set = DazirSharedResources::build(*headlessDevice(), fixture.environment());
    // The count is asserted before the copy, so that the 24 bytes read below are known to be in
    // the buffer.
    ASSERT_EQ(set->underwaterIndexCount, 6u);
    std::array<std::uint32_t, 6> uploaded{};
    std::memcpy(uploaded.data(), set->underwaterIndexBuffer->contents(), sizeof uploaded);
    EXPECT_EQ(uploaded, (std::array<std::uint32_t, 6>{3, 4, 5, 6, 1, 2}));
}

// A software rasteriser's set groups the reef by tile; a reef whose triangles name vertices it lacks is
// drawn whole instead, as a GPU draws it, and nothing reads past its vertices.
TEST(SharedResourcesBuild, ASoftwareRasteriserGroupsTheReefByTileUnlessItNamesVerticesItLacks)
{
    using velmora::DazirShaderLibrary::Made;
    velmora::DazirMesh reef;
    reef.vertices = {vertex({0, 0.97f, 0}, 11), vertex({0.01f, 0.97f, 0}, 11), vertex({0, 0.97f, 0.01f}, 11)};
    // With three vertices the valid indices are 0 to 2. The second row breaks that range and the
    // third has a leftover index after one triangle; either is enough to give up the tiles.
    const struct {
        const char* what;
        std::vector<std::uint32_t> indices;
        bool tiled;
    } rows[] = {
        {"whole triangles", {0, 1, 2, 0, 2, 1}, true},
        {"an index past its vertices", {0, 1, 2, 0, 1, 99}, false},
        {"a partial triangle", {0, 1, 2, 0}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        BuildFixture fixture;
        fixture.waterIndexCount = DazirSharedResources::tiledWaterIndexCount;
        auto environment = fixture.environment();
        // Replaces the fixture's library with one that reports the light variant, which selects
        // the path for software rasterisers.
        environment.library = [](kit::Device&) {
            return Made{testing_support::lightWorldLibrary(), velmora::DazirShaderLibrary::Origin::source,
                        velmora::DazirShaderLibrary::Variant::light};
        };
        reef.indices = row.indices;
        // The reef is captured by value, so this has to come after the row's indices are assigned.
        environment.reef = [reef] { return reef; };
        const auto set = DazirSharedResources::build(*headlessDevice(), environment);
        EXPECT_EQ(set->reefTiles != nullptr, row.tiled);
        // The count is the same on both paths: grouping by tile reorders the triangles but drops
        // none, and the fallback keeps even the partial one.
        EXPECT_EQ(set->reefIndexCount, row.indices.size());
    }
}

TEST(SharedResourcesBuild,
     TheTiledWaterSphereIsUsedForItsExactIndexCountAndABrokenEchoLayoutLogsLikeAMissingOne)
{
    BuildFixture fixture;
    // Only the count is changed; the world still has nine indices. The build therefore goes by the
    // count alone and takes the tiles from DazirWaterMesh.
    fixture.waterIndexCount = DazirSharedResources::tiledWaterIndexCount;
    // A folder of its own: two runs side by side must not write each other's files.
    const testing_support::TemporaryFolder scratch;
    const auto& folder = scratch.path();
    fixture.echoFile = folder / "echo-layout-v1.json";
    {
        // The inner block closes the file, so its text is on disk before the build reads it.
        std::ofstream file(*fixture.echoFile);
        file << "{\"version\": 1}"; // undecodable: missing keys
    }
    const auto set = DazirSharedResources::build(*headlessDevice(), fixture.environment());
    EXPECT_EQ(set->waterIndexCount, DazirSharedResources::tiledWaterIndexCount);
    ASSERT_TRUE(set->waterMesh);
    // Indices are 32-bit, hence four bytes for each. A freshly made mesh gives the expected
    // number, because the one in the set has had its list emptied.
    EXPECT_EQ(set->waterIndexBuffer->length(), DazirWaterMesh().indices().size() * 4);
    EXPECT_TRUE(set->waterMesh->indices().empty()) << "the uploaded index list is not kept beside its buffer";
    EXPECT_EQ(set->waterIndexBuffer->label(), "Water sphere tiles at three densities");
    ASSERT_EQ(fixture.logged.size(), 1u) << "a broken layout logs like a missing one";
    EXPECT_TRUE(fixture.logged.front().starts_with(
        "Dazir echo layout unavailable (echo-layout-v1.json: cannot decode JSON: "))
        << "with the reason it was refused: " << fixture.logged.front();
    std::filesystem::remove_all(folder);
}

TEST(SharedResourcesBuild, AMissingProgramEndsTheBuildWithThePlatformsError)
{
    BuildFixture fixture;
    auto env = fixture.environment();
    env.library = [](kit::Device& device) {
        // Compiled once and kept for later calls. Its only program is behind KERNEL_unrelated, so
        // the first program the build asks for cannot be made from it.
        static auto partial = device.makeLibrary(kit::BindingTable::glslDefinitions() +
                                                 "#ifdef KERNEL_unrelated\nlayout(local_size_x = 1) in;\n"
                                                 "void main() {}\n#endif\n");
        return velmora::DazirShaderLibrary::Made{partial, velmora::DazirShaderLibrary::Origin::source};
    };
    EXPECT_THROW(DazirSharedResources::build(*headlessDevice(), env), kit::GpuError);
}

namespace {

// A registry on a real share group with a builder the test controls and a main queue it drains itself.
class Registry : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // The hooks come in the order build, post to the main queue, arm a timer, ask whether the
        // application is active. They capture the fixture, so the registry must not outlive it.
        registry = std::make_unique<DazirSharedRegistry>(DazirSharedRegistry::Hooks{
            [this](kit::Device&, const std::shared_ptr<kit::GpuShareGroup>&) -> DazirSharedRegistry::Set {
                std::unique_lock hold(mutex);
                ++builds;
                // Waiting gives up the mutex, so the test can go on making requests and later open
                // the gate while the build is held here.
                opened.wait(hold, [this] { return gateOpen; });
                if (failNext) {
                    // Cleared before throwing, so one setting fails one build and the next
                    // succeeds.
                    failNext = false;
                    throw std::runtime_error("no pipelines");
                }
                // An empty set is enough, since the registry tests look at its identity and not at
                // its contents.
                return std::make_shared<DazirSharedResources>();
            },
            [this](std::function<void()> job) {
                std::lock_guard hold(mutex);
                mainJobs.push_back(std::move(job));
                posted.notify_all();
            },
            [this](double seconds, std::function<void()> job) {
                // The delay is only recorded. Nothing runs until fireTimer is called, so 600
                // seconds cost the tests no time.
                timers.push_back({seconds, std::move(job)});
            },
            [this] { return active; }});
    }

    // Members are destroyed in reverse order, so without this the mutex, the conditions and the
    // job lists would go before the registry whose hooks use them.
    void TearDown() override { registry.reset(); }

    // Waits until the worker has posted, then runs the main queue's jobs.
    void drainMain()
    {
        std::vector<std::function<void()>> jobs;
        {
            std::unique_lock hold(mutex);
            // The condition is checked before waiting, so a job posted earlier is not missed.
            // After 30 seconds without one the test is marked failed and goes on with no jobs,
            // instead of hanging.
            EXPECT_TRUE(
                posted.wait_for(hold, std::chrono::seconds(30), [this] { return !mainJobs.empty(); }));
            // The jobs are taken out under the lock and run after it is released, so a job may
            // itself post another without blocking on the mutex. A job posted that way waits for
            // the next drain.
            jobs.swap(mainJobs);
        }
        for (auto& job : jobs) {
            job();
        }
    }

    void openGate()
    {
        std::lock_guard hold(mutex);
        gateOpen = true;
        opened.notify_all();
    }

    // Runs the oldest armed timer.
    void fireTimer()
    {
        ASSERT_FALSE(timers.empty());
        // The timer leaves the list before it runs, because its job may arm a new one, and adding
        // to the vector could move the entry being executed.
        auto timer = std::move(timers.front());
        timers.erase(timers.begin());
        EXPECT_EQ(timer.first, 600);
        timer.second();
    }

    // Makes a completion that notes its label with the outcome, so a test can tell which request
    // was answered, in what order and with what.
    DazirSharedRegistry::Completion record(int label)
    {
        return [this, label](DazirSharedRegistry::Set set, std::exception_ptr error) {
            answers.push_back({label, set, error});
        };
    }

    struct Answer {
        int label;
        DazirSharedRegistry::Set set;
        std::exception_ptr error;
    };

    std::shared_ptr<kit::GpuShareGroup> group = kit::GpuShareGroup::headless();
    std::unique_ptr<DazirSharedRegistry> registry;
    std::mutex mutex;
    std::condition_variable opened, posted;
    bool gateOpen = true;
    bool failNext = false;
    // Counted under the mutex on the thread that builds. Tests read it after drainMain, which
    // takes the same mutex once the build has posted.
    int builds = 0;
    bool active = false;
    std::vector<std::function<void()>> mainJobs;
    std::vector<std::pair<double, std::function<void()>>> timers;
    std::vector<Answer> answers;
};

} // namespace

TEST_F(Registry, TwoViewsShareOneBuildAndAreAnsweredInRequestOrder)
{
    // The closed gate holds the first build, so the second request is sure to arrive while it is
    // still running.
    gateOpen = false;
    registry->load(group, record(1));
    registry->load(group, record(2));
    // A build in progress is not a cached set.
    EXPECT_FALSE(registry->cached(*group));
    openGate();
    // A single drain has to deliver both answers.
    drainMain();
    EXPECT_EQ(builds, 1);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].label, 1);
    EXPECT_EQ(answers[1].label, 2);
    EXPECT_TRUE(answers[0].set);
    EXPECT_EQ(answers[0].set, answers[1].set);
    EXPECT_EQ(registry->cached(*group), answers[0].set);
}

// The renderers a source makes read the variables the source is handed, not the process's: the switch that
// keeps the scene's multisampled targets out of tile memory is named only there.
TEST_F(Registry, RenderersReadTheVariablesTheirSourceIsHanded)
{
    ASSERT_FALSE(kit::Environment::process().value("VELMORA_NO_MEMORYLESS")) << "the test process sets none";
    registry->load(group, record(1));
    drainMain();
    DazirSharedRendererSource source(group, *registry, kit::Environment({{"VELMORA_NO_MEMORYLESS", "1"}}));
    // A maker is available at once only because the set was loaded and drained above; the
    // assertion guards the dereference that follows.
    const auto maker = source.cached();
    ASSERT_TRUE(maker);
    testing_support::RendererRig rig;
    // The device offers tile memory, so the variable is the only reason left for the renderer to
    // refuse it.
    rig.device->memoryless = true;
    const auto renderer = (*maker)(rig.surface);
    EXPECT_FALSE(renderer->supportsMemoryless()) << "tile memory is used although the variable says not to";
}

TEST_F(Registry, ACachedSetIsStillAnsweredLaterOnTheMainQueue)
{
    registry->load(group, record(1));
    drainMain();
    registry->load(group, record(2));
    // Answering inside load would call back before the caller has finished its own work, so even a
    // cached set takes the route through the main queue.
    EXPECT_EQ(answers.size(), 1u) << "never inside the call";
    drainMain();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].set, answers[0].set);
    EXPECT_EQ(builds, 1);
}

TEST_F(Registry, AFailedBuildAnswersEveryoneWithTheErrorCachesNothingAndTheNextRequestBuildsAgain)
{
    gateOpen = false;
    // Set before the first request, while no build is running that could read it at the same
    // moment.
    failNext = true;
    registry->load(group, record(1));
    registry->load(group, record(2));
    openGate();
    drainMain();
    ASSERT_EQ(answers.size(), 2u);
    for (const auto& answer : answers) {
        EXPECT_FALSE(answer.set);
        EXPECT_TRUE(answer.error);
    }
    EXPECT_FALSE(registry->cached(*group));
    // The failed build must not leave the group marked as loading or failed, or this request would
    // get no build of its own; the count of 2 shows that it does.
    registry->load(group, record(3));
    drainMain();
    EXPECT_EQ(builds, 2);
    EXPECT_TRUE(answers.back().set);
}

TEST_F(Registry, TheSetIsReleasedSixHundredSecondsAfterTheLastRendererOnlyWhileTheApplicationIsInactive)
{
    registry->load(group, record(1));
    drainMain();
    registry->rendererStarted(*group);
    registry->rendererEnded(*group);
    // The count went from one to zero, and that arms exactly one timer.
    ASSERT_EQ(timers.size(), 1u);

    active = true;
    fireTimer();
    EXPECT_TRUE(registry->cached(*group)) << "postponed while the application is in front";
    // The first timer was removed when it fired, so the one counted here is new.
    ASSERT_EQ(timers.size(), 1u) << "checked again 600 s later";
    active = false;
    fireTimer();
    EXPECT_FALSE(registry->cached(*group));
    // Once the set is released nothing is left to check, so no further timer is armed.
    EXPECT_TRUE(timers.empty());
}

TEST_F(Registry, ARendererStartedWithinTheWaitKeepsTheSet)
{
    registry->load(group, record(1));
    drainMain();
    registry->rendererStarted(*group);
    registry->rendererEnded(*group);
    registry->rendererStarted(*group); // a new view within the 600 s
    // The timer from the earlier end still fires. It has to look at the live count, which is one
    // again, and leave the set alone.
    fireTimer();
    EXPECT_TRUE(registry->cached(*group));
    EXPECT_EQ(registry->liveRenderers(*group), 1);
}

TEST_F(Registry, AnEndWithoutAStartCountsFromOneAndSchedulesARelease)
{
    // No start was recorded, so the end is taken as the last of one: 1 - 1 = 0, where plain
    // counting would give -1 and upset later starts.
    registry->rendererEnded(*group);
    EXPECT_EQ(registry->liveRenderers(*group), 0);
    EXPECT_EQ(timers.size(), 1u);
}

TEST_F(Registry, TwoGroupsHoldTwoIndependentSets)
{
    auto other = kit::GpuShareGroup::headless();
    registry->load(group, record(1));
    drainMain();
    registry->load(other, record(2));
    drainMain();
    EXPECT_EQ(builds, 2);
    ASSERT_TRUE(registry->cached(*group));
    ASSERT_TRUE(registry->cached(*other));
    EXPECT_NE(registry->cached(*group), registry->cached(*other));
    // An end without a start is enough to arm the release for this group; the other group's set
    // must survive it.
    registry->rendererEnded(*other);
    fireTimer();
    EXPECT_FALSE(registry->cached(*other));
    EXPECT_TRUE(registry->cached(*group));
}

TEST(SharedResourcesBuild, ObstacleBoxesMergeSolidTrianglesPerCellWithAWiderBerthForFloatingParts)
{
    std::vector<velmora::DazirVertex> vertices = {vertex({1.00f, 0, 0}, 2),     vertex({1.01f, 0, 0}, 2),
                                                  vertex({1.00f, 0.01f, 0}, 2), vertex({1.02f, 0.01f, 0}, 2),
                                                  vertex({0, 0, 1.2f}, 4),      vertex({0, 0.01f, 1.2f}, 4),
                                                  vertex({0.01f, 0, 1.2f}, 4),  vertex({0.5f, 0.5f, 0}, 0)};
    // The mark is put on the first vertex of its triangle only, and that is enough to give the
    // whole triangle the wider berth.
    vertices[4].properties.z = 1; // a floating element
    // Two ground triangles share an edge, one triangle floats, and the last repeats vertex 7,
    // whose material 0 is water.
    const std::vector<std::uint32_t> indices = {0, 1, 2, 1, 3, 2, 4, 5, 6, 7, 7, 7};
    const auto clearance = DazirSharedResources::cameraClearance(vertices, indices);
    ASSERT_EQ(clearance.obstacles().size(), 2u)
        << "two ground triangles in one cell merge; water is no obstacle";
    for (const auto& box : clearance.obstacles()) {
        // The boxes may come in either order, so they are told apart by height along z: the
        // floating part lies at 1.2 and the ground at 0.
        if (box.upper.z > 1) {
            EXPECT_NEAR(box.lower.z, 1.1f, 1e-6) << "floating: 0.1 of room";
        } else {
            // The merged triangles span x from 1.00 to 1.02. Adding 0.035 on both sides gives
            // 0.965 to 1.055, which a box around the first triangle alone would not reach.
            EXPECT_NEAR(box.upper.x, 1.055f, 1e-6) << "ground: 0.035 of room around the merged box";
            EXPECT_NEAR(box.lower.x, 0.965f, 1e-6);
        }
    }
    // The radius has to reach past the farthest vertex, at 1.2, because the room around its box
    // counts too.
    EXPECT_GT(clearance.obstacleRadius(), 1.2f);
}

// Four samples on a CPU rasteriser multiply the world's shading on every frame; the process's environment
// asks for one sample there, and the device's own answer (what a GPU would keep) still says four are there.
TEST(SharedResourcesBuild, AProcessOnASoftwareRasteriserDrawsTheSceneWithOneSample)
{
    kit::Device& device = *headlessDevice();
    // The expectation below holds only for a software rasteriser, so on a GPU the test is skipped,
    // not failed.
    if (!device.isSoftwareRasterizer()) {
        GTEST_SKIP() << "drawn by a GPU (" << device.name() << "): four samples stay";
    }
    EXPECT_EQ(velmora::DazirSceneTargets::sampleCount(device), 4u) << "the driver offers four";
    // This is the process's choice and not the driver's limit, so it may say no although the line
    // above finds four samples on offer.
    EXPECT_FALSE(DazirSharedResources::Environment::standard().supportsFourSamples(device));
}
