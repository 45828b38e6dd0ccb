/*
 * Tests how catalogue assets move and shine: the water surface, an asset's pose at a given time,
 * the drifting copies made from the asset list, and the light records. assetAt builds an asset
 * from the manifest fixture, CatalogMotion::pose turns it into a matrix, and column reads that
 * matrix back as vectors to compare lengths and directions. The light test sends one settings
 * object and one record vector through successive calls, so its steps depend on their order.
 */
#include "CatalogFixtures.hpp"

#include "velmora/world/catalog/CatalogDrift.hpp"
#include "velmora/world/catalog/CatalogMotion.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using namespace velmora;
using kit::Float3;

// Drops the fourth component. Columns 0 to 2 are the scaled axes and column 3 is the position.
Float3 column(const CatalogPose& pose, int c)
{
    return {pose.model.columns[c][0], pose.model.columns[c][1], pose.model.columns[c][2]};
}

CatalogAsset assetAt(std::int64_t number, const char* zone, Float3 anchor)
{
    // Fields not set below keep the fixture's values.
    CatalogAsset asset = testing_support::validCatalogManifest().assets[0];
    asset.number = number;
    asset.zone = zone;
    asset.anchor = {anchor.x, anchor.y, anchor.z};
    asset.scale = 0.02f;
    return asset;
}

TEST(CatalogMotionTest, WaterGradientIsTangent)
{
    for (int i = 0; i < 50; ++i) {
        const Float3 p = kit::normalize({std::sin(i * 1.3f), std::cos(i * 0.7f), std::sin(i * 0.31f + 1)});
        const auto water = CatalogMotion::water(p, i * 0.37f);
        // p has unit length, so this product is the gradient's radial part; near zero means it
        // lies in the tangent plane.
        EXPECT_NEAR(kit::dot(water.gradient, p), 0, 1e-7);
        EXPECT_LT(std::fabs(water.height), 0.004f);
    }
}

TEST(CatalogMotionTest, PosesPerZoneKeepAnOrthogonalFrameOfTheAssetsScale)
{
    const Float3 anchor = kit::normalize({0.3f, 0.2f, 0.9f});
    for (const char* zone : {"surface", "underwater", "sky", "space", "land", "reef"}) {
        for (const std::int64_t number : {10, 14, 17, 41, 46}) {
            const CatalogPose pose = CatalogMotion::pose(assetAt(number, zone, anchor), 12.5f, 3, 0.7f);
            for (int c = 0; c < 3; ++c) {
                EXPECT_NEAR(kit::length(column(pose, c)), 0.02f, 1e-5) << zone << number;
            }
            // The axes are 0.02 long, so 1e-8 allows a cosine of about 1e-8 ÷ 0.0004 = 0.000025
            // between them.
            EXPECT_NEAR(kit::dot(column(pose, 0), column(pose, 1)), 0, 1e-8) << zone << number;
            EXPECT_NEAR(kit::dot(column(pose, 1), column(pose, 2)), 0, 1e-8) << zone << number;
            EXPECT_EQ(pose.model.columns[3][3], 1);
        }
    }
}

