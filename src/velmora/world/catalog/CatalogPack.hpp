#pragma once

#include "velmora/world/catalog/CatalogVertex.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace velmora {

struct CatalogManifest;
class DazirAssetLoader;

// The checked contents of an asset pack (".oceanassets"): one vertex block and one index block, already in
// the GPU's layout, so uploading them is two straight copies. The growth flora and sea-stack packs share the
// format and these rules.
struct CatalogPack {
    static constexpr std::string_view layoutFailure = "catalog layout";
    static constexpr std::string_view countsFailure = "catalog counts";
    static constexpr std::string_view vertexFailure = "catalog non-finite vertex";
    static constexpr std::string_view indexFailure = "catalog index";
    static constexpr std::size_t headerSize = 24;
    static constexpr std::uint32_t stride = 96;

    std::vector<CatalogVertex> vertices;
    std::vector<std::uint32_t> indices;

    bool operator==(const CatalogPack&) const = default;

    // Checks pack bytes against the manifest's counts; throws DazirAssetLoader::AssetError naming the first
    // failed check ("catalog layout", "catalog counts", "catalog non-finite vertex", "catalog index").
    static CatalogPack parse(const CatalogManifest& manifest, std::span<const std::uint8_t> bytes);
    // Finds, reads and checks "world-catalog.oceanassets": `unavailable` without a manifest or a pack file;
    // a read error passes on as kit::FileError.
    static CatalogPack load(const std::optional<CatalogManifest>& manifest, const DazirAssetLoader& loader);

    // The pack file's bytes for these blocks (the content tool writes them).
    std::vector<std::uint8_t> encoded() const;
};

} // namespace velmora
