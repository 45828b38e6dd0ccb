/*
 * Checks which catalog manifests are accepted and which reason is given for a refusal. Most cases
 * start from the valid fixture, change one thing, encode it and decode the text again, so the
 * rules are exercised on the path a real file takes. Others edit the text directly to reach states
 * the structure cannot hold, such as a missing key. The last test goes through the asset search on
 * disk, where a missing or refused file gives no manifest instead of an exception.
 */
#include "CatalogFixtures.hpp"

#include "kit_foundation/TemporaryFolder.hpp"
#include "velmora/world/core/DazirAssetLoader.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>

namespace {

using namespace velmora;
using testing_support::textBytes;
using testing_support::validCatalogManifest;

// "ok" or the reason the manifest text was refused.
std::string textOutcome(const std::string& text)
{
    // Only a rejection is turned into text; any other exception escapes and fails the test, so it
    // cannot pass for an ordinary refusal.
    try {
        CatalogManifest::decode(textBytes(text));
        return "ok";
    } catch (const CatalogManifest::Rejection& rejection) {
        return rejection.what();
    }
}

std::string outcome(const CatalogManifest& manifest)
{
    // An accepted manifest must also come back equal to what was encoded, so every "ok" row checks
    // the round trip too.
    const std::string result = textOutcome(manifest.encoded());
    if (result == "ok") {
        EXPECT_EQ(CatalogManifest::decode(textBytes(manifest.encoded())), manifest);
    }
    return result;
}

// One change to the valid manifest and the exact text expected from it.
struct ManifestRow {
    const char* label;
    std::function<void(CatalogManifest&)> change;
    const char* expected;
};

TEST(CatalogManifestTest, RulesRefuseWithTheFirstBrokenRule)
{
    // The fixture has 12 vertices and 4 triangles, so vertex ranges must end by 12 and index
    // ranges by 3 * 4 = 12. Messages name an asset by its number, one more than its position: a
    // change to assets[1] is reported as asset 2. Where a row breaks several rules, the expected
    // text fixes which is reported: the 51st asset also repeats an id, yet the count is named.
    const std::vector<ManifestRow> rows = {
        {"valid", [](CatalogManifest&) {}, "ok"},
        {"49 assets", [](CatalogManifest& m) { m.assets.pop_back(); }, "asset count"},
        {"51 assets", [](CatalogManifest& m) { m.assets.push_back(m.assets[0]); }, "asset count"},
        {"version 2", [](CatalogManifest& m) { m.version = 2; }, "version"},
        {"stride 80", [](CatalogManifest& m) { m.vertexStride = 80; }, "vertex stride"},
        {"vertices at the ceiling", [](CatalogManifest& m) { m.vertices = 2'000'000; }, "vertex count"},
        {"vertices below it", [](CatalogManifest& m) { m.vertices = 1'999'999; }, "ok"},
        {"triangles at the ceiling", [](CatalogManifest& m) { m.triangles = 2'000'000; }, "triangle count"},
        {"triangles below it", [](CatalogManifest& m) { m.triangles = 1'999'999; }, "ok"},
        {"no vertices", [](CatalogManifest& m) { m.vertices = 0; }, "vertex count"},
        {"repeated id", [](CatalogManifest& m) { m.assets[7].id = m.assets[3].id; }, "repeated id"},
        {"number 51", [](CatalogManifest& m) { m.assets[49].number = 51; }, "numbers are not 1 to 50"},
        {"number repeated", [](CatalogManifest& m) { m.assets[49].number = 1; }, "numbers are not 1 to 50"},
        {"glow power 4",
         [](CatalogManifest& m) {
             // The glow power limit is inclusive: exactly 4 passes and the next row's 4.0001 does
             // not.
             m.assets[1].glow = CatalogAsset::Glow{{0, 0, 1}, {1, 1, 1}, 4};
         },
         "ok"},
        {"glow power 4.0001",
         [](CatalogManifest& m) {
             m.assets[1].glow = CatalogAsset::Glow{{0, 0, 1}, {1, 1, 1}, 4.0001f};
         },
         "asset 2: glow power"},
        {"glow colour -0.0",
         [](CatalogManifest& m) {
             // Negative zero compares equal to zero, so it passes a check for values below 0,
             // while -0.001 in the next row does not.
             m.assets[1].glow = CatalogAsset::Glow{{0, 0, 1}, {-0.0f, 1, 1}, 1};
         },
         "ok"},
        {"glow colour -0.001",
         [](CatalogManifest& m) {
             m.assets[1].glow = CatalogAsset::Glow{{0, 0, 1}, {-0.001f, 1, 1}, 1};
         },
         "asset 2: glow color"},
        {"glow colour of two",
         [](CatalogManifest& m) {
             m.assets[1].glow = CatalogAsset::Glow{{0, 0, 1}, {1, 1}, 1};
         },
         "asset 2: glow color"},
        {"ground normal 0.9",
         [](CatalogManifest& m) {
             m.assets[4].groundNormal = std::vector<float>{0, 0.9f, 0};
         },
         "asset 5: ground normal"},
        {"ground normal 0.91",
         [](CatalogManifest& m) {
             // With the row before, this brackets the limit: 0.9 is refused and 0.91 accepted, so
             // a ground normal need not have exactly unit length.
             m.assets[4].groundNormal = std::vector<float>{0, 0.91f, 0};
         },
         "ok"},
        {"zero scale", [](CatalogManifest& m) { m.assets[0].scale = 0; }, "asset 1: scale"},
        {"two-float anchor",
         [](CatalogManifest& m) {
             m.assets[0].anchor = {1, 0};
         },
         "asset 1: anchor"},
        {"third level", [](CatalogManifest& m) { m.assets[9].lods.push_back(m.assets[9].lods[0]); },
         "asset 10: lod count"},
        {"single level", [](CatalogManifest& m) { m.assets[9].lods.pop_back(); }, "asset 10: lod count"},
        {"index count 0", [](CatalogManifest& m) { m.assets[0].lods[1].indexCount = 0; },
         "asset 1: lod range"},
        {"index count 4", [](CatalogManifest& m) { m.assets[0].lods[1].indexCount = 4; },
         "asset 1: lod index count"},
        {"ends at 3T",
         [](CatalogManifest& m) {
             // 9 + 3 = 12 is exactly the end of the index block, which is allowed. The next row
             // moves the offset to 10, so the range ends at 13 and is refused.
             m.assets[0].lods[1].indexOffset = 9;
             m.assets[0].lods[1].indexCount = 3;
         },
         "ok"},
        {"one index past 3T", [](CatalogManifest& m) { m.assets[0].lods[1].indexOffset = 10; },
         "asset 1: lod index range"},
        {"vertices end at V", [](CatalogManifest& m) { m.assets[0].lods[0].vertexOffset = 9; }, "ok"},
        {"vertices past V", [](CatalogManifest& m) { m.assets[0].lods[0].vertexOffset = 10; },
         "asset 1: lod vertex range"},
        {"overflowing index offset",
         [](CatalogManifest& m) {
             // Adding the count of 3 to this offset would overflow a signed 64-bit integer, so the
             // range has to be refused without relying on that sum.
             m.assets[0].lods[0].indexOffset = std::numeric_limits<std::int64_t>::max() - 1;
         },
         "asset 1: lod index range"},
        {"overflowing vertex offset",
         [](CatalogManifest& m) {
             m.assets[0].lods[0].vertexOffset = std::numeric_limits<std::int64_t>::max();
         },
         "asset 1: lod vertex range"},
        {"huge vertex count",
         [](CatalogManifest& m) {
             // Here the offset is 0 and the sum does not overflow; the count alone is far beyond
             // the 12 vertices.
             m.assets[0].lods[0].vertexCount = std::numeric_limits<std::int64_t>::max();
         },
         "asset 1: lod vertex range"},
        {"negative parts", [](CatalogManifest& m) { m.assets[0].lods[0].parts = -7; }, "ok"},
        {"bounds of two floats",
         [](CatalogManifest& m) {
             m.assets[0].lods[1].bounds[1] = {1, 1};
         },
         "asset 1: lod bounds"},
        {"min above max",
         [](CatalogManifest& m) {
             // The corners are checked for their number of floats but not for their order, so
             // swapped ones are accepted.
             m.assets[0].lods[0].bounds = {{1, 1, 1}, {-1, -1, -1}};
         },
         "ok"},
    };
    for (const ManifestRow& row : rows) {
        // Built anew for each row, so that no change carries over into the next.
        CatalogManifest manifest = validCatalogManifest();
        row.change(manifest);
        EXPECT_EQ(outcome(manifest), row.expected) << row.label;
    }
}

TEST(CatalogManifestTest, DecodingFailuresAreRefusals)
{
    // Valid text to edit, so the row made from it differs from an accepted manifest in one key
    // only.
    const std::string valid = validCatalogManifest().encoded();
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"not json", "{"},
        {"missing assets", R"({"version":1,"vertexStride":96,"vertices":3,"triangles":1})"},
        {"float version", R"({"version":1.5,"vertexStride":96,"vertices":3,"triangles":1,"assets":[]})"},
        {"anchor as text",
         [&] {
             std::string text = valid;
             const auto at = text.find("\"anchor\"");
             // Replaces the eight characters of the quoted key, leaving the first asset without an
             // anchor under the expected name.
             text.replace(at, 8, "\"anchorX\"");
             return text;
         }()},
    };
    for (const auto& [label, text] : rows) {
        // The two entry points must agree on each text: one gives an empty result where the other
        // throws.
        EXPECT_FALSE(CatalogManifest::parse(textBytes(text))) << label;
        EXPECT_THROW(CatalogManifest::decode(textBytes(text)), CatalogManifest::Rejection) << label;
    }
}

