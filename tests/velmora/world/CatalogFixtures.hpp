/*
 * Builds a small catalog manifest and a matching pack in memory, for tests that start from valid
 * data and then break one thing. The pack takes its sizes from the manifest, so a test that
 * changes the counts must do so before building it.
 */
#pragma once

#include "velmora/world/catalog/CatalogManifest.hpp"
#include "velmora/world/catalog/CatalogPack.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace testing_support {

// A manifest that keeps every rule: 50 assets over a pack of `vertices` vertices and `triangles` triangles,
// each asset's two levels inside the blocks.
inline velmora::CatalogManifest validCatalogManifest(std::int64_t vertices = 12, std::int64_t triangles = 4)
{
    velmora::CatalogManifest manifest;
    manifest.vertices = vertices;
    manifest.triangles = triangles;
    for (std::int64_t number = 1; number <= 50; ++number) {
        velmora::CatalogAsset asset;
        asset.number = number;
        asset.id = "asset_" + std::to_string(number);
        asset.name = "物" + std::to_string(number);
        asset.nameEn = "Thing " + std::to_string(number);
        asset.zone = "underwater";
        asset.behavior = "still";
        asset.anchor = {0, 0, 0.99f};
        asset.scale = 0.02f;
        // Both levels use the same first triangle, three indices and three vertices from offset 0,
        // so the manifest needs at least one triangle and three vertices.
        velmora::CatalogAsset::LOD lod;
        lod.indexOffset = 0;
        lod.indexCount = 3;
        lod.vertexOffset = 0;
        lod.vertexCount = 3;
        lod.bounds = {{-1, -1, -1}, {1, 1, 1}};
        lod.parts = 1;
        asset.lods = {lod, lod};
        manifest.assets.push_back(asset);
    }
    return manifest;
}

inline std::span<const std::uint8_t> textBytes(const std::string& text)
{
    // The span only points into the string, which must outlive it.
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A pack matching the manifest's counts: finite vertices, indices cycling through the vertices.
inline velmora::CatalogPack validCatalogPack(const velmora::CatalogManifest& manifest)
{
    velmora::CatalogPack pack;
    pack.vertices.resize(static_cast<std::size_t>(manifest.vertices));
    for (std::size_t i = 0; i < pack.vertices.size(); ++i) {
        pack.vertices[i].position = {float(i), 0, 0, 1};
        pack.vertices[i].normal = {0, 0, 1, 1};
    }
    for (std::int64_t i = 0; i < 3 * manifest.triangles; ++i) {
        // With the default 12 vertices and 4 triangles this gives 0 to 11 once each; more
        // triangles start again at 0. The vertex count is the divisor, so it must not be 0 when
        // there are triangles.
        pack.indices.push_back(static_cast<std::uint32_t>(i % manifest.vertices));
    }
    return pack;
}

} // namespace testing_support
