/*
 * Tests the resources that keepsakes share on the GPU: the bottle, a white texture and a cache of
 * models loaded by file. Asking for a model starts a load off the main thread and returns at once;
 * its outcome enters the cache when the main queue is drained, so the tests control that moment
 * themselves. They cover repeated requests, memory kept after a load, refused files, eviction from
 * a full cache, and a result that comes back after its owner is gone. Readers passed in by the
 * tests count the reads or refuse them.
 */
#include "../HeadlessGpu.hpp"
#include "support/doubles/LogCapture.hpp"
#include "FlakyDevice.hpp"
#include "GlbWriter.hpp"

#include "kit/foundation/Log.hpp"
#include "kit/foundation/MemoryArenas.hpp"
#include "kit/gpu/GpuShareGroup.hpp"
#include "kit/foundation/MainQueue.hpp"
#include "kit/gpu/Texture.hpp"
#include "velmora/world/catalog/CatalogManifest.hpp"
#include "velmora/world/core/DazirAssetLoader.hpp"
#include "velmora/world/keepsake/DazirKeepsakeGPU.hpp"
#include "velmora/world/keepsake/DazirKeepsakeModel.hpp"
#include "velmora/world/core/DazirRendererError.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <set>
#include <thread>
#include "TestPaths.hpp"

namespace {

using namespace velmora;
using LoadKind = DazirKeepsakeGPU::Load::Kind;

DazirKeepsakeLayout keepsakeLayout()
{
    DazirKeepsakeLayout::Table table;
    table.cove = {0, 1, 0};
    table.offshore = {1, 0, 0};
    table.bend = {0, 0, 1};
    table.landing = {0, 1, 0};
    return *DazirKeepsakeLayout::make(table);
}

CatalogManifest catalog(bool withBottle)
{
    CatalogManifest manifest;
    CatalogAsset other;
    // An unrelated asset goes in first, so that the bottle has to be found by its number and not
    // by its position.
    other.number = 7;
    manifest.assets.push_back(other);
    if (withBottle) {
        CatalogAsset bottle;
        bottle.number = 2;
        bottle.id = "glass-bottle";
        bottle.name = "玻璃瓶";
        bottle.nameEn = "Glass bottle";
        bottle.zone = "surface";
        bottle.behavior = "drift";
        // Anchor, scale, heading, ground normal and glow are given values that the keepsake's
        // bottle must not keep, while the names, behaviour and LODs are expected to come through
        // unchanged.
        bottle.anchor = {0, 0, 1.01f};
        bottle.scale = 0.01f;
        bottle.heading = 1;
        bottle.groundNormal = std::vector<float>{0, 0, 1};
        bottle.glow = CatalogAsset::Glow{{0, 0, 0}, {1, 1, 1}, 2};
        bottle.lods = {CatalogAsset::LOD{0, 3, 0, 3, {{0, 0, 0}, {1, 1, 1}}, 1}};
        manifest.assets.push_back(bottle);
    }
    return manifest;
}

// A folder of this test's own model files.
std::filesystem::path modelFolder()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const auto path = std::filesystem::path(SORELLE_TEST_OUTPUT) / "keepsake-models" / info->name();
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path;
}

std::filesystem::path write(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes)
{
    // The stream closes as the function returns, so the bytes are on file before the caller can
    // hand the path to a loader.
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return file;
}

std::vector<std::uint8_t> triangleGlb()
{
    testing_support::GlbWriter glb;
    const int mesh = glb.addMesh({0, 0, 0, 1, 0, 0, 0, 2, 0});
    glb.addNode({{"mesh", mesh}});
    return glb.bytes();
}

// Counts and places the reads the queue makes, then reads as the program does.
struct CountingReader {
    // Held by shared pointer because the reader is copied into the resources and runs on another
    // thread; the counters must outlive this struct, which one test creates as a mere temporary.
    std::shared_ptr<std::atomic<int>> reads = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::mutex> lock = std::make_shared<std::mutex>();
    std::shared_ptr<std::set<std::thread::id>> threads = std::make_shared<std::set<std::thread::id>>();

    DazirKeepsakeGPU::Reader reader() const
    {
        // Captures copies of the pointers and not the struct itself, for the same reason.
        return [reads = reads, lock = lock, threads = threads](const std::filesystem::path& url) {
            ++*reads;
            {
                // The set needs the lock, as inserting into it from several threads at once is a
                // data race; the counter is atomic and does without.
                const std::lock_guard guard(*lock);
                threads->insert(std::this_thread::get_id());
            }
            return KeepsakeGLB::load(url);
        };
    }
};

void settle(DazirKeepsakeGPU& gpu)
{
    // The wait has to come first: draining earlier could find the queue still empty and leave the
    // entry loading.
    gpu.waitForLoads();
    kit::MainQueue::shared().drain();
}

