#pragma once

#include "kit/foundation/Outcome.hpp"
#include "velmora/world/catalog/CatalogAsset.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmora {

class DazirAssetLoader;

// The world catalog's manifest ("world-catalog.json"): the pack's counts and the fifty assets.
struct CatalogManifest {
    // Why a manifest was refused: the first rule it breaks.
    class Rejection : public std::runtime_error {
      public:
        explicit Rejection(const std::string& reason) : std::runtime_error(reason) {}
    };

    static constexpr std::string_view resourceName = "world-catalog";
    static constexpr std::string_view manifestExtension = "json";
    static constexpr std::string_view packExtension = "oceanassets";
    static constexpr std::int64_t assetCount = 50;
    static constexpr std::int64_t countCeiling = 2'000'000; // vertices and triangles stay below it

    std::int64_t version = 1;
    std::int64_t vertexStride = 96;
    std::int64_t vertices = 0;
    std::int64_t triangles = 0;
    std::vector<CatalogAsset> assets;

    bool operator==(const CatalogManifest&) const = default;

    // Decodes and checks manifest bytes; throws Rejection naming the first failed rule.
    static CatalogManifest decode(std::span<const std::uint8_t> bytes);
    // The same, with any refusal as none.
    static std::optional<CatalogManifest> parse(std::span<const std::uint8_t> bytes);
    // Finds and reads the manifest through the loader. When it is missing, unreadable or refused, the log
    // says why and the reason comes back in place of a manifest.
    static kit::Outcome<CatalogManifest> load(const DazirAssetLoader& loader);
    // The process's manifest, loaded once at first use from the program's resources and never reloaded.
    static const std::optional<CatalogManifest>& shared();

    // The manifest as JSON text (keys sorted, so the bytes are stable); the content tool writes it.
    std::string encoded() const;
    // The asset with this catalog number; none when absent.
    const CatalogAsset* asset(std::int64_t number) const;
};

} // namespace velmora