TEST(CatalogManifestTest, FloatsBeyondTheSinglePrecisionRangeAreNotFinite)
{
    // JSON has no NaN; a number beyond the 32-bit range becomes infinite and fails the finite rule.
    std::string text = validCatalogManifest().encoded();
    // Finds the first asset's heading. The search depends on the encoder's spacing and on its
    // writing zero as 0.0; the assertion stops the test if either changes.
    const auto at = text.find("\"heading\": 0.0");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 14, "\"heading\": 1e300");
    EXPECT_EQ(textOutcome(text), "asset 1: heading");
}

TEST(CatalogAssetTest, CenterAndRadiusComeFromTheFirstLevel)
{
    CatalogAsset asset = validCatalogManifest().assets[0];
    asset.scale = 0.5f;
    // Different bounds on the second level, which would alter both results if that level were
    // used.
    asset.lods[1].bounds = {{5, 5, 5}, {9, 9, 9}};
    // Half the diagonal of the box from -1 to 1 is sqrt(3), and the scale of 0.5 halves it to
    // about 0.866.
    EXPECT_FLOAT_EQ(asset.radius(), std::sqrt(3.0f) / 2);
    EXPECT_EQ(asset.center(), (kit::Float3{0, 0, 0}));
    asset.lods[0].bounds = {{0, 2, 4}, {2, 4, 8}};
    // The midpoint on each axis: (0 + 2) / 2, (2 + 4) / 2 and (4 + 8) / 2. The scale of 0.5 does
    // not enter into it.
    EXPECT_EQ(asset.center(), (kit::Float3{1, 3, 6}));
}

