// The fifty catalog species as the build wrote them: each its own model, both levels of detail describing
// the same model, and moving by the articulations its motion label asks for.
#include "velmora/world/catalog/CatalogManifest.hpp"
#include "velmora/world/catalog/CatalogPack.hpp"
#include "velmora/world/core/DazirFileBytes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include "TestPaths.hpp"

namespace {

using namespace velmora;

struct Catalog {
    CatalogManifest manifest;
    CatalogPack pack;
};

const Catalog& built()
{
    static const Catalog catalog = [] {
        const std::filesystem::path folder = SORELLE_DAZIR_CONTENT;
        Catalog read;
        read.manifest = CatalogManifest::decode(DazirFileBytes(folder / "world-catalog.json").readAll());
        read.pack =
            CatalogPack::parse(read.manifest, DazirFileBytes(folder / "world-catalog.oceanassets").readAll());
        return read;
    }();
    return catalog;
}

// FNV-1a over the level's shape: its rest positions and its triangles relative to its first vertex. Colour
// and material stay out, so a recoloured copy of another species counts as the same geometry.
std::uint64_t shapeHash(const CatalogAsset::LOD& lod)
{
    std::uint64_t hash = 1469598103934665603ull;
    const auto mix = [&](const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            hash = (hash ^ bytes[i]) * 1099511628211ull;
        }
    };
    for (std::int64_t i = 0; i < lod.vertexCount; ++i) {
        const kit::Float3 p =
            built().pack.vertices[static_cast<std::size_t>(lod.vertexOffset + i)].position.xyz();
        mix(&p, sizeof p);
    }
    for (std::int64_t i = 0; i < lod.indexCount; ++i) {
        const std::int64_t local =
            built().pack.indices[static_cast<std::size_t>(lod.indexOffset + i)] - lod.vertexOffset;
        mix(&local, sizeof local);
    }
    return hash;
}

std::set<int> codesOf(const CatalogAsset::LOD& lod)
{
    std::set<int> codes;
    for (std::int64_t i = 0; i < lod.vertexCount; ++i) {
        const float w = built().pack.vertices[static_cast<std::size_t>(lod.vertexOffset + i)].articulation.w;
        if (w > 0.5f) {
            codes.insert(static_cast<int>(w + 0.5f));
        }
    }
    return codes;
}

TEST(LifeFormShapes, NoTwoSpeciesShareGeometry)
{
    std::map<std::uint64_t, std::string> seen;
    for (const CatalogAsset& asset : built().manifest.assets) {
        const auto [at, fresh] = seen.emplace(shapeHash(asset.lods[0]), asset.id);
        EXPECT_TRUE(fresh) << asset.id << " has the same fine mesh as " << at->second;
    }
    EXPECT_EQ(seen.size(), 50u);
}

// The articulation codes (the catalog deformation's motions) each motion label allows; a label marked as
// moving needs at least one articulated part. The wind labels take only the codes the wind turns.
struct Motion {
    std::set<int> codes;
    bool moves;
};

const std::map<std::string, Motion>& motions()
{
    static const std::map<std::string, Motion> table{
        {"drift", {{}, false}},      {"lamp_bottle", {{}, false}},   {"lit_float", {{}, false}},
        {"boat", {{}, false}},       {"lantern_boat", {{}, false}},  {"grow", {{}, false}},
        {"still", {{}, false}},      {"buoy", {{6}, true}},          {"sail", {{7}, true}},
        {"swim", {{3, 4, 5}, true}}, {"leap", {{3}, true}},          {"bob", {{8, 9, 15}, true}},
        {"hold", {{6}, true}},       {"crawl", {{10}, true}},        {"reach", {{9}, true}},
        {"sway", {{1, 6}, true}},    {"rest", {{4, 6}, true}},       {"wind", {{7, 13, 17}, true}},
        {"turn", {{12}, true}},      {"glide", {{5}, true}},         {"flutter", {{5, 7, 17}, true}},
        {"cruise", {{7, 12}, true}}, {"orbit", {{5, 7, 14}, false}}, {"spin", {{11}, true}},
        {"pass", {{14}, true}}};
    return table;
}

TEST(LifeFormShapes, BothLevelsMoveAsTheMotionLabelAsks)
{
    for (const CatalogAsset& asset : built().manifest.assets) {
        const auto motion = motions().find(asset.behavior);
        ASSERT_NE(motion, motions().end()) << asset.id << " " << asset.behavior;
        const std::set<int> fine = codesOf(asset.lods[0]);
        EXPECT_EQ(codesOf(asset.lods[1]), fine) << asset.id;
        for (const int code : fine) {
            EXPECT_TRUE(motion->second.codes.contains(code)) << asset.id << " moves by " << code;
        }
        EXPECT_TRUE(!motion->second.moves || !fine.empty()) << asset.id << " stands still";
    }
}

// The coarse level is the same model: the same parts within nearly the same bounds, and the bounds the
// manifest gives are the level's own.
TEST(LifeFormShapes, TheCoarseLevelKeepsTheFineLevelsShape)
{
    for (const CatalogAsset& asset : built().manifest.assets) {
        const auto& fine = asset.lods[0];
        const auto& coarse = asset.lods[1];
        EXPECT_EQ(coarse.parts, fine.parts) << asset.id;
        for (const auto* lod : {&fine, &coarse}) {
            std::array<float, 3> low{1e9f, 1e9f, 1e9f}, high{-1e9f, -1e9f, -1e9f};
            for (std::int64_t i = 0; i < lod->vertexCount; ++i) {
                const kit::Float4 p =
                    built().pack.vertices[static_cast<std::size_t>(lod->vertexOffset + i)].position;
                const std::array<float, 3> at{p.x, p.y, p.z};
                for (std::size_t k = 0; k < 3; ++k) {
                    low[k] = std::min(low[k], at[k]);
                    high[k] = std::max(high[k], at[k]);
                }
            }
            for (std::size_t k = 0; k < 3; ++k) {
                EXPECT_EQ(lod->bounds[0][k], low[k]) << asset.id;
                EXPECT_EQ(lod->bounds[1][k], high[k]) << asset.id;
            }
        }
        float size = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            size = std::max(size, fine.bounds[1][k] - fine.bounds[0][k]);
        }
        for (std::size_t side = 0; side < 2; ++side) {
            for (std::size_t k = 0; k < 3; ++k) {
                EXPECT_NEAR(coarse.bounds[side][k], fine.bounds[side][k], 0.12f * size)
                    << asset.id << " " << k;
            }
        }
        if (asset.glow) {
            for (std::size_t k = 0; k < 3; ++k) {
                EXPECT_GE(asset.glow->position[k], fine.bounds[0][k]) << asset.id;
                EXPECT_LE(asset.glow->position[k], fine.bounds[1][k]) << asset.id;
            }
        }
    }
}

} // namespace
