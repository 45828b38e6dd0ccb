/*
 * Converts between the binary asset pack and in-memory vertex and index blocks. A pack is a
 * 24-byte header followed by the vertices and then the 32-bit indices, with sizes that must agree
 * with the manifest. load finds the file, tests its size and hands the bytes to parse, which
 * checks layout, header counts, vertex values and index range in that order. encoded writes the
 * same layout back, so a change to the format has to be made on both sides.
 */
#include "velmora/world/catalog/CatalogPack.hpp"

#include "velmora/world/catalog/CatalogManifest.hpp"
#include "velmora/world/core/DazirAssetLoader.hpp"
#include "velmora/world/core/DazirFileBytes.hpp"

#include <bit>
#include <cmath>
#include <cstring>

namespace velmora {

static_assert(std::endian::native == std::endian::little,
              "the asset pack is little-endian and is copied straight into the vertex and index blocks");

namespace {

constexpr std::uint8_t magic[8] = {'V', 'M', 'A', 'S', 'S', 'E', 'T', '1'};

[[noreturn]] void fail(std::string_view reason)
{
    throw DazirAssetLoader::AssetError::invalid(std::string(reason));
}

// Building the value from single bytes lets p have any alignment; the caller must have four
// readable bytes there.
std::uint32_t u32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

void putU32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

bool allFinite(const CatalogVertex& v)
{
    return kit::isFinite(v.position) && kit::isFinite(v.normal) && kit::isFinite(v.color) &&
           kit::isFinite(v.material) && kit::isFinite(v.articulation) && kit::isFinite(v.parameters);
}

} // namespace

CatalogPack CatalogPack::parse(const CatalogManifest& manifest, std::span<const std::uint8_t> bytes)
{
    const std::int64_t vertexCount = manifest.vertices;
    // Bounding the counts first keeps a negative number out of the unsigned casts and the size sum
    // far below 64-bit overflow.
    if (vertexCount < 1 || vertexCount >= CatalogManifest::countCeiling || manifest.triangles < 1 ||
        manifest.triangles >= CatalogManifest::countCeiling) {
        fail(layoutFailure);
    }
    const std::uint64_t indexCount = 3 * static_cast<std::uint64_t>(manifest.triangles);
    const std::uint64_t vertexBytes = static_cast<std::uint64_t>(vertexCount) * stride;
    // The size must match exactly. With 3 vertices and 1 triangle it is 24 + 3 * 96 + 3 * 4 = 324
    // bytes. Passing this also guarantees that the header and both blocks can be read below.
    if (bytes.size() != headerSize + vertexBytes + 4 * indexCount) {
        fail(layoutFailure);
    }
    if (std::memcmp(bytes.data(), magic, sizeof magic) != 0) {
        fail(layoutFailure);
    }
    // After the 8 magic bytes come format version, vertex count, index count and stride. The third
    // field counts indices, three per triangle.
    if (u32(bytes.data() + 8) != 1 || u32(bytes.data() + 12) != vertexCount ||
        u32(bytes.data() + 16) != indexCount || u32(bytes.data() + 20) != stride) {
        fail(countsFailure);
    }
    CatalogPack pack;
    pack.vertices.resize(static_cast<std::size_t>(vertexCount));
    std::memcpy(pack.vertices.data(), bytes.data() + headerSize, vertexBytes);
    for (const CatalogVertex& vertex : pack.vertices) {
        if (!allFinite(vertex)) {
            fail(vertexFailure);
        }
    }
    pack.indices.resize(indexCount);
    std::memcpy(pack.indices.data(), bytes.data() + headerSize + vertexBytes, 4 * indexCount);
    // Every index must name an existing vertex, since a larger one would point past the vertex
    // block.
    for (const std::uint32_t index : pack.indices) {
        if (index >= vertexCount) {
            fail(indexFailure);
        }
    }
    return pack;
}

CatalogPack CatalogPack::load(const std::optional<CatalogManifest>& manifest, const DazirAssetLoader& loader)
{
    if (!manifest) {
        throw DazirAssetLoader::AssetError::unavailable();
    }
    const auto url = loader.resourceURL(CatalogManifest::resourceName, CatalogManifest::packExtension);
    if (!url) {
        throw DazirAssetLoader::AssetError::unavailable();
    }
    const DazirFileBytes file(*url);
    // A file of the wrong size is refused before a byte of it is read.
    const std::uint64_t expected = headerSize + static_cast<std::uint64_t>(manifest->vertices) * stride +
                                   12 * static_cast<std::uint64_t>(manifest->triangles);
    // Only a regular file is judged by its reported size; anything else is read first and meets
    // the same size rule in parse.
    if (file.isRegularFile() && file.size() != expected) {
        fail(layoutFailure);
    }
    return parse(*manifest, file.readAll());
}

std::vector<std::uint8_t> CatalogPack::encoded() const
{
    // The fields follow the order of the offsets parse reads: magic at 0, version at 8, vertex
    // count at 12, index count at 16, stride at 20.
    std::vector<std::uint8_t> out(magic, magic + sizeof magic);
    putU32(out, 1);
    putU32(out, static_cast<std::uint32_t>(vertices.size()));
    putU32(out, static_cast<std::uint32_t>(indices.size()));
    putU32(out, stride);
    const auto* vertexBytes = reinterpret_cast<const std::uint8_t*>(vertices.data());
    // A raw copy works because CatalogVertex is trivially copyable and exactly 96 bytes, with no
    // padding between records.
    out.insert(out.end(), vertexBytes, vertexBytes + vertices.size() * sizeof(CatalogVertex));
    const auto* indexBytes = reinterpret_cast<const std::uint8_t*>(indices.data());
    out.insert(out.end(), indexBytes, indexBytes + indices.size() * 4);
    return out;
}

} // namespace velmora
