/*
 * Checks the shipped content files against the code that generates them, and the generated world
 * against the rules its readers and the scene rely on. The files are compared byte for byte with
 * fresh output and then passed through the runtime parsers. The other tests walk the catalog, the
 * echo layout, the world mesh and the single props, measuring heights as distance from the
 * planet's centre minus 1. The catalog and the parsed world file are each made once, on first use,
 * and shared by the tests as constants.
 */
#include "dazir_content/CatalogContent.hpp"
#include "dazir_content/EchoLayoutContent.hpp"
#include "dazir_content/WorldMeshContent.hpp"

#include "velmora/world/core/DazirAssetLoader.hpp"
#include "velmora/world/catalog/DazirEcosystemMotion.hpp"
#include "velmora/world/core/DazirFileBytes.hpp"
#include "velmora/world/planet/DazirGeometry.hpp"
#include "velmora/world/planet/IslandVolcanoGeometry.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include "TestPaths.hpp"

namespace {

using namespace velmora;
using kit::Float3;

const std::filesystem::path contentFolder = SORELLE_DAZIR_CONTENT;

std::vector<std::uint8_t> fileBytes(const char* name)
{
    return DazirFileBytes(contentFolder / name).readAll();
}

// Built on first call and kept, since several tests read it. A check that generation repeats
// itself must call makeCatalog again instead of using this copy.
const dazir_content::Catalog& catalog()
{
    static const dazir_content::Catalog made = dazir_content::makeCatalog();
    return made;
}

// Parsed from the shipped file, not from makeWorldMesh, so tests that use it judge what is
// actually delivered.
const DazirMesh& worldFile()
{
    static const DazirMesh read = DazirAssetLoader::parseWorld(fileBytes("dazir-world.oceanmesh"));
    return read;
}

Float3 anchorOf(const CatalogAsset& asset)
{
    return {asset.anchor[0], asset.anchor[1], asset.anchor[2]};
}

TEST(DazirContentTest, TheBuiltFilesAreTheToolsBytesAndPassTheReaders)
{
    // The file ends with a newline that encoded() does not supply; without adding it here the
    // comparison would fail on the last byte.
    const std::string manifestText = catalog().manifest.encoded() + "\n";
    const auto manifestFile = fileBytes("world-catalog.json");
    EXPECT_EQ(std::string(manifestFile.begin(), manifestFile.end()), manifestText);
    EXPECT_EQ(fileBytes("world-catalog.oceanassets"), catalog().pack.encoded());
    EXPECT_EQ(dazir_content::makeCatalog().pack.encoded(), catalog().pack.encoded()); // a second run
    const std::string echo = dazir_content::makeEchoLayout().encoded() + "\n";
    const auto echoFile = fileBytes("echo-layout-v1.json");
    EXPECT_EQ(std::string(echoFile.begin(), echoFile.end()), echo);
    EXPECT_FALSE(fileBytes("CREDITS.txt").empty());

    const CatalogManifest manifest = CatalogManifest::decode(manifestFile);
    // The pack is parsed with the manifest that was just decoded from disk, so this also shows
    // that the two shipped files fit each other.
    const CatalogPack pack = CatalogPack::parse(manifest, fileBytes("world-catalog.oceanassets"));
    EXPECT_EQ(pack.vertices.size(), static_cast<std::size_t>(manifest.vertices));
}

TEST(DazirContentTest, LevelsBoundsAndRoles)
{
    const auto& manifest = catalog().manifest;
    const auto& pack = catalog().pack;
    for (const CatalogAsset& asset : manifest.assets) {
        ASSERT_EQ(asset.lods.size(), 2u);
        // The coarse level has exactly a quarter of the indices, for example 1200 for 4800.
        // Multiplying the small side avoids a division that would hide a remainder.
        EXPECT_EQ(asset.lods[1].indexCount * 4, asset.lods[0].indexCount) << asset.id;
        for (const CatalogAsset::LOD& lod : asset.lods) {
            const auto& low = lod.bounds[0];
            const auto& high = lod.bounds[1];
            // All levels share one vertex array, so a level is the range from vertexOffset for
            // vertexCount entries.
            for (std::int64_t i = lod.vertexOffset; i < lod.vertexOffset + lod.vertexCount; ++i) {
                const auto& p = pack.vertices[static_cast<std::size_t>(i)].position;
                ASSERT_TRUE(p.x >= low[0] && p.x <= high[0] && p.y >= low[1] && p.y <= high[1] &&
                            p.z >= low[2] && p.z <= high[2])
                    << asset.id;
            }
            for (std::int64_t i = lod.indexOffset; i < lod.indexOffset + lod.indexCount; ++i) {
                const std::uint32_t index = pack.indices[static_cast<std::size_t>(i)];
                // Indices count from the start of the whole pack, not from the level. With offset
                // 100 and 50 vertices, 100 to 149 are allowed; a level-relative 0 would fail.
                ASSERT_GE(index, lod.vertexOffset);
                ASSERT_LT(index, lod.vertexOffset + lod.vertexCount);
            }
        }
    }
    for (const int lampNumber : {2, 4, 12, 17}) {
        EXPECT_TRUE(manifest.asset(lampNumber)->glow) << lampNumber;
    }
    EXPECT_EQ(manifest.asset(41)->id, "gliding_seabird");
    // Searches the finest level for one vertex with the given code. The code is stored as a float,
    // and comparing with == works because small whole numbers are exact in a float.
    auto hasCode = [&](int number, int code) {
        const auto& lod = manifest.asset(number)->lods[0];
        for (std::int64_t i = lod.vertexOffset; i < lod.vertexOffset + lod.vertexCount; ++i) {
            if (pack.vertices[static_cast<std::size_t>(i)].articulation.w == static_cast<float>(code)) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(hasCode(32, 13));
    EXPECT_TRUE(hasCode(33, 7));
    EXPECT_TRUE(hasCode(36, 17));
    EXPECT_TRUE(hasCode(41, 5));
    EXPECT_TRUE(hasCode(46, 11));
    for (const int visitor : {2, 4}) {
        EXPECT_EQ(manifest.asset(visitor)->zone, "surface");
    }
    for (const int visitor : {45, 46, 48}) {
        EXPECT_EQ(manifest.asset(visitor)->zone, "space");
    }
}

// The catalog stands on the ground with its continents whatever the setting where it was made.
TEST(DazirContentTest, AssetsStandOnTheGroundAndFloatOverDeepWater)
{
    for (const CatalogAsset& asset : catalog().manifest.assets) {
        const Float3 anchor = anchorOf(asset);
        const Float3 d = kit::normalize(anchor);
        if (asset.zone == "land") {
            // The anchor's length is its distance from the planet's centre, so on land it must
            // equal 1 plus the ground height in that direction.
            EXPECT_NEAR(kit::length(anchor), 1 + dazir_content::groundWithContinents(d), 0.002) << asset.id;
            // The mesh's foot is at the anchor.
            EXPECT_NEAR(asset.lods[0].bounds[0][2], 0, 1e-4) << asset.id;
        }
        if (asset.zone == "surface") {
            const auto frame = DazirGeometry::SurfaceFrame::at(d);
            // Radius of the ring tested around the anchor; assets 10 and 11 get a wider one than
            // the others.
            const float path = (asset.number == 10 || asset.number == 11) ? 0.035f : 0.009f;
            // Samples the ring every 15 degrees. It is an ellipse, narrower along the bitangent:
            // for 0.035 the half-widths are 0.035 and about 0.023. Each point must have ground
            // more than 0.012 below the water level at radius 1.
            for (int k = 0; k < 24; ++k) {
                const float a = 6.2831853f * static_cast<float>(k) / 24;
                const Float3 p = kit::normalize(
                    d + (frame.tangent * std::cos(a) + frame.bitangent * 0.66f * std::sin(a)) * path);
                ASSERT_LT(dazir_content::groundWithContinents(p), -0.012f) << asset.id;
            }
        }
    }
}

// Every place of the bay, at every jitter, hangs its float over open water outside the coastal boxes of the
// world mesh as shipped; no two floats come within 0.009.
TEST(DazirContentTest, EchoFloatsHangOverWaterOutsideTheCoastsApartFromOneAnother)
{
    const auto layout = DazirEchoLayout::make(dazir_content::makeEchoLayout());
    ASSERT_TRUE(layout);
    EXPECT_GE(layout->days().size(), 3u * 365);
    const auto coasts = DazirEcosystemMotion::makeCoastalBounds(worldFile().vertices, worldFile().indices);
    // With no coastal boxes the open-water check below would have no coast to test against.
    ASSERT_FALSE(coasts.empty());
    std::vector<Float3> anchors;
    for (std::size_t day = 0; day < layout->days().size(); ++day) {
        for (int ordinal = 0; ordinal < 6; ++ordinal) {
            // Both ends of the jitter range and its middle.
            for (const double jitter : {0.0, 0.5, 1.0}) {
                const auto placement = layout->placement({static_cast<std::int64_t>(day), ordinal, jitter});
                ASSERT_TRUE(placement);
                ASSERT_LT(DazirGeometry::terrainHeight(placement->anchor), -0.012f);
                ASSERT_TRUE(dazir_content::hangsOverOpenWater(placement->anchor, coasts))
                    << day << " " << ordinal;
                // One anchor per place goes into the spacing check, so two jitters of the same
                // place are not compared with each other.
                if (jitter == 0.5) {
                    anchors.push_back(placement->anchor);
                }
            }
        }
    }
    // Sorted by one coordinate, only neighbours within 0.009 along it need the full distance.
    std::sort(anchors.begin(), anchors.end(), [](Float3 a, Float3 b) { return a.x < b.x; });
    for (std::size_t i = 0; i < anchors.size(); ++i) {
        for (std::size_t j = i + 1; j < anchors.size() && anchors[j].x - anchors[i].x < 0.009f; ++j) {
            ASSERT_GE(kit::length(anchors[j] - anchors[i]), 0.009f) << i << " " << j;
        }
    }
}

TEST(DazirContentTest, TheWorldMeshIsTheSameEachRunPassesItsReaderAndHoldsTheVentAndLanes)
{
    const auto bytes = fileBytes("dazir-world.oceanmesh");
    // The mesh is generated anew on each of these two lines, so output that varies between runs,
    // or a shipped file left behind by a generator change, fails here.
    EXPECT_EQ(bytes, dazir_content::encodeWorldMesh(dazir_content::makeWorldMesh()));
    EXPECT_EQ(bytes, dazir_content::encodeWorldMesh(dazir_content::makeWorldMesh())); // a second run
    const DazirMesh& read = worldFile();
    for (const DazirVertex& v : read.vertices) {
        // Sea floor to the lighthouse roof: the range the planet card's object list accepts.
        ASSERT_GT(kit::length(v.position.xyz()), 0.95f);
        ASSERT_LT(kit::length(v.position.xyz()), 1.4f);
    }

    // The volcano is derived from the world mesh itself, so a change to the mesh can leave it
    // without a vent to build from.
    const auto volcano = IslandVolcanoGeometry::make(read.vertices, read.indices);
    ASSERT_TRUE(volcano);
    EXPECT_FALSE(volcano->lavaMesh.indices.empty());
    EXPECT_GE(volcano->fragments.size(), 12u);

    const auto bounds = DazirEcosystemMotion::makeCoastalBounds(read.vertices, read.indices);
    EXPECT_FALSE(bounds.empty());
    // Lanes are worked out from the coastal boxes, so boxes that grow too far could leave no lane
    // at all.
    EXPECT_FALSE(DazirEcosystemMotion::makeSafeLanes(bounds).empty());
}

using dazir_content::WorldProp;

// Each prop built alone: one anchor at its foot on every vertex, its motion kind, its materials, and no
// vertex far from the foot or sunk below it.
TEST(DazirContentTest, EveryPropStandsOnItsFootWithOneAnchor)
{
    const auto props = dazir_content::planWorldProps();
    std::map<WorldProp::Kind, int> counts;
    std::set<int> boatKinds;
    for (const WorldProp& prop : props) {
        ++counts[prop.kind];
        // A fresh builder for each prop keeps the vertices of other props out of the checks below.
        DazirGeometry::Builder builder;
        dazir_content::addWorldProp(builder, prop);
        ASSERT_FALSE(builder.vertices.empty());
        const Float3 up = kit::normalize(prop.foot);
        const bool floating = prop.kind == WorldProp::Kind::boat || prop.kind == WorldProp::Kind::fish;
        if (floating) {
            // Boats and fish have their foot at the water level, radius 1, with ground more than
            // 0.012 below it.
            EXPECT_NEAR(kit::length(prop.foot), 1, 0.0003);
            EXPECT_LT(dazir_content::worldGroundHeight(up), -0.012f);
            // Only fish are held to kind 5 here. For a boat the value is compared with itself, and
            // its kind is collected for the check after the loop.
            EXPECT_EQ(prop.motionKind, prop.kind == WorldProp::Kind::fish ? 5 : prop.motionKind);
            if (prop.kind == WorldProp::Kind::boat) {
                boatKinds.insert(prop.motionKind);
            }
        } else {
            EXPECT_EQ(prop.motionKind, 0);
            EXPECT_NEAR(kit::length(prop.foot), 1 + dazir_content::worldGroundHeight(up), 1e-5);
            // A smaller dot product means a wider angle, so props on the ground keep more than 0.1
            // radians away from the vent.
            EXPECT_LT(kit::dot(up, IslandVolcanoGeometry::ventDirection()), std::cos(0.1f));
        }
        for (const DazirVertex& v : builder.vertices) {
            // Compared exactly: the foot must be copied to each vertex unchanged, since a rounded
            // copy would no longer be one shared anchor.
            ASSERT_EQ(v.anchor.xyz(), prop.foot);
            ASSERT_EQ(v.properties.z, static_cast<float>(prop.motionKind));
            ASSERT_GE(v.properties.x, 2);
            ASSERT_LE(v.properties.x, 8);
            const Float3 p = v.position.xyz();
            ASSERT_LT(kit::length(p - prop.foot), 0.25f);
            if (!floating) {
                // Height is measured along the foot's own up direction. A base may reach up to
                // 0.008 below the foot; floating props are exempt from this limit.
                ASSERT_GT(kit::dot(p - prop.foot, up), -0.008f)
                    << static_cast<int>(prop.kind) << " " << prop.size;
            }
            if (prop.kind == WorldProp::Kind::plant) {
                // Plants grow in with richness about their foot.
                ASSERT_EQ(v.properties.x, 3);
                ASSERT_EQ(v.properties.y, prop.growth);
                ASSERT_GT(prop.growth, 0);
                ASSERT_LT(prop.growth, 1);
            }
        }
    }
    EXPECT_EQ(counts[WorldProp::Kind::lighthouse], 1);
    EXPECT_EQ(counts[WorldProp::Kind::lamp], 5);
    EXPECT_GE(counts[WorldProp::Kind::ruin], 4);
    EXPECT_GE(counts[WorldProp::Kind::rock], 20);
    EXPECT_GE(counts[WorldProp::Kind::plant], 50);
    EXPECT_GE(counts[WorldProp::Kind::fish], 4);
    // Comparing the whole set requires each of the three kinds to occur and rules out a fourth.
    EXPECT_EQ(boatKinds, (std::set<int>{2, 3, 4}));
}

// The lantern and each of the five lamp points lie inside a self-lit box whose anchor is the ground below.
TEST(DazirContentTest, EveryLampPointLiesInLampGeometryAnchoredAtItsFoot)
{
    const DazirMesh& read = worldFile();
    std::vector<Float3> lights(dazir_content::lampPoints.begin(), dazir_content::lampPoints.end());
    // The lantern is not one of the lamp points, so it joins the list here and gets the same
    // check.
    lights.push_back(DazirGeometry::lanternPosition());
    for (const Float3& light : lights) {
        bool inside = false;
        // A box is 24 consecutive vertices, four for each of six faces. It may start anywhere, so
        // the window moves one vertex at a time. Writing i + 23 < size keeps the last read in
        // range and avoids an unsigned wrap on a short mesh: 24 vertices allow only i = 0.
        for (std::size_t i = 0; i + 23 < read.vertices.size() && !inside; ++i) {
            const DazirVertex& first = read.vertices[i];
            if (first.properties.x != 5) {
                continue;
            }
            // Grows from the first corner to the axis-aligned bounds of the 24 vertices.
            Float3 low = first.position.xyz(), high = low;
            for (std::size_t k = i; k < i + 24; ++k) {
                const Float3 p = read.vertices[k].position.xyz();
                low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
                high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
            }
            const Float3 foot = first.anchor.xyz();
            // The light must be strictly inside the bounds, and the box's anchor must be nearer
            // the planet's centre than the light and lie on the ground within 1e-5. A box around
            // the light with its anchor elsewhere does not count.
            inside = light.x > low.x && light.x < high.x && light.y > low.y && light.y < high.y &&
                     light.z > low.z && light.z < high.z && kit::length(foot) < kit::length(light) &&
                     std::abs(kit::length(foot) - 1 -
                              dazir_content::worldGroundHeight(kit::normalize(foot))) < 1e-5f;
        }
        EXPECT_TRUE(inside) << light.x << " " << light.y << " " << light.z;
    }
}

// The islet stands on the eighth shelf disc as ground the planet card samples, and lamp 5 stands on it.
TEST(DazirContentTest, TheIsletOfTheEighthShelfIsGround)
{
    const Float3 centre = dazir_content::isletCenter();
    EXPECT_GT(dazir_content::worldGroundHeight(centre), 0.04f);
    EXPECT_LT(DazirGeometry::islandHeight(centre), 0); // the seven islands' field knows nothing of it
    // Lamp 5 has index 4. Normalizing drops its height, so this samples the ground in the lamp's
    // direction.
    EXPECT_GT(dazir_content::worldGroundHeight(kit::normalize(dazir_content::lampPoints[4])), 0.004f);
    const DazirMesh& read = worldFile();
    // Starts below any height the mesh should have, so if no vertex qualifies the last expectation
    // fails instead of passing unnoticed.
    float highest = -1;
    for (const DazirVertex& v : read.vertices) {
        // Material 1 keeps props out, as theirs run from 2 to 8. Positions are normalized first,
        // so the 0.01 limit measures distance across the surface and a vertex's height does not
        // affect it.
        if (v.properties.x == 1 && kit::length(kit::normalize(v.position.xyz()) - centre) < 0.01f) {
            highest = std::max(highest, kit::length(v.position.xyz()) - 1);
        }
    }
    EXPECT_GT(highest, 0.04f);
}

} // namespace
