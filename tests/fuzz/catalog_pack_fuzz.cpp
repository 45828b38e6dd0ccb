// libFuzzer target for the world catalog's manifest and asset-pack readers; the sanitizer test pass builds it
// and runs it for a bounded time. The first byte picks the reader: even bytes feed the manifest decoder, odd
// ones the pack reader, whose manifest takes its counts from the pack's own header so that sizes can match
// and the later checks run.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "velmora/world/catalog/CatalogManifest.hpp"
#include "velmora/world/catalog/CatalogPack.hpp"
#include "velmora/world/core/DazirAssetLoader.hpp"

namespace {

void fuzzManifest(std::span<const std::uint8_t> bytes)
{
    try {
        const velmora::CatalogManifest manifest = velmora::CatalogManifest::decode(bytes);
        if (manifest.assets.size() != 50) {
            std::abort();
        }
        for (const auto& asset : manifest.assets) {
            // Accepted assets give finite derived values.
            if (!std::isfinite(asset.radius()) || !std::isfinite(asset.center().x)) {
                std::abort();
            }
        }
    } catch (const velmora::CatalogManifest::Rejection&) {
    }
}

std::uint32_t u32(std::span<const std::uint8_t> bytes, std::size_t at)
{
    std::uint32_t value = 0;
    if (bytes.size() >= at + 4) {
        std::memcpy(&value, bytes.data() + at, 4);
    }
    return value;
}

void fuzzPack(std::span<const std::uint8_t> bytes)
{
    velmora::CatalogManifest manifest;
    manifest.vertices = u32(bytes, 12) % 64;
    manifest.triangles = (u32(bytes, 16) / 3) % 64;
    try {
        const velmora::CatalogPack pack = velmora::CatalogPack::parse(manifest, bytes);
        if (pack.vertices.size() != std::size_t(manifest.vertices) ||
            pack.indices.size() != 3 * std::size_t(manifest.triangles)) {
            std::abort();
        }
        for (const std::uint32_t index : pack.indices) {
            if (index >= pack.vertices.size()) {
                std::abort();
            }
        }
    } catch (const velmora::DazirAssetLoader::AssetError& error) {
        if (error.kind() != velmora::DazirAssetLoader::AssetError::Kind::invalid) {
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const std::span<const std::uint8_t> rest(data + 1, size - 1);
    if (data[0] % 2 == 0) {
        fuzzManifest(rest);
    } else {
        fuzzPack(rest);
    }
    return 0;
}
