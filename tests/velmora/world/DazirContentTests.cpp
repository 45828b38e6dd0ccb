#include "dazir_content/CatalogContent.hpp"
#include "dazir_content/EchoLayoutContent.hpp"
#include "dazir_content/WorldMeshContent.hpp"

#include "velmora/world/DazirAssetLoader.hpp"
#include "velmora/world/DazirEcosystemMotion.hpp"
#include "velmora/world/DazirFileBytes.hpp"
#include "velmora/world/DazirGeometry.hpp"
#include "velmora/world/IslandVolcanoGeometry.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

using namespace velmora;
using kit::Float3;

const std::filesystem::path contentFolder = SORELLE_DAZIR_CONTENT;

std::vector<std::uint8_t> fileBytes(const char* name)
{
    return DazirFileBytes(contentFolder / name).readAll();
}

const dazir_content::Catalog& catalog()
{
    static const dazir_content::Catalog made = dazir_content::makeCatalog();
    return made;
}

Float3 anchorOf(const CatalogAsset& asset)
{
    return {asset.anchor[0], asset.anchor[1], asset.anchor[2]};
}

TEST(DazirContentTest, TheBuiltFilesAreTheToolsBytesAndPassTheReaders)
{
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
    const CatalogPack pack = CatalogPack::parse(manifest, fileBytes("world-catalog.oceanassets"));
    EXPECT_EQ(pack.vertices.size(), static_cast<std::size_t>(manifest.vertices));
}

TEST(DazirContentTest, LevelsBoundsAndRoles)
{
    const auto& manifest = catalog().manifest;
    const auto& pack = catalog().pack;
    for (const CatalogAsset& asset : manifest.assets) {
        ASSERT_EQ(asset.lods.size(), 2u);
        EXPECT_EQ(asset.lods[1].indexCount * 4, asset.lods[0].indexCount) << asset.id;
        for (const CatalogAsset::LOD& lod : asset.lods) {
            const auto& low = lod.bounds[0];
            const auto& high = lod.bounds[1];
            for (std::int64_t i = lod.vertexOffset; i < lod.vertexOffset + lod.vertexCount; ++i) {
                const auto& p = pack.vertices[static_cast<std::size_t>(i)].position;
                ASSERT_TRUE(p.x >= low[0] && p.x <= high[0] && p.y >= low[1] && p.y <= high[1] &&
                            p.z >= low[2] && p.z <= high[2])
                    << asset.id;
            }
            for (std::int64_t i = lod.indexOffset; i < lod.indexOffset + lod.indexCount; ++i) {
                const std::uint32_t index = pack.indices[static_cast<std::size_t>(i)];
                ASSERT_GE(index, lod.vertexOffset);
                ASSERT_LT(index, lod.vertexOffset + lod.vertexCount);
            }
        }
    }
    for (const int lampNumber : {2, 4, 12, 17}) {
        EXPECT_TRUE(manifest.asset(lampNumber)->glow) << lampNumber;
    }
    EXPECT_EQ(manifest.asset(41)->id, "gliding_seabird");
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

TEST(DazirContentTest, AssetsStandOnTheGroundAndFloatOverDeepWater)
{
    for (const CatalogAsset& asset : catalog().manifest.assets) {
        const Float3 anchor = anchorOf(asset);
        const Float3 d = kit::normalize(anchor);
        if (asset.zone == "land") {
            EXPECT_NEAR(kit::length(anchor), 1 + DazirGeometry::terrainHeight(d), 0.002) << asset.id;
            // The mesh's foot is at the anchor.
            EXPECT_NEAR(asset.lods[0].bounds[0][2], 0, 1e-4) << asset.id;
        }
        if (asset.zone == "surface") {
            const auto frame = DazirGeometry::SurfaceFrame::at(d);
            const float path = (asset.number == 10 || asset.number == 11) ? 0.035f : 0.009f;
            for (int k = 0; k < 24; ++k) {
                const float a = 6.2831853f * static_cast<float>(k) / 24;
                const Float3 p = kit::normalize(
                    d + (frame.tangent * std::cos(a) + frame.bitangent * 0.66f * std::sin(a)) * path);
                ASSERT_LT(DazirGeometry::terrainHeight(p), -0.012f) << asset.id;
            }
        }
    }
}

TEST(DazirContentTest, EchoFloatsHangOverWaterApartFromOneAnother)
{
    const auto layout = DazirEchoLayout::make(dazir_content::makeEchoLayout());
    ASSERT_TRUE(layout);
    EXPECT_GE(layout->days().size(), 3u * 365);
    std::vector<Float3> anchors;
    for (std::size_t day = 0; day < layout->days().size(); ++day) {
        for (int ordinal = 0; ordinal < 6; ++ordinal) {
            const auto placement = layout->placement({static_cast<std::int64_t>(day), ordinal, 0.5});
            ASSERT_TRUE(placement);
            ASSERT_LT(DazirGeometry::terrainHeight(placement->anchor), -0.012f);
            anchors.push_back(placement->anchor);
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

TEST(DazirContentTest, TheWorldMeshPassesItsReaderAndHoldsVentLampsAndLanes)
{
    const auto bytes = fileBytes("dazir-world.oceanmesh");
    const DazirMesh world = dazir_content::makeWorldMesh();
    EXPECT_EQ(bytes, dazir_content::encodeWorldMesh(world));
    const DazirMesh read = DazirAssetLoader::parseWorld(bytes);
    EXPECT_EQ(read.indices, world.indices);

    const auto volcano = IslandVolcanoGeometry::make(read.vertices, read.indices);
    ASSERT_TRUE(volcano);
    EXPECT_FALSE(volcano->lavaMesh.indices.empty());
    EXPECT_GE(volcano->fragments.size(), 12u);

    for (const Float3& lamp : dazir_content::lampPoints) {
        bool inside = false;
        for (std::size_t i = 0; i + 23 < read.vertices.size() && !inside; ++i) {
            if (read.vertices[i].properties.x != 5 || read.vertices[i].anchor.xyz() != lamp) {
                continue;
            }
            Float3 low = read.vertices[i].position.xyz(), high = low;
            for (std::size_t k = i; k < i + 24; ++k) {
                const Float3 p = read.vertices[k].position.xyz();
                low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
                high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
            }
            inside = lamp.x > low.x && lamp.x < high.x && lamp.y > low.y && lamp.y < high.y &&
                     lamp.z > low.z && lamp.z < high.z;
        }
        EXPECT_TRUE(inside) << lamp.x << " " << lamp.y << " " << lamp.z;
    }

    const auto bounds = DazirEcosystemMotion::makeCoastalBounds(read.vertices, read.indices);
    EXPECT_FALSE(bounds.empty());
    EXPECT_FALSE(DazirEcosystemMotion::makeSafeLanes(bounds).empty());
}

} // namespace
