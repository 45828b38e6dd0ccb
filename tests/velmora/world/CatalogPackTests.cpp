/*
 * Tests how a catalogue pack is checked against its manifest and loaded from a folder. The byte
 * tests encode a valid pack and either damage it at a known offset and compare the error text, or
 * expect the parsed pack to equal the original. The load test keeps one loader while the file in
 * its folder appears, grows and gives way to a directory, so its steps build on one another.
 */
#include "CatalogFixtures.hpp"

#include "kit_foundation/TemporaryFolder.hpp"
#include "velmora/world/core/DazirAssetLoader.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <limits>

namespace {

using namespace velmora;
using testing_support::validCatalogManifest;
using testing_support::validCatalogPack;

// Only an AssetError becomes text; another exception leaves the function and fails the test.
std::string outcome(const CatalogManifest& manifest, const std::vector<std::uint8_t>& bytes)
{
    try {
        CatalogPack::parse(manifest, bytes);
        return "ok";
    } catch (const DazirAssetLoader::AssetError& error) {
        return error.description();
    }
}

// Writes in the machine's byte order and without a bounds check: at + 4 must not exceed the size.
void putU32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value)
{
    std::memcpy(bytes.data() + at, &value, 4);
}

struct PackRow {
    const char* label;
    std::function<void(std::vector<std::uint8_t>&)> change;
    const char* expected;
};

TEST(CatalogPackTest, ChecksRunInOrderAndNameTheFirstFailure)
{
    const CatalogManifest manifest = validCatalogManifest(12, 4);
    // The layout is a 24-byte header, 96 bytes per vertex, then 4 per index, so with 12 vertices
    // the indices start at 24 + 1152 = 1176. In the header the version sits at 8, the vertex count
    // at 12, the index count at 16 and the stride at 20.
    const std::size_t indexStart = 24 + 96 * 12;
    // The fourth float of the last vertex: 24 + 1056 + 12 = 1092. It shows that w is checked too
    // and that the scan reaches the final vertex.
    const std::size_t lastPositionW = 24 + 96 * 11 + 12;
    const std::vector<PackRow> rows = {
        {"valid", [](auto&) {}, "ok"},
        {"one byte long", [](auto& b) { b.push_back(0); }, "Invalid Dazir mesh: catalog layout"},
        {"one byte short", [](auto& b) { b.pop_back(); }, "Invalid Dazir mesh: catalog layout"},
        {"empty", [](auto& b) { b.clear(); }, "Invalid Dazir mesh: catalog layout"},
        {"other magic", [](auto& b) { b[7] = '2'; }, "Invalid Dazir mesh: catalog layout"},
        {"version 2", [](auto& b) { putU32(b, 8, 2); }, "Invalid Dazir mesh: catalog counts"},
        {"vertex count", [](auto& b) { putU32(b, 12, 11); }, "Invalid Dazir mesh: catalog counts"},
        {"index count", [](auto& b) { putU32(b, 16, 13); }, "Invalid Dazir mesh: catalog counts"},
        {"stride 80", [](auto& b) { putU32(b, 20, 80); }, "Invalid Dazir mesh: catalog counts"},
        {"NaN in the last position.w",
         [&](auto& b) {
             const float nan = std::numeric_limits<float>::quiet_NaN();
             std::memcpy(b.data() + lastPositionW, &nan, 4);
         },
         "Invalid Dazir mesh: catalog non-finite vertex"},
        {"infinite phase",
         [&](auto& b) {
             const float inf = std::numeric_limits<float>::infinity();
             // Offset 92 is the last float of the first 96-byte vertex.
             std::memcpy(b.data() + 24 + 92, &inf, 4);
         },
         "Invalid Dazir mesh: catalog non-finite vertex"},
        {"index V", [&](auto& b) { putU32(b, indexStart + 4 * 11, 12); },
         "Invalid Dazir mesh: catalog index"},
        {"index V - 1", [&](auto& b) { putU32(b, indexStart + 4 * 11, 11); }, "ok"},
        {"NaN and a bad index: vertices first",
         [&](auto& b) {
             const float nan = std::numeric_limits<float>::quiet_NaN();
             std::memcpy(b.data() + 24, &nan, 4);
             // Index 99 is past the 12 vertices, so either defect alone would be refused; the text
             // tells which check ran first.
             putU32(b, indexStart, 99);
         },
         "Invalid Dazir mesh: catalog non-finite vertex"},
    };
    for (const PackRow& row : rows) {
        // Encoded afresh for each row, so one row's damage does not carry into the next.
        std::vector<std::uint8_t> bytes = validCatalogPack(manifest).encoded();
        row.change(bytes);
        EXPECT_EQ(outcome(manifest, bytes), row.expected) << row.label;
    }
}

TEST(CatalogPackTest, AcceptedPackIsTheWrittenBlocks)
{
    const CatalogManifest manifest = validCatalogManifest(12, 4);
    const CatalogPack pack = validCatalogPack(manifest);
    const std::vector<std::uint8_t> bytes = pack.encoded();
    EXPECT_EQ(bytes.size(), 24u + 96 * 12 + 12 * 4);
    EXPECT_EQ(CatalogPack::parse(manifest, bytes), pack);
}

TEST(CatalogPackTest, LoadNeedsManifestAndFileAndRefusesWrongSizesUnread)
{
    testing_support::TemporaryFolder folder;
    DazirAssetSearch search;
    search.bundleRoots = {folder.path()};
    // Made before the file exists and used throughout, so the lookup has to happen at load time.
    const DazirAssetLoader loader(search);
    const CatalogManifest manifest = validCatalogManifest(12, 4);
    auto kindOf = [&](const std::optional<CatalogManifest>& m) {
        try {
            CatalogPack::load(m, loader);
            return std::string("ok");
        } catch (const DazirAssetLoader::AssetError& error) {
            return error.description();
        }
    };
    EXPECT_EQ(kindOf(manifest), "Dazir asset resource was not found");
    const auto file = folder.path() / "world-catalog.oceanassets";
    const auto bytes = validCatalogPack(manifest).encoded();
    {
        // The inner block closes the stream, which flushes it before the load below reads the
        // file.
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // The file is present now, so the missing manifest alone causes this answer.
    EXPECT_EQ(kindOf(std::nullopt), "Dazir asset resource was not found");
    EXPECT_EQ(kindOf(manifest), "ok");
    std::filesystem::resize_file(file, bytes.size() + 1);
    EXPECT_EQ(kindOf(manifest), "Invalid Dazir mesh: catalog layout");
    std::filesystem::remove(file);
    std::filesystem::create_directory(file); // not a file: not found
    EXPECT_EQ(kindOf(manifest), "Dazir asset resource was not found");
}

} // namespace