TEST(DazirKeepsakeGPUTest, TheBottleIsCatalogAssetTwoOutAtSeaAndTheWhiteTextureIsOpaque)
{
    const auto gpu =
        DazirKeepsakeGPU::make(*headlessDevice(), headlessGroup(), catalog(true), keepsakeLayout());
    const CatalogAsset& bottle = gpu->bottle();
    EXPECT_EQ(bottle.id, "keepsake-bottle");
    EXPECT_EQ(bottle.number, 2);
    EXPECT_EQ(bottle.zone, "surface");
    // This is the layout's offshore point, not the (0, 0, 1.01) of the catalog entry.
    EXPECT_EQ(bottle.anchor, (std::vector<float>{1, 0, 0}));
    EXPECT_EQ(bottle.scale, 0.024f);
    EXPECT_EQ(bottle.heading, 0);
    EXPECT_FALSE(bottle.groundNormal);
    EXPECT_FALSE(bottle.glow);
    EXPECT_EQ(bottle.name, "玻璃瓶");
    EXPECT_EQ(bottle.behavior, "drift");
    EXPECT_EQ(bottle.lods, catalog(true).assets[1].lods);
    std::array<std::uint8_t, 4> texel{};
    gpu->white()->getBytes(texel.data(), 4, 0, kit::Region{}, 0, 0);
    EXPECT_EQ(texel, (std::array<std::uint8_t, 4>{255, 255, 255, 255}));
    EXPECT_EQ(gpu->white()->descriptor().pixelFormat, kit::PixelFormat::rgba8Unorm_srgb);
}

TEST(DazirKeepsakeGPUTest, WithoutABottleOrAWhiteTextureThereIsNoKeepsakePart)
{
    // Caught by hand because the error's kind matters as well as its type. The failure after make
    // reports the case in which nothing is thrown.
    try {
        DazirKeepsakeGPU::make(*headlessDevice(), headlessGroup(), catalog(false), keepsakeLayout());
        ADD_FAILURE() << "made without catalog asset 2";
    } catch (const DazirAssetLoader::AssetError& error) {
        EXPECT_EQ(error.kind(), DazirAssetLoader::AssetError::Kind::unavailable);
    }
    FlakyDevice refusing;
    refusing.failTextureAt = 1;
    try {
        DazirKeepsakeGPU::make(refusing, headlessGroup(), catalog(true), keepsakeLayout());
        ADD_FAILURE() << "made without a white texture";
    } catch (const DazirRendererError& error) {
        EXPECT_EQ(error.kind(), DazirRendererError::Kind::resources);
    }
}

TEST(DazirKeepsakeGPUTest, TwoRequestsMakeOneLoadOffTheMainThreadThatEndsReady)
{
    const auto file = write(modelFolder() / "shell.glb", triangleGlb());
    CountingReader counting;
    const auto gpu = DazirKeepsakeGPU::make(*headlessDevice(), headlessGroup(), catalog(true),
                                            keepsakeLayout(), counting.reader());
    EXPECT_EQ(gpu->model(file).kind, LoadKind::loading);
    EXPECT_EQ(gpu->model(file).kind, LoadKind::loading);
    gpu->waitForLoads();
    EXPECT_EQ(gpu->model(file).kind, LoadKind::loading) << "the result lands only through the main queue";
    kit::MainQueue::shared().drain();
    const auto load = gpu->model(file);
    ASSERT_EQ(load.kind, LoadKind::ready);
    ASSERT_TRUE(load.model);
    EXPECT_EQ(load.model->indexCount(), 3);
    EXPECT_EQ(*counting.reads, 1);
    // Comparing the set with one built from its own first element says that it holds exactly one
    // thread id.
    EXPECT_EQ(*counting.threads, std::set{*counting.threads->begin()});
    EXPECT_NE(*counting.threads->begin(), std::this_thread::get_id());
}

TEST(DazirKeepsakeGPUTest, ALoadIsBuiltOnTheGroupsWorkerAndKeepsNoContextOfItsOwnAfterIt)
{
    if (!kit::MemoryArenas::inPlay()) {
        GTEST_SKIP() << "a sanitizer's allocator reports no figures";
    }
    const auto file = write(modelFolder() / "worker-shell.glb", triangleGlb());
    // The group's worker and its context are there already, as in the program, where it builds the world.
    std::promise<void> warmed;
    // An empty job whose completion is awaited. Without it, the worker's own start-up could fall
    // between the two memory readings and be charged to the load.
    headlessGroup()->submit([](kit::Device&) {}, [&warmed](std::exception_ptr) { warmed.set_value(); });
    warmed.get_future().wait();
    const auto gpu = DazirKeepsakeGPU::make(*headlessDevice(), headlessGroup(), catalog(true),
                                            keepsakeLayout(), CountingReader{}.reader());
    // Read once the resources exist, so that they are not counted. It is signed because the
    // difference can come out negative if memory is released meanwhile.
    const auto before = static_cast<std::ptrdiff_t>(kit::MemoryArenas::bytesInUse());
    gpu->model(file);
    settle(*gpu);
    const auto load = gpu->model(file);
    ASSERT_EQ(load.kind, LoadKind::ready);
    EXPECT_EQ(load.model->indexCount(), 3) << "built whole, its uploads finished";
    const std::ptrdiff_t kept = static_cast<std::ptrdiff_t>(kit::MemoryArenas::bytesInUse()) - before;
    // The limit is 1,048,576 bytes, far more than one triangle needs.
    EXPECT_LT(kept, std::ptrdiff_t{1} << 20)
        << "one triangle's load keeps " << kept / 1e6
        << " MB: a context of its own (a command ring, a rasteriser's context) kept for the loads";
}