TEST(CatalogMotionTest, ZoneMotions)
{
    const Float3 anchor = kit::normalize({0.3f, 0.2f, 0.9f});
    // Land stands at its anchor.
    const CatalogPose land = CatalogMotion::pose(assetAt(30, "land", anchor), 50, 3, 1);
    EXPECT_NEAR(kit::length(column(land, 3) - anchor), 0, 1e-6);
    // A sky asset at T = 0 lies in its anchor's direction; a full circle later it is back.
    const CatalogAsset sky = assetAt(42, "sky", anchor * 1.09f);
    // One turn at 0.035 radians per unit of T takes 2π ÷ 0.035, about 179.5.
    const float circle = 2 * std::numbers::pi_v<float> / 0.035f;
    EXPECT_GT(kit::dot(kit::normalize(column(CatalogMotion::pose(sky, 0, 0, 1), 3)), anchor), 0.9999f);
    EXPECT_GT(kit::dot(kit::normalize(column(CatalogMotion::pose(sky, circle, 0, 1), 3)), anchor), 0.999f);
    // The leaper: mid-leap it is 0.068 higher; out of the leap it stays at the anchor's distance.
    const CatalogAsset dolphin = assetAt(14, "underwater", anchor * 0.99f);
    const float phi = 14 * 2.399f;
    // The leap repeats every 13, shifted by phi = 14 × 2.399 = 33.586, whose remainder is 7.586.
    // Mid is 130 + 1.3 − 7.586 = 123.714, so mid + phi lies 1.3 into a cycle, and the ten whole
    // cycles keep the time positive. Five later the phase is 6.3, out of the leap.
    const float mid = 13 * 10 + 1.3f - std::fmod(phi, 13.0f);
    EXPECT_NEAR(kit::length(column(CatalogMotion::pose(dolphin, mid, 0, 1), 3)), 0.99f + 0.068f, 1e-3);
    EXPECT_NEAR(kit::length(column(CatalogMotion::pose(dolphin, mid + 5, 0, 1), 3)), 0.99f, 1e-5);
    // A surface asset rides the waves at 8% of their height when zoomed out.
    const CatalogAsset floating = assetAt(1, "surface", anchor);
    const float far = kit::length(column(CatalogMotion::pose(floating, 0, 7, 0), 3)) - 1;
    const float near = kit::length(column(CatalogMotion::pose(floating, 0, 7, 1), 3)) - 1;
    EXPECT_NEAR(far, near * 0.08f, 2e-6);
}

TEST(CatalogDriftTest, InstancesKeepTheirRowIndices)
{
    auto assets = testing_support::validCatalogManifest().assets;
    EXPECT_EQ(CatalogDrift::instances(assets).size(), 18u);
    std::erase_if(assets, [](const CatalogAsset& a) { return a.number == 12; });
    const auto copies = CatalogDrift::instances(assets);
    ASSERT_EQ(copies.size(), 15u);
    EXPECT_EQ(copies[2].id, "asset_2-drift-3");
    EXPECT_FLOAT_EQ(copies[2].scale, 0.03f);
    EXPECT_FALSE(copies[2].groundNormal);
    EXPECT_NEAR(kit::length(Float3{copies[0].anchor[0], copies[0].anchor[1], copies[0].anchor[2]}), 1.0004f,
                1e-6);
}

TEST(CatalogDriftTest, LightsStopAtTwentyFourAndFollowTheSettings)
{
    std::vector<CatalogAsset> assets;
    for (int i = 0; i < 30; ++i) {
        CatalogAsset asset = assetAt(2, "surface", kit::normalize({0.1f * i, 0.3f, 1}));
        // Replaces assetAt's 0.02 so that the size factor is 1; at 0.02 it would be about 0.44.
        asset.scale = 0.03f;
        asset.glow = CatalogAsset::Glow{{0, 0, 1}, {1, 0.5f, 0.2f}, 2};
        assets.push_back(asset);
    }
    WorldCatalogSettings settings;
    settings.enabled = true;
    std::vector<kit::Float4> records;
    CatalogDrift::lightSamples(assets, settings, 0, 0, 1, records);
    // One head record, then two per light: 1 + 2 × 24 = 49. The head's x holds the count.
    EXPECT_EQ(records.size(), 49u);
    EXPECT_EQ(records[0].x, 24);
    EXPECT_FLOAT_EQ(records[2].w, 2); // power × (S ÷ 0.03)² × strength 1
    EXPECT_FLOAT_EQ(records[1].w, 0.1f);
    settings.glowStrength = 5;
    CatalogDrift::lightSamples(assets, settings, 0, 0, 1, records);
    // Strength 5 gives 4 = 2 × 2 and not 10, so the setting is capped at 2. Below, −1 counts as 0.
    EXPECT_FLOAT_EQ(records[2].w, 4);
    settings.glowStrength = -1;
    CatalogDrift::lightSamples(assets, settings, 0, 0, 1, records);
    EXPECT_FLOAT_EQ(records[2].w, 0);
    settings.luminousDrift = false;
    CatalogDrift::lightSamples(assets, settings, 0, 0, 1, records);
    // The vector shrinks from 49 records to 1, so a call replaces what an earlier one left.
    EXPECT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0], (kit::Float4{0, 0, 0, 0}));
}

} // namespace
