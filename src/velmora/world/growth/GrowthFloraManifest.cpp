/*
 * Reads and writes the flora manifest and decides whether its numbers may be used for indexing.
 * Decoding fills the structure with whatever well-typed values the JSON holds; valid() then tests
 * the counts and each level's ranges against the pack's totals. A caller must run valid() before
 * using offsets, counts or bounds, since decode() lets negative or oversized ones through.
 */
#include "velmora/world/growth/GrowthFloraManifest.hpp"

#include "kit/foundation/Json.hpp"
#include "kit/foundation/JsonReader.hpp"

#include <cmath>

namespace velmora {

using kit::Json;

namespace {

// Offsets and counts come from the file: compared as offset ≤ limit − count, never summed, so no value can
// overflow its way past the check.
bool fits(std::int64_t offset, std::int64_t count, std::int64_t limit)
{
    // The order of the tests matters: once count <= limit holds, limit - count cannot be negative.
    // With a limit of 300 and a count of 120, the last offset that fits is 180.
    return offset >= 0 && count >= 0 && count <= limit && offset <= limit - count;
}

// Checks the shape, two corners of three numbers, and that the numbers are finite. Which corner is
// the smaller isn't tested; a radius taken from their squared differences is the same either way.
bool boundsValid(const std::vector<std::vector<double>>& bounds)
{
    if (bounds.size() != 2) {
        return false;
    }
    for (const auto& corner : bounds) {
        if (corner.size() != 3) {
            return false;
        }
        for (const double v : corner) {
            if (!std::isfinite(v)) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

GrowthFloraManifest GrowthFloraManifest::decode(std::span<const std::uint8_t> bytes)
{
    const Json json =
        kit::parseJson(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    const kit::JsonReader reader(json);
    GrowthFloraManifest manifest;
    manifest.version = reader.required<std::int64_t>("version");
    manifest.vertexStride = reader.required<std::int64_t>("vertexStride");
    manifest.vertices = reader.required<std::int64_t>("vertices");
    manifest.triangles = reader.required<std::int64_t>("triangles");
    const auto species = reader.required<std::vector<Json>>("species");
    // Species keep their order in the file, because their position is the number by which meshes,
    // kinds and radii are looked up.
    for (std::size_t s = 0; s < species.size(); ++s) {
        const kit::JsonReader one(species[s], kit::jsonIndexPath(reader.keyPath("species"), s));
        Species decoded;
        decoded.id = one.required<std::string>("id");
        decoded.kind = one.required<std::string>("kind");
        const auto lods = one.required<std::vector<Json>>("lods");
        for (std::size_t i = 0; i < lods.size(); ++i) {
            const kit::JsonReader lod(lods[i], kit::jsonIndexPath(one.keyPath("lods"), i));
            // A level's keys are left to DazirPackLOD, which also writes them in encoded(), so
            // both directions agree on them in one place.
            LOD level = LOD::decode(lod);
            decoded.lods.push_back(std::move(level));
        }
        manifest.species.push_back(std::move(decoded));
    }
    return manifest;
}

// The keys must stay the ones decode() requires, or a manifest written here could not be read
// back.
std::string GrowthFloraManifest::encoded() const
{
    Json list = Json::array();
    for (const Species& one : species) {
        Json levels = Json::array();
        for (const LOD& lod : one.lods) {
            levels.push_back(lod.encoded());
        }
        list.push_back(Json{{"id", one.id}, {"kind", one.kind}, {"lods", levels}});
    }
    const Json json{{"version", version},
                    {"vertexStride", vertexStride},
                    {"vertices", vertices},
                    {"triangles", triangles},
                    {"species", list}};
    return kit::encodeJson(json, kit::JsonStyle::pretty);
}

bool GrowthFloraManifest::valid() const
{
    // The vertex count has a fixed ceiling, but the triangle count has none, which is why the
    // product below needs its own check.
    if (version != 1 || vertexStride != 96 || vertices < 1 || vertices > maximumVertices || triangles < 1 ||
        species.empty()) {
        return false;
    }
    std::int64_t indexLimit = 0;
    // Three indices make a triangle, so this is the number of indices in the pack. Passing here
    // also means that later code may compute 3 * triangles without overflow.
    if (__builtin_mul_overflow(triangles, std::int64_t{3}, &indexLimit)) {
        return false;
    }
    for (const Species& one : species) {
        // Exactly two, because users of the levels pick position 0 or 1 without testing the size.
        if (one.lods.size() != 2) {
            return false;
        }
        for (const LOD& lod : one.lods) {
            // An index range must hold whole triangles and at least one of them. Offsets and
            // counts are in indices, not bytes: with 100 triangles the limit is 300, so offset 180
            // with count 120 just fits, while offset 183 does not.
            if (lod.indexCount < 1 || lod.indexCount % 3 != 0 ||
                !fits(lod.indexOffset, lod.indexCount, indexLimit) ||
                !fits(lod.vertexOffset, lod.vertexCount, vertices) || !boundsValid(lod.bounds)) {
                return false;
            }
        }
    }
    return true;
}

} // namespace velmora