TEST(DazirKeepsakeGPUTest, ARefusedFileLogsOnceAndStaysFailed)
{
    const auto dir = modelFolder();
    struct Row {
        const char* file;
        std::vector<std::uint8_t> bytes;
    };
    const std::vector<Row> rows = {
        {"note.glb", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}},
        {"empty.glb", {}},
    };
    for (const auto& row : rows) {
        // One capture for each file, opened before its load, so the line counted at the end
        // belongs to this row.
        const kit::LogCapture capture;
        CountingReader counting;
        const auto url = write(dir / row.file, row.bytes);
        const auto gpu = DazirKeepsakeGPU::make(*headlessDevice(), headlessGroup(), catalog(true),
                                                keepsakeLayout(), counting.reader());
        gpu->model(url);
        settle(*gpu);
        EXPECT_EQ(gpu->model(url).kind, LoadKind::failed) << row.file;
        // Gives a second read the chance to happen, should the request above have started one; the
        // count below would then be 2.
        settle(*gpu);
        EXPECT_EQ(*counting.reads, 1) << row.file << ": a failed file is not read again";
        const auto lines = capture.matching(std::string("Keepsake model ") + row.file + " not shown: ");
        EXPECT_EQ(lines.size(), 1u) << row.file;
    }
}

TEST(DazirKeepsakeGPUTest, TheCacheEvictsAFinishedEntryNeverALoadingOne)
{
    const auto dir = modelFolder();
    const auto first = write(dir / "first.glb", triangleGlb());
    const auto gpu =
        DazirKeepsakeGPU::make(*headlessDevice(), headlessGroup(), catalog(true), keepsakeLayout(),
                               [](const std::filesystem::path&) -> KeepsakeMesh {
                                   // All loads in this test fail, which is enough: a failed entry
                                   // is a finished one and may be evicted. It also means that the
                                   // pending files need not exist.
                                   throw std::runtime_error("not read in this test");
                               });
    gpu->model(first);
    settle(*gpu);
    ASSERT_EQ(gpu->model(first).kind, LoadKind::failed);
    // 95 more names beside the first fill the cache to 96. They remain loading whatever the worker
    // has done, since the main queue is not drained in this loop.
    for (int i = 1; i < 96; ++i) {
        gpu->model(dir / ("pending-" + std::to_string(i) + ".glb"));
    }
    ASSERT_EQ(gpu->cachedCount(), 96u);
    gpu->model(dir / "new.glb");
    EXPECT_EQ(gpu->cachedCount(), 96u) << "the finished entry made room";
    EXPECT_EQ(gpu->model(first).kind, LoadKind::loading) << "evicted, so asked again";
    // 96 is thus a limit that loading entries may exceed: the new request finds nothing finished
    // to evict, and the cache grows to 97.
    EXPECT_EQ(gpu->cachedCount(), 97u) << "every entry is loading: none is evicted";
    // Clears the outstanding results from the main queue, which is shared by the whole process, so
    // they do not run into the next test and its count of drained jobs.
    settle(*gpu);
}

// A load still running when the resources go neither keeps them alive nor writes into them.
TEST(DazirKeepsakeGPUTest, AResultArrivingAfterTheResourcesWentIsDropped)
{
    const auto file = write(modelFolder() / "late.glb", triangleGlb());
    auto gpu = DazirKeepsakeGPU::make(*headlessDevice(), headlessGroup(), catalog(true), keepsakeLayout());
    // Watches without owning, so that expiry after the reset proves that no pending load holds a
    // strong reference.
    const std::weak_ptr<DazirKeepsakeGPU> watch = gpu;
    gpu->model(file);
    gpu.reset();
    EXPECT_TRUE(watch.expired()) << "the pending load held the resources";
    // The return value is the number of jobs run. At least one shows that the late result did
    // reach the main thread, where it had to cope with its owner being gone.
    EXPECT_GE(kit::MainQueue::shared().drain(), 1u) << "the result still came back, and was dropped";
}

} // namespace
