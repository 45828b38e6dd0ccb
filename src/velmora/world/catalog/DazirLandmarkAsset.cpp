/*
 * Checks a manifest and its binary mesh pack against each other and throws at the first mismatch.
 * validate goes from cheap to detailed: manifest fields, level ranges, pack size and header, then
 * the vertices and the indices of each level. Each stage makes the next one's arithmetic and reads
 * stay in range, so the order must be kept. The helpers hold no state; those that judge a level
 * return a bool, and validate turns that into a Failure.
 */
#include "velmora/world/catalog/DazirLandmarkAsset.hpp"

#include "velmora/world/catalog/CatalogVertex.hpp"

#include <cmath>
#include <cstring>

namespace velmora::DazirLandmarkAsset {

namespace {

using Manifest = DazirLandmarkManifest;

bool finiteBelowFour(double v)
{
    return std::isfinite(v) && std::abs(v) < 4;
}

// Offsets and counts come from the file: compared as offset ≤ limit − count, never summed, so no value can
// overflow its way past the check.
bool fits(std::int64_t offset, std::int64_t count, std::int64_t limit)
{
    // With a limit of 300 and a count of 30, offset 270 passes and 271 fails. Testing count
    // against limit first keeps the subtraction from going negative.
    return offset >= 0 && count >= 0 && count <= limit && offset <= limit - count;
}

bool lodKeepsTheRules(const Manifest::LOD& lod, const Manifest& manifest)
{
    // validate has already capped triangles at 200,000, so the product cannot overflow.
    const std::int64_t indexLimit = 3 * manifest.triangles;
    if (lod.indexCount < 1 || lod.indexCount % 3 != 0 || !fits(lod.indexOffset, lod.indexCount, indexLimit)) {
        return false;
    }
    if (lod.vertexCount < 1 || !fits(lod.vertexOffset, lod.vertexCount, manifest.vertices)) {
        return false;
    }
    if (lod.bounds.size() != 2) {
        return false;
    }
    for (const auto& row : lod.bounds) {
        if (row.size() != 3) {
            return false;
        }
        for (const double v : row) {
            if (!finiteBelowFour(v)) {
                return false;
            }
        }
    }
    return true;
}

// Builds the value from the lowest byte up, so neither the host's byte order nor alignment
// matters. It does no bounds check: the caller must know that four bytes are there.
std::uint32_t u32At(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    return static_cast<std::uint32_t>(bytes[offset]) | static_cast<std::uint32_t>(bytes[offset + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[offset + 2]) << 16 |
           static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

void checkVertex(const CatalogVertex& v)
{
    const kit::Float4 lanes[] = {v.position, v.normal, v.color, v.material, v.articulation, v.parameters};
    for (const kit::Float4& lane : lanes) {
        if (!kit::isFinite(lane)) {
            throw Failure::mesh("non-finite vertex");
        }
    }
    const bool inRange = std::abs(v.position.x) < 4 && std::abs(v.position.y) < 4 &&
                         std::abs(v.position.z) < 4 && v.normal.w >= 0 && v.normal.w <= 1 &&
                         v.material.z == 0 && v.material.w == 0 && v.articulation.w == 0;
    if (!inRange) {
        throw Failure::mesh("vertex range");
    }
}

} // namespace

// text_ is declared before what_ and so is ready when what_ is built from it; the parameter has
// been moved from by then. An index failure reads mesh("index").
Failure::Failure(Kind kind, std::string text)
    : kind_(kind), text_(std::move(text)),
      what_(std::string(kind == Kind::manifest ? "manifest" : "mesh") + "(\"" + text_ + "\")")
{
}

DazirLandmarkManifest validate(std::span<const std::uint8_t> manifestBytes,
                               std::span<const std::uint8_t> mesh)
{
    // Tested before decoding, so an oversized manifest is never parsed: 65,535 bytes pass, 65,536
    // do not.
    if (manifestBytes.size() >= manifestLimit) {
        throw Failure::manifest("unreadable");
    }
    Manifest manifest;
    try {
        manifest = Manifest::decode(manifestBytes);
    } catch (const std::exception&) {
        throw Failure::manifest("unreadable");
    }
    if (manifest.version != 1 || manifest.vertexStride != 96 || manifest.vertices < 1 ||
        manifest.vertices > 100'000 || manifest.triangles < 1 || manifest.triangles > 200'000 ||
        // The stacks are made by our own content tool, so any credit it writes is accepted; only a missing
        // one is refused.
        manifest.lods.size() != 2 || manifest.attribution.empty() || manifest.source.worldID.empty()) {
        throw Failure::manifest("fields");
    }
    for (const auto& lod : manifest.lods) {
        if (!lodKeepsTheRules(lod, manifest)) {
            throw Failure::manifest("lod");
        }
    }
    // The counts are bounded above, so the expected size cannot overflow.
    const auto vertices = static_cast<std::size_t>(manifest.vertices);
    const auto indices = static_cast<std::size_t>(3 * manifest.triangles);
    // Three 96-byte vertices and one triangle give 24 + 288 + 12 = 324 bytes.
    const std::size_t expected = headerBytes + sizeof(CatalogVertex) * vertices + 4 * indices;
    // The size must match exactly, with no bytes to spare, and is compared before the signature is
    // read. All later reads rely on it. packLimit is needed as well, since 100,000 vertices of 96
    // bytes would already exceed it.
    if (mesh.size() > packLimit || mesh.size() != expected || std::memcmp(mesh.data(), "VMASSET1", 8) != 0) {
        throw Failure::mesh("layout");
    }
    // Four 32-bit fields follow the eight signature bytes and fill the 24-byte header; they must
    // agree with the manifest.
    if (u32At(mesh, 8) != 1 || u32At(mesh, 12) != vertices || u32At(mesh, 16) != indices ||
        u32At(mesh, 20) != 96) {
        throw Failure::mesh("counts");
    }
    for (std::size_t i = 0; i < vertices; ++i) {
        CatalogVertex v;
        // Copied out rather than read in place, because the byte span promises no alignment for
        // the vertex type.
        std::memcpy(&v, mesh.data() + headerBytes + i * sizeof(CatalogVertex), sizeof v);
        checkVertex(v);
    }
    const std::size_t indexStart = headerBytes + sizeof(CatalogVertex) * vertices;
    for (const auto& lod : manifest.lods) {
        // Offsets count indices, not bytes or triangles. lodKeepsTheRules has confined the range
        // to the index block.
        for (std::int64_t i = lod.indexOffset; i < lod.indexOffset + lod.indexCount; ++i) {
            const std::int64_t index = u32At(mesh, indexStart + static_cast<std::size_t>(i) * 4);
            // Indices are absolute within the pack, not relative to their level: with vertexOffset
            // 100 and vertexCount 50, only 100 to 149 are accepted.
            if (index < lod.vertexOffset || index >= lod.vertexOffset + lod.vertexCount) {
                throw Failure::mesh("index");
            }
        }
    }
    return manifest;
}

} // namespace velmora::DazirLandmarkAsset
