/*
 * Reads the first level of detail of one catalog asset from the pack file and turns it into a
 * preview mesh. Counts, file size, header and the asset's ranges are checked in that order before
 * the vertex and index blocks are read, since their offsets are computed from those numbers.
 * Vertices are kept both as read and converted to the preview's axes, and triangles are grouped
 * into parts by quantised material. An asset that cannot be found is unavailable; a pack that
 * fails a check is malformed.
 */
#include "velmora/collection/CollectionPreviewMesh.hpp"

#include "velmora/world/catalog/CatalogManifest.hpp"
#include "velmora/world/catalog/CatalogPack.hpp"
#include "velmora/world/core/DazirFileBytes.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

namespace velmora {

namespace {

// A vertex's material quantised to hundredths: the key that groups triangles into parts.
struct Appearance {
    int roughness = 0;
    int metalness = 0;
    int emission = 0;
    bool glass = false;

    // Gives the field-by-field order that the `std::map` of groups needs.
    auto operator<=>(const Appearance&) const = default;
};

// Clamps, then rounds: 0.456 becomes 46, and 7 with a ceiling of 4 becomes 400. Negative values
// and NaN give 0, as neither passes the comparison.
int hundredths(float value, float ceiling)
{
    return value >= 0 ? static_cast<int>(std::lround(std::min(value, ceiling) * 100)) : 0;
}

// Emission may reach 4, the other two 1. Glass is a yes or no, decided by `w` above 0.2.
Appearance appearance(const CatalogVertex& v)
{
    return {hundredths(v.material.x, 1), hundredths(v.material.y, 1), hundredths(v.material.z, 4),
            v.material.w > 0.2f};
}

bool allFinite(const CatalogVertex& v)
{
    return kit::isFinite(v.position) && kit::isFinite(v.normal) && kit::isFinite(v.color) &&
           kit::isFinite(v.material) && kit::isFinite(v.articulation) && kit::isFinite(v.parameters);
}

// Assembles the bytes lowest first, whatever the machine's own order: 1, 2, 0, 0 gives 513.
std::uint32_t u32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

[[noreturn]] void malformed()
{
    throw CollectionPreviewMesh::LoadError::malformed();
}

// Exactly `length` bytes at `offset`; a file that shrank since its size was checked is malformed.
std::vector<std::uint8_t> block(const DazirFileBytes& file, std::uint64_t offset, std::uint64_t length)
{
    std::vector<std::uint8_t> bytes = file.read(offset, static_cast<std::size_t>(length));
    if (bytes.size() != length) {
        malformed();
    }
    return bytes;
}

} // namespace

CollectionPreviewMesh CollectionPreviewMesh::loadCatalog(std::int64_t assetNumber,
                                                         const std::optional<CatalogManifest>& manifest,
                                                         const std::optional<std::filesystem::path>& packFile)
{
    if (!manifest) {
        throw LoadError::unavailable();
    }
    const auto asset = std::find_if(manifest->assets.begin(), manifest->assets.end(),
                                    [&](const CatalogAsset& a) { return a.number == assetNumber; });
    if (asset == manifest->assets.end() || asset->lods.empty() || !packFile) {
        throw LoadError::unavailable();
    }
    const CatalogAsset::LOD& lod = asset->lods.front();
    const std::int64_t vertexTotal = manifest->vertices;
    const std::int64_t triangleTotal = manifest->triangles;
    // Comes before the casts and products below, where a negative count would turn into a huge
    // unsigned one.
    if (vertexTotal < 0 || triangleTotal < 0 || vertexTotal >= CatalogManifest::countCeiling ||
        triangleTotal >= CatalogManifest::countCeiling) {
        malformed();
    }
    // The file's size is checked on the open descriptor before anything is read, and then only the header
    // and this level's ranges are read, each at its own position.
    const DazirFileBytes file(*packFile);
    const auto vertexBytes = static_cast<std::uint64_t>(vertexTotal) * CatalogPack::stride;
    // Each triangle takes three 4-byte indices, so 10 vertices and 4 triangles need the header, 10
    // strides and 48 bytes. Anything but a regular file skips this test and relies on `block` to
    // notice missing bytes.
    if (file.isRegularFile() && file.size() != CatalogPack::headerSize + vertexBytes +
                                                   12 * static_cast<std::uint64_t>(triangleTotal)) {
        malformed();
    }
    const std::vector<std::uint8_t> header = block(file, 0, CatalogPack::headerSize);
    if (std::memcmp(header.data(), "VMASSET1", 8) != 0) {
        malformed();
    }
    // The header counts indices, not triangles: 4 triangles must be stated as 12.
    if (u32(header.data() + 8) != 1 || u32(header.data() + 12) != vertexTotal ||
        u32(header.data() + 16) != 3 * triangleTotal || u32(header.data() + 20) != CatalogPack::stride) {
        malformed();
    }
    // The manifest's own rules: among them, a level whose ranges leave the pack or end inside a triangle
    // would read past the blocks.
    if (asset->violation(vertexTotal, triangleTotal)) {
        malformed();
    }

    CollectionPreviewMesh mesh;
    mesh.authoredVertices.emplace();
    mesh.motionFlag = asset->id == "gliding_seabird" ? 512.0f : 0.0f;
    const auto count = static_cast<std::size_t>(lod.vertexCount);
    const std::vector<std::uint8_t> vertexBlock = block(
        file, CatalogPack::headerSize + static_cast<std::uint64_t>(lod.vertexOffset) * CatalogPack::stride,
        static_cast<std::uint64_t>(count) * CatalogPack::stride);
    mesh.authoredVertices->resize(count);
    // Copies the bytes straight over the vertices, which requires `CatalogVertex` to have the
    // pack's stride and field layout.
    std::memcpy(mesh.authoredVertices->data(), vertexBlock.data(), vertexBlock.size());
    mesh.vertices.reserve(count);
    std::vector<Appearance> appearances;
    appearances.reserve(count);
    // Position (1, 2, 3) becomes (-1, 3, 2). The negation and the swap each mirror the model and
    // together cancel out, so triangles keep their winding and the indices need no reordering.
    for (const CatalogVertex& v : *mesh.authoredVertices) {
        // Tested before the vertex is converted or quantised; one bad vertex rejects the whole
        // asset, even if no triangle uses it.
        if (!allFinite(v)) {
            malformed();
        }
        // The pack is z-up; the preview is y-up: x is negated and y and z swap.
        mesh.vertices.push_back({{-v.position.x, v.position.z, v.position.y, 1},
                                 {-v.normal.x, v.normal.z, v.normal.y, 0},
                                 {v.color.xyz(), 1},
                                 {0, 0},
                                 {}});
        // Filled in step with `mesh.vertices`, so one local index serves both.
        appearances.push_back(appearance(v));
    }

    const std::vector<std::uint8_t> indexBlock =
        block(file, CatalogPack::headerSize + vertexBytes + 4 * static_cast<std::uint64_t>(lod.indexOffset),
              4 * static_cast<std::uint64_t>(lod.indexCount));
    // Maps a look to its place in `mesh.parts`; a position stays valid when that vector grows,
    // while a pointer might not.
    std::map<Appearance, std::size_t> groups;
    const auto first = static_cast<std::uint32_t>(lod.vertexOffset);
    for (std::size_t t = 0; t + 3 <= static_cast<std::size_t>(lod.indexCount); t += 3) {
        std::uint32_t local[3];
        for (std::size_t k = 0; k < 3; ++k) {
            const std::uint32_t index = u32(indexBlock.data() + 4 * (t + k));
            // Pack indices count from the pack's first vertex. A level with offset 100 and 50
            // vertices accepts 100 to 149 and turns 120 into 20. The lower bound is tested first
            // because the unsigned subtraction would wrap.
            if (index < first || index - first >= count) {
                malformed();
            }
            local[k] = index - first;
        }
        // The first corner alone decides the part for the whole triangle, even where the other
        // corners differ.
        const Appearance look = appearances[local[0]];
        // The size before the push is the index the new part will get, so parts stand in order of
        // first use.
        auto [entry, added] = groups.try_emplace(look, mesh.parts.size());
        if (added) {
            Part part;
            part.glass = look.glass;
            // The part carries the rounded value, not the vertex's own: 46 comes back as 0.46.
            part.emission = static_cast<float>(look.emission) / 100;
            part.roughness = static_cast<float>(look.roughness) / 100;
            part.metalness = static_cast<float>(look.metalness) / 100;
            mesh.parts.push_back(std::move(part));
        }
        auto& indices = mesh.parts[entry->second].indices;
        indices.insert(indices.end(), local, local + 3);
    }
    mesh.normalize();
    return mesh;
}

} // namespace velmora
