/*
 * Holds the shipped keepsake layout against the tool that generates it and against the world it is
 * placed in. The files are read and decoded once, on first use, and the tests share that result.
 * One test compares the file byte for byte with fresh tool output; the others measure the decoded
 * arrival curve and slots against ground height, islands, floats, sea stacks, props and landmarks.
 * A change to the generator or to its inputs therefore calls for a newly written file.
 */
#include "dazir_content/KeepsakeLayoutContent.hpp"
#include "dazir_content/WorldMeshContent.hpp"

#include "velmora/world/catalog/CatalogManifest.hpp"
#include "velmora/world/core/DazirFileBytes.hpp"
#include "velmora/world/planet/DazirGeometry.hpp"
#include "velmora/world/catalog/DazirLandmarkPlacement.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include "TestPaths.hpp"

namespace {

using namespace velmora;
using kit::Float3;

const std::filesystem::path contentFolder = SORELLE_DAZIR_CONTENT;

// The island whose centre lies nearest the direction.
std::size_t nearestIsland(Float3 d)
{
    const auto& islands = DazirGeometry::islands();
    std::size_t nearest = 0;
    for (std::size_t i = 1; i < islands.size(); ++i) {
        // The strict comparison keeps the lower index on a tie. Index 0 is the home island that
        // the tests ask for.
        if (kit::length(islands[i].center - d) < kit::length(islands[nearest].center - d)) {
            nearest = i;
        }
    }
    return nearest;
}

std::vector<std::uint8_t> fileBytes(const char* name)
{
    return DazirFileBytes(contentFolder / name).readAll();
}

struct Shipped {
    DazirEchoLayout echo;
    CatalogManifest catalog;
    // The file's raw text is kept beside the decoded layout, because decoding would lose the
    // spacing and number formatting that the byte comparison is about.
    std::string coveText;
    DazirKeepsakeLayout cove;
};

const Shipped& shipped()
{
    // A throw in here leaves the static unset, so the next test to ask tries again and fails with
    // the same message instead of using a half-made value.
    static const Shipped made = [] {
        const auto echo =
            DazirEchoLayout::make(DazirEchoLayout::Table::decode(fileBytes("echo-layout-v1.json")));
        const auto catalog = CatalogManifest::decode(fileBytes("world-catalog.json"));
        const auto bytes = fileBytes("keepsake-layout-v1.json");
        const std::string text(bytes.begin(), bytes.end());
        const auto cove = DazirKeepsakeLayout::make(DazirKeepsakeLayout::Table::decode(bytes));
        if (!echo || !cove) {
            throw std::runtime_error("a shipped layout is refused");
        }
        return Shipped{*echo, catalog, text, *cove};
    }();
    return made;
}

TEST(DazirKeepsakeCoveContentTest, TheShippedFileIsTheToolsBytes)
{
    const auto& s = shipped();
    const auto anchors = dazir_content::landAnchors(s.catalog);
    // The encoder's text carries no final line break of its own; the file has one more newline at
    // its end.
    EXPECT_EQ(s.coveText, dazir_content::makeKeepsakeLayout(s.echo, anchors).encoded() + "\n");
    const auto credits = fileBytes("CREDITS.txt");
    EXPECT_NE(std::string(credits.begin(), credits.end()).find("keepsake-layout-v1.json"), std::string::npos);
}

// The bottle comes in over water the whole way, clear of the echo bay's floats and the sea stacks, to a
// landing at the home island's shore.
TEST(DazirKeepsakeCoveContentTest, TheArrivalCurveRunsOverOpenWaterClearOfFloatsAndStacks)
{
    const auto& cove = shipped().cove;
    const Float3 home = DazirGeometry::islands()[0].center;
    // Ground height is measured from the unit sphere, so a negative value lies below it; the
    // landing must be more than 0.004 under, as must the whole curve below.
    EXPECT_LT(dazir_content::groundWithContinents(cove.landing()), -0.004f);
    EXPECT_EQ(nearestIsland(cove.landing()), 0u) << "at the home island's shore";
    EXPECT_GT(kit::length(cove.offshore() - home), kit::length(cove.landing() - home)) << "out at sea";
    namespace placement = DazirLandmarkPlacement;
    const auto stacks = placement::obstacles(placement::instances(placement::sites()), 0);
    const auto places = dazir_content::echoPlaces(shipped().echo);
    ASSERT_FALSE(places.empty());
    // 129 samples make 128 equal steps, so k = 0 and k = 128 test both ends of the curve exactly.
    for (int k = 0; k < 129; ++k) {
        const Float3 p = cove.path(static_cast<float>(k) / 128);
        ASSERT_LT(dazir_content::groundWithContinents(p), -0.004f) << k;
        for (const Float3& place : places) {
            ASSERT_GE(kit::length(place - p), 0.02f) << k;
        }
        for (const auto& box : stacks) {
            ASSERT_GE(dazir_content::distanceToBox(p, box.lower, box.upper), 0.02f) << k;
        }
    }
}

TEST(DazirKeepsakeCoveContentTest, SlotsStandOnTheHomeIslandApartFromEachOtherAndFromEverythingElse)
{
    const auto& cove = shipped().cove;
    const auto& slots = cove.slots();
    ASSERT_GE(slots.size(), 100u);
    const auto props = dazir_content::planWorldProps();
    const auto anchors = dazir_content::landAnchors(shipped().catalog);
    // Without this an empty list would let the anchor loop below pass without checking anything.
    ASSERT_FALSE(anchors.empty());
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const auto& slot = slots[i];
        const float ground = dazir_content::groundWithContinents(slot.normal);
        EXPECT_GT(ground, 0) << i;
        // The slot's base is a distance from the planet's centre: ground 0.01 above the sphere
        // means a base of 1.01.
        EXPECT_NEAR(slot.base, 1 + ground, 1e-5) << i;
        EXPECT_EQ(nearestIsland(slot.normal), 0u) << i;
        // Slot 0 has to be the one nearest the landing; the order of the slots after it is not
        // checked.
        EXPECT_GE(kit::length(slot.normal - cove.landing()), kit::length(slots[0].normal - cove.landing()))
            << i;
        const Float3 foot = slot.normal * slot.base;
        // Starting at i + 1 takes a pair once. Two slots may touch but not overlap: reaches of
        // 0.02 and 0.01 need feet at least 0.03 apart.
        for (std::size_t j = i + 1; j < slots.size(); ++j) {
            ASSERT_GE(kit::length(slots[j].normal * slots[j].base - foot), slot.reach + slots[j].reach)
                << i << " " << j;
        }
        for (const auto& prop : props) {
            ASSERT_GE(kit::length(prop.foot - foot), slot.reach) << i;
        }
        for (const Float3& anchor : anchors) {
            ASSERT_GE(kit::length(anchor - foot), slot.reach) << i;
        }
    }
}

} // namespace