TEST(CatalogManifestTest, LoadsThroughTheAssetSearchOrIsAbsent)
{
    testing_support::TemporaryFolder folder;
    DazirAssetSearch search;
    // The temporary folder is the only bundle root set, and the manifest is looked for in its
    // Dazir subfolder.
    search.bundleRoots = {folder.path()};
    const DazirAssetLoader loader(search);
    EXPECT_FALSE(CatalogManifest::load(loader)); // missing
    std::filesystem::create_directories(folder.path() / "Dazir");
    {
        // The inner block ends the stream's life, so the text is flushed and the file closed
        // before it is loaded.
        std::ofstream out(folder.path() / "Dazir" / "world-catalog.json");
        out << validCatalogManifest().encoded();
    }
    ASSERT_TRUE(CatalogManifest::load(loader));
    EXPECT_EQ(*CatalogManifest::load(loader), validCatalogManifest());
    {
        // Opening the file again empties it, leaving JSON that parses but lacks the other fields.
        std::ofstream out(folder.path() / "Dazir" / "world-catalog.json");
        out << "{\"version\": 1}";
    }
    // The loader is the one that succeeded above, so the file must be read again and the earlier
    // manifest not returned.
    EXPECT_FALSE(CatalogManifest::load(loader));
}

} // namespace
