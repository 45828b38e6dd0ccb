// The growth flora's resources: the slot table's and the manifest's rules, every loading failure in its
// order, the pack's size refused before it is read, and what a sound load derives.
#include "../HeadlessGpu.hpp"
#include "EchoFixtures.hpp"
#include "FlakyDevice.hpp"
#include "GrowthFixtures.hpp"

#include "kit/foundation/FileError.hpp"
#include "kit/gpu/Buffer.hpp"
#include "velmora/world/core/DazirAssetLoader.hpp"
#include "velmora/world/growth/DazirGrowthGPU.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <variant>
#include "TestPaths.hpp"

namespace {

using namespace velmora;
using testing_support::GrowthFiles;
using AssetError = DazirAssetLoader::AssetError;

// What a load ended with: the loaded object, an asset error (kind, reason) or a file-system error.
struct Outcome {
    std::shared_ptr<DazirGrowthGPU> gpu;
    // Empty both after a sound load and after a file-system error, so the three fields have to be
    // read together.
    std::optional<std::pair<AssetError::Kind, std::string>> error;
    // Kept apart from the asset errors, because a failed read reaches the caller as the file
    // system's own exception.
    bool fileError = false;
};

// The names are not made unique here: tests may run side by side in separate processes, so each
// test has to pass a name of its own.
std::filesystem::path scratchFolder(const std::string& name)
{
    return std::filesystem::path(SORELLE_TEST_OUTPUT) / "growth-files" / name;
}

// Turns the loader's exceptions into a value that rows can compare. Any other exception passes
// through and fails the test, so an unexpected kind of failure is not mistaken for an expected
// one.
Outcome load(const std::filesystem::path& folder, kit::Device& device)
{
    // Built on the ordinary headless device even when `device` is another one, so a device set to
    // fail is not used for the catalog.
    static const auto catalog = testing_support::echoCatalog(*headlessDevice());
    Outcome outcome;
    try {
        outcome.gpu =
            std::make_shared<DazirGrowthGPU>(device, *catalog, testing_support::folderResources(folder));
    } catch (const AssetError& error) {
        outcome.error = std::pair{error.kind(), error.reason()};
    } catch (const kit::FileError&) {
        outcome.fileError = true;
    }
    return outcome;
}

// The usual case, on the device that the other tests share.
Outcome load(const std::filesystem::path& folder)
{
    return load(folder, *headlessDevice());
}

// The expected error for content that was found but breaks a rule, with the reason the loader
// gives.
std::optional<std::pair<AssetError::Kind, std::string>> invalid(std::string reason)
{
    return std::pair{AssetError::Kind::invalid, std::move(reason)};
}
// The expected error when a part cannot be had at all. It carries an empty reason, so the rows
// that share it cannot tell its causes apart.
const std::optional<std::pair<AssetError::Kind, std::string>> unavailable =
    std::pair{AssetError::Kind::unavailable, std::string()};

// Each row changes one thing in a table that is otherwise accepted, and a single bad item has to
// reject the whole table, not just its slot.
TEST(DazirGrowthLayoutTest, TableRulesAcceptOrRejectTheWholeTable)
{
    struct Row {
        const char* name;
        std::function<void(DazirGrowthLayout::Table&)> change;
        bool accepted;
    };
    using Table = DazirGrowthLayout::Table;
    // Returns a reference, so a row edits the table itself. An item is nine numbers in a fixed
    // order: the species at 0, the base from 1, the up vector from 4, the heading at 7 and the
    // height at 8.
    const auto firstItem = [](Table& t) -> std::vector<double>& { return t.zones[0].slots[0].items[0]; };
    // The limits themselves are outside: a base length of 0.98 or 1.2 is refused and 0.981 taken,
    // and a height of 0 or 0.1 is refused and 0.0999 taken. The up vector may miss length 1 by a
    // little less than 0.01. A heading may be any finite number, as it is an angle.
    const std::vector<Row> rows = {
        {"as made", [](Table&) {}, true},
        {"version 2", [](Table& t) { t.version = 2; }, false},
        {"no species", [](Table& t) { t.species.clear(); }, false},
        {"a slot without items", [](Table& t) { t.zones[0].slots[1].items.clear(); }, false},
        {"a zone without slots",
         [](Table& t) {
             // An empty zone does no harm as long as another zone has slots.
             t.zones.push_back({"empty", {}});
         },
         true},
        {"no slot at all",
         [](Table& t) {
             // Replaces all the zones, which leaves the table with no slot at all.
             t.zones = {{"empty", {}}};
         },
         false},
        {"eight numbers", [&](Table& t) { firstItem(t).pop_back(); }, false},
        {"ten numbers", [&](Table& t) { firstItem(t).push_back(0); }, false},
        {"species 1.5", [&](Table& t) { firstItem(t)[0] = 1.5; }, false},
        {"species -1", [&](Table& t) { firstItem(t)[0] = -1; }, false},
        {"species = count", [&](Table& t) { firstItem(t)[0] = 2; }, false},
        {"base length 0.98",
         [&](Table& t) {
             firstItem(t) = GrowthFiles::item(0, {0, 0, 0.98});
         },
         false},
        {"base length 0.981",
         [&](Table& t) {
             firstItem(t) = GrowthFiles::item(0, {0, 0, 0.981});
         },
         true},
        {"base length 1.2",
         [&](Table& t) {
             firstItem(t) = GrowthFiles::item(0, {0, 0, 1.2});
         },
         false},
        {"up length 1.0099", [&](Table& t) { firstItem(t)[6] = 1.0099; }, true},
        {"up length 1.01", [&](Table& t) { firstItem(t)[6] = 1.0101; }, false},
        {"height 0", [&](Table& t) { firstItem(t)[8] = 0; }, false},
        {"height 0.1", [&](Table& t) { firstItem(t)[8] = 0.1; }, false},
        {"height 0.0999", [&](Table& t) { firstItem(t)[8] = 0.0999; }, true},
        {"any heading", [&](Table& t) { firstItem(t)[7] = -123.4; }, true},
        {"infinite heading", [&](Table& t) { firstItem(t)[7] = std::numeric_limits<double>::infinity(); },
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Made afresh for each row, so the changes do not pile up.
        GrowthFiles files;
        row.change(files.table);
        EXPECT_EQ(DazirGrowthLayout::make(files.table).has_value(), row.accepted);
    }
}

// Slot numbers run on from zone to zone and an empty zone takes none, so the slot of the last zone
// is number 2. A finished patch is found by this number, so the order of the zones must not be
// disturbed.
TEST(DazirGrowthLayoutTest, SlotsRunThroughZonesInOrderAndKeepTheirNumbersUnchanged)
{
    GrowthFiles files;
    files.table.zones.push_back({"empty", {}});
    files.table.zones.push_back({"far", {{5, "Meadow", {GrowthFiles::item(0, {0, 1.1, 0})}}}});
    // Goes through the encoded bytes and not the table in memory, so decoding is covered as well.
    const auto layout = DazirGrowthLayout::make(DazirGrowthLayout::Table::decode(files.tableBytes()));
    ASSERT_TRUE(layout);
    // Two slots from the first zone, none from the empty one and one from the last.
    ASSERT_EQ(layout->slots.size(), 3u);
    EXPECT_EQ(layout->slots[0].items.size(), 2u);
    EXPECT_FALSE(layout->slots[0].meadow);
    EXPECT_TRUE(layout->slots[1].meadow);
    EXPECT_FALSE(layout->slots[2].meadow) << "the kind is compared with its letter case";
    EXPECT_EQ(layout->slots[2].island, 5);
    const auto& item = layout->slots[0].items[1];
    EXPECT_EQ(item.species, 1);
    EXPECT_FLOAT_EQ(item.base.x, 0.01f);
    // With x at 0.01 a normalised z would be at most 0.99995, which this comparison would tell
    // from 1.
    EXPECT_FLOAT_EQ(item.base.z, 1.0f); // not normalised
    EXPECT_FLOAT_EQ(item.heading, 0.3f);
    EXPECT_FLOAT_EQ(item.height, 0.01f);
}

// Checks that valid() judges sizes without trusting their sums. Signed overflow is undefined in
// C++, so an offset near the largest 64-bit value has to be refused before anything is added to
// it.
TEST(GrowthFloraManifestTest, RulesHoldWithoutOverflow)
{
    constexpr std::int64_t huge = std::numeric_limits<std::int64_t>::max();
    struct Row {
        const char* name;
        std::function<void(GrowthFloraManifest&)> change;
        bool valid;
    };
    using M = GrowthFloraManifest;
    // The fixture has 9 vertices and 6 triangles, hence 18 indices. Each species needs exactly two
    // levels, each with a positive index count divisible by 3 and with ranges inside those totals.
    // The total of vertices has to stay below 1,000,000.
    const std::vector<Row> rows = {
        {"as made", [](M&) {}, true},
        {"version 2", [](M& m) { m.version = 2; }, false},
        {"stride 80", [](M& m) { m.vertexStride = 80; }, false},
        {"999,999 vertices", [](M& m) { m.vertices = 999'999; }, true},
        {"1,000,000 vertices", [](M& m) { m.vertices = 1'000'000; }, false},
        {"no vertices", [](M& m) { m.vertices = 0; }, false},
        {"no triangles", [](M& m) { m.triangles = 0; }, false},
        {"no species", [](M& m) { m.species.clear(); }, false},
        {"one level", [](M& m) { m.species[1].lods.pop_back(); }, false},
        {"three levels", [](M& m) { m.species[1].lods.push_back(m.species[1].lods[0]); }, false},
        {"index count 4", [](M& m) { m.species[0].lods[1].indexCount = 4; }, false},
        {"index count 0", [](M& m) { m.species[0].lods[1].indexCount = 0; }, false},
        {"indices end at 3T",
         [](M& m) {
             // Offset 0 plus 18 indices ends exactly at 3 · 6 = 18, which is still inside.
             m.species[2].lods[1].indexOffset = 0;
             m.species[2].lods[1].indexCount = 18;
         },
         true},
        {"indices past 3T",
         [](M& m) {
             // 3 + 18 = 21 runs past the 18 indices, although the count alone would fit.
             m.species[2].lods[1].indexOffset = 3;
             m.species[2].lods[1].indexCount = 18;
         },
         false},
        {"negative index offset", [](M& m) { m.species[0].lods[0].indexOffset = -3; }, false},
        {"index offset overflowing the sum", [](M& m) { m.species[0].lods[0].indexOffset = huge - 1; },
         false},
        {"vertex offset overflowing the sum", [](M& m) { m.species[0].lods[0].vertexOffset = huge; }, false},
        {"vertices past the count", [](M& m) { m.species[0].lods[0].vertexCount = 10; }, false},
        {"triangles whose index count overflows", [](M& m) { m.triangles = huge / 2; }, false},
        {"bounds of one corner", [](M& m) { m.species[0].lods[0].bounds.pop_back(); }, false},
        {"a corner of two numbers",
         [](M& m) {
             // A corner needs three numbers.
             m.species[0].lods[0].bounds[1] = {1, 1};
         },
         false},
        {"an infinite corner",
         [](M& m) { m.species[0].lods[0].bounds[1][0] = std::numeric_limits<double>::infinity(); }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GrowthFiles files;
        row.change(files.manifest);
        EXPECT_EQ(files.manifest.valid(), row.valid);
    }
}

// Breaks one thing per row in files that otherwise load, and expects the exact error. A part that
// is absent or cannot be decoded ends as unavailable, while a pack or species list that
// contradicts the manifest ends as invalid with a reason.
TEST(DazirGrowthGPUTest, EachLoadingFailureEndsTheLoadWithItsError)
{
    // The three hooks act at different stages: `change` on the content before it is encoded,
    // `packChange` on the finished pack bytes and `folderChange` on the files after they are
    // written.
    struct Row {
        const char* name;
        std::function<void(GrowthFiles&)> change;
        std::function<void(std::vector<std::uint8_t>&)> packChange;
        std::function<void(const std::filesystem::path&)> folderChange;
        std::optional<std::pair<AssetError::Kind, std::string>> expected;
        bool fileError = false;
    };
    // Generic, so the same empty step fits all three hooks despite their different arguments.
    const auto none = [](auto&) {};
    // A vertex is 96 bytes, or 24 floats, after a header of 24 bytes. Lane 23 of vertex 8 starts
    // at 24 + 768 + 92 = 884, the last float before the indices.
    const auto putFloat = [](std::vector<std::uint8_t>& p, std::size_t vertex, std::size_t lane, float v) {
        std::memcpy(p.data() + 24 + vertex * 96 + lane * 4, &v, 4);
    };
    // The indices follow the 9 vertices, from byte 24 + 864 = 888. Index 17, the last one, lies at
    // 956 and ends the pack at 960.
    const auto putIndex = [](std::vector<std::uint8_t>& p, std::size_t index, std::uint32_t v) {
        std::memcpy(p.data() + 24 + 9 * 96 + index * 4, &v, 4);
    };
    // The returned function keeps the pointer and not a copy of the name, which holds because the
    // rows pass string literals.
    const auto remove = [](const char* file) {
        return [file](const std::filesystem::path& folder) { std::filesystem::remove(folder / file); };
    };
    // The order of the checks shows in the reasons. A pack of the wrong length or magic fails as
    // layout; the rows that alter a count keep the length right and so get as far as the header's
    // numbers; a bad vertex or index needs a header that already agrees with the manifest. The
    // last two rows mark the index limit: with 9 vertices, 8 is the highest index allowed.
    const std::vector<Row> rows = {
        {"sound", none, none, none, std::nullopt},
        {"no table", none, none, remove("growth-slots-v1.json"), unavailable},
        {"table not JSON", none, none,
         [](const auto& f) { GrowthFiles::put(f / "growth-slots-v1.json", {'{'}); }, unavailable},
        {"table rejected", [](GrowthFiles& f) { f.table.version = 2; }, none, none, unavailable},
        {"no manifest", none, none, remove("growth-flora.json"), unavailable},
        {"manifest missing a key", none, none,
         [](const auto& f) {
             // Well-formed JSON, so it is the decoding of the manifest that fails and not the
             // parsing.
             GrowthFiles::put(f / "growth-flora.json", GrowthFiles::bytes("{\"version\":1}"));
         },
         unavailable},
        {"manifest invalid", [](GrowthFiles& f) { f.manifest.species[0].lods[0].indexCount = 4; }, none, none,
         unavailable},
        {"no pack", none, none, remove("growth-flora.oceanassets"), unavailable},
        {"a species name the manifest lacks, even unused",
         [](GrowthFiles& f) { f.table.species.push_back("fern"); }, none, none, invalid("growth species")},
        {"pack is a folder", none, none,
         [](const auto& f) {
             // A folder under the pack's name does exist, so the load gets past the check for a
             // pack and then fails as a file-system error.
             std::filesystem::remove(f / "growth-flora.oceanassets");
             std::filesystem::create_directory(f / "growth-flora.oceanassets");
         },
         std::nullopt, true},
        {"pack a byte short", none, [](auto& p) { p.pop_back(); }, none, invalid("growth layout")},
        {"pack a byte long", none, [](auto& p) { p.push_back(0); }, none, invalid("growth layout")},
        {"wrong magic", none, [](auto& p) { p[0] = 'X'; }, none, invalid("growth layout")},
        {"header version 2", none, [](auto& p) { p[8] = 2; }, none, invalid("growth counts")},
        {"header index count of T, not 3T", none, [](auto& p) { p[16] = 6; }, none, invalid("growth counts")},
        {"header stride 80", none, [](auto& p) { p[20] = 80; }, none, invalid("growth counts")},
        {"NaN in the last float of the last vertex", none,
         [&](auto& p) { putFloat(p, 8, 23, std::numeric_limits<float>::quiet_NaN()); }, none,
         invalid("growth non-finite vertex")},
        {"an index equal to the vertex count", none, [&](auto& p) { putIndex(p, 17, 9); }, none,
         invalid("growth index")},
        {"an index of the vertex count - 1", none, [&](auto& p) { putIndex(p, 17, 8); }, none, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto folder = scratchFolder("rows");
        // The row before may have removed a file or put a folder in its place.
        std::filesystem::remove_all(folder);
        GrowthFiles files;
        row.change(files);
        // Encoded after `change` has run, so a pack always starts out matching its manifest and
        // `packChange` is the one thing that can part them.
        auto pack = files.packBytes();
        row.packChange(pack);
        // The second argument would set the pack file's size; without it the file is as long as
        // the bytes given.
        files.write(folder, std::nullopt, pack);
        row.folderChange(folder);
        const Outcome outcome = load(folder);
        EXPECT_EQ(outcome.error, row.expected);
        EXPECT_EQ(outcome.fileError, row.fileError);
        // The object exists exactly when neither kind of error was reported.
        EXPECT_EQ(outcome.gpu != nullptr, !row.expected && !row.fileError) << "no partial object remains";
    }
}

// The expected size is worked out from the manifest and compared with the file's size, so that
// wrong numbers cannot lead to a huge allocation.
TEST(DazirGrowthGPUTest, APackOfTheWrongSizeIsRefusedBeforeItIsRead)
{
    // A triangle count whose bytes overflow 64 bits, and one that asks for a huge file: both refused on
    // the numbers and the descriptor's size, never by reading the file.
    constexpr std::int64_t huge = std::numeric_limits<std::int64_t>::max();
    GrowthFiles overflowing;
    // The largest count whose three indices per triangle still fit into 64 bits, so the manifest
    // counts as valid; at 12 bytes per triangle the byte size no longer fits, and packSize() has
    // to return nothing.
    overflowing.manifest.triangles = huge / 3;
    EXPECT_TRUE(overflowing.manifest.valid());
    EXPECT_EQ(DazirGrowthGPU::packSize(overflowing.manifest), std::nullopt);
    GrowthFiles files;
    // A header of 24 bytes, 96 for each of the 9 vertices and 12 for each of the 6 triangles,
    // which is three indices of 4 bytes: 960 in all.
    EXPECT_EQ(DazirGrowthGPU::packSize(files.manifest), 24u + 96u * 9u + 12u * 6u);

    const auto folder = scratchFolder("size");
    std::filesystem::remove_all(folder);
    overflowing.write(folder);
    EXPECT_EQ(load(folder).error, invalid("growth layout"));
    // A sparse 64 GiB pack that matches nothing: a read of it would take the test's memory.
    files.write(folder, std::uintmax_t{1} << 36);
    EXPECT_EQ(load(folder).error, invalid("growth layout"));
    // Removes the 64 GiB file at once, so it does not stay in the output folder.
    std::filesystem::remove_all(folder);
}

// Alters the fixture so that the derived lists cannot come out right by chance: the table names
// its species in another order than the manifest, and one species id occurs twice.
TEST(DazirGrowthGPUTest, ASoundLoadDerivesMeshesButterfliesAndRadii)
{
    const auto folder = scratchFolder("sound");
    std::filesystem::remove_all(folder);
    GrowthFiles files;
    files.manifest.species.push_back(files.manifest.species[0]); // a second "oak": the first one counts
    // The copy keeps the id "oak" but becomes a butterfly, so it belongs in the butterfly list
    // without taking over the oak's mesh.
    files.manifest.species.back().kind = "butterfly";
    // Only the finest level's box is changed, so the radius checked below must come from that
    // level; the other still has the oak's box.
    files.manifest.species.back().lods[0].bounds = {{0, 0, 0}, {2, 0, 0}};
    files.table.species = {"daisy", "oak"};
    files.write(folder);
    const Outcome outcome = load(folder);
    ASSERT_TRUE(outcome.gpu);
    const DazirGrowthGPU& gpu = *outcome.gpu;
    // One manifest index per table species, in the table's order: "daisy" is species 1, and "oak"
    // is 0 and not its copy at 3.
    EXPECT_EQ(gpu.speciesMesh, (std::vector<int>{1, 0}));
    // Manifest indices again: the fixture's own butterfly at 2 and the added one at 3.
    EXPECT_EQ(gpu.butterflies, (std::vector<int>{2, 3}));
    ASSERT_EQ(gpu.unitRadius.size(), 4u);
    // The radius is half the box's diagonal: the sides are 2, 2 and 2, so √12 / 2 = √3.
    EXPECT_NEAR(gpu.unitRadius[0], std::sqrt(3.0f), 1e-6f); // corners (−1, −1, 0) and (1, 1, 2)
    // A box of length 2 along x alone has half its diagonal equal to 1.
    EXPECT_FLOAT_EQ(gpu.unitRadius[3], 1.0f);
    EXPECT_EQ(gpu.vertexBuffer->label(), "Focus growth flora (generated, baked), two LODs");
    EXPECT_EQ(gpu.vertexBuffer->length(), 9u * 96u);
    EXPECT_EQ(gpu.indexBuffer->length(), 6u * 12u);
    EXPECT_NE(gpu.surfacePipeline, nullptr);
    EXPECT_NE(gpu.shadowPipeline, nullptr);
}

// A sound load makes a vertex buffer and an index buffer. Failing the first and then the second
// covers both, and in each case the load must end in an error and not leave an object with one
// buffer.
TEST(DazirGrowthGPUTest, ABufferThatCannotBeMadeLeavesTheFloraUnavailable)
{
    const auto folder = scratchFolder("buffers");
    std::filesystem::remove_all(folder);
    // Written once for both cases, as loading leaves the files unchanged.
    GrowthFiles().write(folder);
    for (const int failing : {1, 2}) {
        SCOPED_TRACE(failing);
        // A device of its own for each case, so nothing from the first failure reaches the second.
        FlakyDevice device;
        device.failBufferAt = failing;
        const Outcome outcome = load(folder, device);
        EXPECT_EQ(outcome.error, unavailable);
        EXPECT_FALSE(outcome.gpu);
    }
}

} // namespace
