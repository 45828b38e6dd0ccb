/*
 * Loads the growth flora from three resources, a slot table, a manifest and a binary pack, and
 * turns the pack into one vertex and one index buffer. The constructor works in a fixed order: the
 * table and manifest are decoded and checked first, because the pack's expected length and the
 * limit for its indices come from the manifest's counts. The pack's bytes reach the device only
 * after its length, header, vertices and indices have been checked. A failed step throws, so a
 * constructed object has its lists and both buffers filled. The per-species lists made along the
 * way are what placement later indexes.
 */
#include "velmora/world/growth/DazirGrowthGPU.hpp"

#include "kit/gpu/Buffer.hpp"
#include "kit/gpu/Device.hpp"
#include "velmora/world/catalog/CatalogVertex.hpp"
#include "velmora/world/core/DazirAssetLoader.hpp"
#include "velmora/world/catalog/DazirCatalogGPU.hpp"
#include "velmora/world/core/DazirFileBytes.hpp"

#include <cmath>
#include <cstring>

namespace velmora {

namespace {

using AssetError = DazirAssetLoader::AssetError;
// Eight bytes of magic, then four 32-bit words at offsets 8, 12, 16 and 20; the vertices start
// right after them.
constexpr std::size_t headerBytes = 24;

std::filesystem::path located(const DazirGrowthGPU::ResourceURL& resourceURL, std::string_view name,
                              std::string_view extension)
{
    // An empty function and one that finds nothing end the same way, as an unavailable asset.
    const auto path = resourceURL ? resourceURL(name, extension) : std::nullopt;
    if (!path) {
        throw AssetError::unavailable();
    }
    return *path;
}

// A JSON resource read whole and decoded; any failure on the way leaves the flora unavailable.
template <class Decode> auto decoded(const std::filesystem::path& path, Decode&& decode)
{
    try {
        return decode(DazirFileBytes(path).readAll());
    } catch (const std::exception&) {
        throw AssetError::unavailable();
    }
}

// Puts the lowest byte first by shifting, so the result doesn't depend on the host's byte order:
// 96, 0, 0, 0 reads as 96. The caller must make sure that offset + 3 is still inside the vector.
std::uint32_t u32At(const std::vector<std::uint8_t>& bytes, std::size_t offset)
{
    return static_cast<std::uint32_t>(bytes[offset]) | static_cast<std::uint32_t>(bytes[offset + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[offset + 2]) << 16 |
           static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

// The header, vertex and index checks of a pack whose length and magic already hold.
void checkPack(const std::vector<std::uint8_t>& pack, const GrowthFloraManifest& manifest)
{
    // The manifest has passed valid() by now, so neither count is negative and 3 * triangles
    // cannot overflow.
    const auto vertices = static_cast<std::size_t>(manifest.vertices);
    const auto indices = static_cast<std::size_t>(3 * manifest.triangles);
    if (u32At(pack, 8) != 1 || u32At(pack, 12) != vertices || u32At(pack, 16) != indices ||
        u32At(pack, 20) != 96) {
        throw AssetError::invalid("growth counts");
    }
    // A vertex is read as nothing but floats, 24 of them for a stride of 96 bytes. The loop stays
    // inside the pack only while sizeof(CatalogVertex) equals the 96 that packSize multiplies by.
    const std::size_t floats = vertices * (sizeof(CatalogVertex) / sizeof(float));
    for (std::size_t i = 0; i < floats; ++i) {
        float v = 0;
        // Copied rather than read through a cast pointer, which would break the aliasing rules.
        std::memcpy(&v, pack.data() + headerBytes + 4 * i, 4);
        if (!std::isfinite(v)) {
            throw AssetError::invalid("growth non-finite vertex");
        }
    }
    const std::size_t indexStart = headerBytes + sizeof(CatalogVertex) * vertices;
    for (std::size_t i = 0; i < indices; ++i) {
        // The limit is the vertex count of the whole pack, not the vertex range of the level that
        // the index belongs to.
        if (u32At(pack, indexStart + 4 * i) >= vertices) {
            throw AssetError::invalid("growth index");
        }
    }
}

// Half the diagonal between the two corners: (0, 0, 0) and (2, 1, 2) give 0.5 * 3 = 1.5. Relies on
// valid() having established two corners of three numbers.
float radiusOf(const GrowthFloraManifest::LOD& lod)
{
    const auto& a = lod.bounds[0];
    const auto& b = lod.bounds[1];
    const double dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
    return static_cast<float>(0.5 * std::sqrt(dx * dx + dy * dy + dz * dz));
}

} // namespace

std::optional<std::uint64_t> DazirGrowthGPU::packSize(const GrowthFloraManifest& manifest)
{
    // The counts come from a file: each step is checked, so a huge count fails instead of wrapping round.
    std::uint64_t vertexBytes = 0, indexBytes = 0, total = 0;
    // The sign is tested before the casts, since a negative count would turn into a huge unsigned
    // one. A triangle takes 12 bytes, three 4-byte indices. For 100 vertices and 50 triangles the
    // sum is 9600 + 600 + 24 = 10224.
    if (manifest.vertices < 0 || manifest.triangles < 0 ||
        __builtin_mul_overflow(static_cast<std::uint64_t>(manifest.vertices), std::uint64_t{96},
                               &vertexBytes) ||
        __builtin_mul_overflow(static_cast<std::uint64_t>(manifest.triangles), std::uint64_t{12},
                               &indexBytes) ||
        __builtin_add_overflow(vertexBytes, indexBytes, &total) ||
        __builtin_add_overflow(total, std::uint64_t{headerBytes}, &total)) {
        return std::nullopt;
    }
    return total;
}

DazirGrowthGPU::DazirGrowthGPU(kit::Device& device, const DazirCatalogGPU& catalog,
                               const ResourceURL& resourceURL)
{
    const auto table = located(resourceURL, DazirGrowthLayout::resourceName, "json");
    auto made = decoded(table, [](const std::vector<std::uint8_t>& bytes) {
        return DazirGrowthLayout::make(DazirGrowthLayout::Table::decode(bytes));
    });
    // The table could be decoded but breaks one of the layout's rules.
    if (!made) {
        throw AssetError::unavailable();
    }
    layout = std::move(*made);
    manifest =
        decoded(located(resourceURL, GrowthFloraManifest::resourceName, "json"),
                [](const std::vector<std::uint8_t>& bytes) { return GrowthFloraManifest::decode(bytes); });
    // Must come before the manifest is used: the code below reads lods[0] and its bounds without
    // looking at their sizes.
    if (!manifest.valid()) {
        throw AssetError::unavailable();
    }
    const auto packPath = located(resourceURL, GrowthFloraManifest::resourceName, packExtension);
    // Entries are added in the order of layout.species, because an item's species number is used
    // directly as the position in speciesMesh. A name the manifest lacks stops the load, so no
    // item can point at a missing mesh.
    for (const std::string& name : layout.species) {
        int found = -1;
        for (std::size_t s = 0; s < manifest.species.size() && found < 0; ++s) {
            if (manifest.species[s].id == name) {
                found = static_cast<int>(s);
            }
        }
        if (found < 0) {
            throw AssetError::invalid("growth species");
        }
        speciesMesh.push_back(found);
    }

    const std::optional<std::uint64_t> expected = packSize(manifest);
    const DazirFileBytes file(packPath);
    if (file.isRegularFile() && (!expected || file.size() != *expected)) {
        throw AssetError::invalid("growth layout"); // refused on the descriptor's size, unread
    }
    const std::vector<std::uint8_t> pack = file.readAll(); // a pack that is not a file fails here
    // The length is compared again on the bytes really read, and before memcmp, which needs the
    // first eight to exist. A regular file without an expected size was already refused above.
    if (pack.size() != *expected || std::memcmp(pack.data(), "VMASSET1", 8) != 0) {
        throw AssetError::invalid("growth layout");
    }
    checkPack(pack, manifest);

    // These products repeat the ones packSize has carried out without overflow, and together with
    // the header they cover the pack exactly.
    const std::size_t vertexBytes = sizeof(CatalogVertex) * static_cast<std::size_t>(manifest.vertices);
    const std::size_t indexBytes = 12 * static_cast<std::size_t>(manifest.triangles);
    vertexBuffer = device.makeBuffer(vertexBytes, pack.data() + headerBytes);
    indexBuffer = device.makeBuffer(indexBytes, pack.data() + headerBytes + vertexBytes);
    if (!vertexBuffer || !indexBuffer) {
        throw AssetError::unavailable();
    }
    vertexBuffer->setLabel(std::string(vertexLabel));
    indexBuffer->setLabel("Focus growth flora indices");
    // The pipelines are shared with the catalog, not built again; the shared pointers keep them
    // alive for as long as this object exists.
    surfacePipeline = catalog.surfacePipeline;
    shadowPipeline = catalog.shadowPipeline;
    for (std::size_t s = 0; s < manifest.species.size(); ++s) {
        if (manifest.species[s].kind == "butterfly") {
            butterflies.push_back(static_cast<int>(s));
        }
        // Added for every species, butterfly or not, so that the position stays the manifest
        // species number. Only the first level is measured, and its radius serves whichever level
        // is drawn.
        unitRadius.push_back(radiusOf(manifest.species[s].lods[0]));
    }
}

} // namespace velmora
