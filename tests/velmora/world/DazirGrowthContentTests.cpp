// The generator's growth flora as the program reads it: the files are the generator's bytes, load whole,
// and keep the content's own rules (species and their motion, levels, plants on land clear of props).
#include "dazir_content/GrowthFloraContent.hpp"
#include "dazir_content/WorldProp.hpp"
#include "velmora/world/core/DazirFileBytes.hpp"
#include "velmora/world/growth/DazirGrowthGPU.hpp"
#include "velmora/world/frame/DazirSharedResources.hpp"

#include "FrameRig.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include "TestPaths.hpp"

namespace {

using namespace velmora;
using kit::Float3;

// Runs the generator again in memory and compares its output byte for byte with the stored files,
// so a change to the generator fails here until the files are written anew. Because the first half
// proves the bytes and the second loads the shared set, the manifest that set holds must equal the
// freshly generated one.
TEST(DazirGrowthContentTest, TheFilesAreTheGeneratorsAndTheSharedSetLoadsThem)
{
    const std::filesystem::path folder = SORELLE_DAZIR_CONTENT;
    const auto flora = dazir_content::makeGrowthFlora();
    const auto read = [&](const char* name) { return DazirFileBytes(folder / name).readAll(); };
    // Turns a string into the byte vector that the file reads are compared with.
    const auto text = [](const std::string& s) { return std::vector<std::uint8_t>(s.begin(), s.end()); };
    EXPECT_EQ(read("growth-flora.oceanassets"), flora.pack.encoded());
    // The stored JSON ends with a line break that encoded() does not add, so the expected text
    // appends it.
    EXPECT_EQ(read("growth-flora.json"), text(flora.manifest.encoded() + "\n"));
    EXPECT_EQ(read("growth-slots-v1.json"), text(dazir_content::makeGrowthSlots().encoded() + "\n"));
    const auto set = testing_support::worldSet(4, true);
    ASSERT_TRUE(set->growth);
    EXPECT_EQ(set->growth->manifest, flora.manifest);
    EXPECT_FALSE(testing_support::worldSet(4, false)->growth) << "no catalog, no flora";
}

// Walks each species' finest level vertex by vertex and gathers which motion codes occur. The
// coarse level must keep more than 0.2 and less than 0.35 of the fine level's indices: 3,000 fine
// indices allow between 600 and 1,050 coarse ones, both ends excluded.
TEST(DazirGrowthContentTest, SpeciesSwayOrBeatTheirWingsAndHaveAQuarterCoarseLevel)
{
    const auto flora = dazir_content::makeGrowthFlora();
    int trees = 0, flowers = 0, butterflies = 0;
    for (const auto& species : flora.manifest.species) {
        SCOPED_TRACE(species.id);
        ASSERT_EQ(species.lods.size(), 2u);
        // Both counts are cast first, since an integer division would give 0 for any coarse level
        // smaller than the fine one.
        const double ratio =
            static_cast<double>(species.lods[1].indexCount) / static_cast<double>(species.lods[0].indexCount);
        EXPECT_GT(ratio, 0.2);
        EXPECT_LT(ratio, 0.35);
        const auto& lod = species.lods[0];
        bool leftWing = false, rightWing = false, sways = false;
        // The species share one vertex array, so a level's vertices are the range from
        // vertexOffset, not the array's start.
        for (std::int64_t v = lod.vertexOffset; v < lod.vertexOffset + lod.vertexCount; ++v) {
            const auto& vertex = flora.pack.vertices[static_cast<std::size_t>(v)];
            // The code is stored as a float; adding a half before truncating rounds it, so 4.9999
            // still reads as 5.
            const int code = static_cast<int>(vertex.articulation.w + 0.5f);
            sways |= code == 1;
            // The sign of x tells the pivot's side. A pivot at exactly x = 0 counts for neither
            // wing.
            leftWing |= code == 5 && vertex.articulation.x < 0;
            rightWing |= code == 5 && vertex.articulation.x > 0;
        }
        if (species.kind == "butterfly") {
            ++butterflies;
            EXPECT_TRUE(leftWing && rightWing) << "a wing pivot either side of the body";
        } else {
            (species.kind == "tree" ? trees : flowers) += 1;
            EXPECT_TRUE(sways);
            // Placement puts the model's origin at the item's base and scales it by the item's
            // height, so a foot off zero would float or sink and a top off one would give the
            // wrong height.
            EXPECT_NEAR(lod.bounds[0][2], 0.0, 0.01) << "foot at the origin";
            EXPECT_NEAR(lod.bounds[1][2], 1.0, 0.05) << "one unit tall";
        }
    }
    EXPECT_GE(trees, 1);
    EXPECT_GE(flowers, 1);
    EXPECT_EQ(butterflies, 2);
}

// Builds the layout from the generated table and checks each item against the same ground function
// and prop plan that the content uses, then the order of the slots. Finished patches fill slots
// from the first one on, so that order is the order in which the flora spreads.
TEST(DazirGrowthContentTest, SlotsGrowOutwardOnLandClearOfProps)
{
    const auto table = dazir_content::makeGrowthSlots();
    const auto layout = DazirGrowthLayout::make(table);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->slots.size(), 400u);
    std::vector<Float3> feet;
    for (const auto& prop : dazir_content::planWorldProps()) {
        // Prop feet and item bases are both normalised, so the clearance is a chord on the unit
        // sphere and does not depend on the height of the ground.
        feet.push_back(kit::normalize(prop.foot));
    }
    const Float3 home = DazirGeometry::islands()[0].center;
    // The sum is not divided by the number of items, since normalising removes the scale anyway.
    const auto centre = [](const DazirGrowthLayout::Slot& slot) {
        Float3 sum{};
        for (const auto& item : slot.items) {
            sum = sum + item.base;
        }
        return kit::normalize(sum);
    };
    float lastDistance = 0;
    for (std::size_t s = 0; s < layout->slots.size(); ++s) {
        const auto& slot = layout->slots[s];
        SCOPED_TRACE(s);
        EXPECT_GE(slot.items.size(), 3u);
        EXPECT_LE(slot.items.size(), 6u);
        for (const auto& item : slot.items) {
            const Float3 d = kit::normalize(item.base);
            ASSERT_GE(dazir_content::worldGroundHeight(d), 0.004f) << "on land";
            // The planet has radius 1, so ground of height 0.01 puts the base at length 1.01.
            EXPECT_NEAR(kit::length(item.base), 1 + dazir_content::worldGroundHeight(d), 1e-5f);
            // For unit vectors a dot product of 0.8 is a slope of about 37 degrees.
            EXPECT_GE(kit::dot(item.up, d), 0.8f) << "up is the normal of gentle ground";
            for (const Float3 foot : feet) {
                ASSERT_GE(kit::length(foot - d), dazir_content::growthPropClearance) << "clear of the props";
            }
        }
        const float distance = kit::length(centre(slot) - home);
        // A slot may lie up to 0.01 nearer than the farthest one before it. As the farthest
        // distance is kept, and not the previous one, these small steps back cannot add up: after
        // 0.505 and 0.500 the next slot is still measured against 0.505.
        EXPECT_GE(distance, lastDistance - 0.01f) << "outward from the home island";
        lastDistance = std::max(lastDistance, distance);
    }
}

} // namespace
