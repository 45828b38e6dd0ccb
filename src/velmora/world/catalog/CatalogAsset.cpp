/*
 * Converts catalog assets to and from JSON, checks their values against the pack they point into,
 * and derives a centre and radius from their bounds. Decoding looks at the presence and type of
 * the float fields, not at their lengths or ranges, so a decoded asset can still break the rules.
 * The order is therefore decode, then violation() with the pack's totals, and center() or radius()
 * only once that has returned null.
 */
#include "velmora/world/catalog/CatalogAsset.hpp"

#include "kit/foundation/JsonReader.hpp"

#include <cmath>

namespace velmora {

namespace {

using kit::Json;
using kit::JsonReader;

float decodeFloat(const Json& value, const std::string& path)
{
    return static_cast<float>(kit::fromJson<double>(value, path));
}

std::vector<float> decodeFloats(const Json& value, const std::string& path)
{
    // The length is left open here, so an array of two or four numbers decodes without error;
    // finiteTriple and glowViolation settle the count later.
    if (!value.is_array()) {
        kit::json_detail::throwWrongType(value, path, "array");
    }
    std::vector<float> result;
    result.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        // Each element gets its own path, so a decoding error can point at the one bad number and
        // not just at the array.
        result.push_back(decodeFloat(value[i], kit::jsonIndexPath(path, i)));
    }
    return result;
}

float requiredFloat(const JsonReader& reader, std::string_view key)
{
    const Json* value = reader.find(key);
    if (value == nullptr) {
        throw kit::JsonDecodingError(reader.keyPath(key), "missing");
    }
    return decodeFloat(*value, reader.keyPath(key));
}

std::vector<float> requiredFloats(const JsonReader& reader, std::string_view key)
{
    const Json* value = reader.find(key);
    if (value == nullptr) {
        throw kit::JsonDecodingError(reader.keyPath(key), "missing");
    }
    return decodeFloats(*value, reader.keyPath(key));
}

Json encodeFloats(const std::vector<float>& values)
{
    Json array = Json::array();
    for (const float value : values) {
        // Widening a float to double is exact, and decodeFloat narrows it back, so the conversion
        // itself loses nothing.
        array.push_back(static_cast<double>(value));
    }
    return array;
}

bool finiteTriple(const std::vector<float>& values)
{
    // The size test has to come first: it short-circuits the three element reads, which have no
    // bounds check of their own.
    return values.size() == 3 && std::isfinite(values[0]) && std::isfinite(values[1]) &&
           std::isfinite(values[2]);
}

// True when offset + count stays within the limit, decided without forming the sum: both values come from
// the file, and a huge offset must fail the check, not wrap past it.
bool rangeFits(std::int64_t offset, std::int64_t count, std::int64_t limit)
{
    // With a limit of 100 and a count of 12, the last offset that fits is 88, so 90 fails. The
    // first test keeps limit - count from going negative, and callers must already have refused
    // negative offsets and counts.
    return count <= limit && offset <= limit - count;
}

std::optional<std::string> glowViolation(const CatalogAsset::Glow& glow)
{
    if (!finiteTriple(glow.position)) {
        return "glow position";
    }
    if (glow.color.size() != 3) {
        return "glow color";
    }
    for (const float component : glow.color) {
        // −0.0 compares equal to 0 and passes; any colour below zero does not.
        if (!std::isfinite(component) || component < 0) {
            return "glow color";
        }
    }
    if (!std::isfinite(glow.power) || glow.power < 0 || glow.power > 4) {
        return "glow power";
    }
    return std::nullopt;
}

std::optional<std::string> lodViolation(const CatalogAsset::LOD& lod, std::int64_t vertices,
                                        std::int64_t triangles)
{
    // Comes before the range checks because rangeFits relies on these signs. Counts start at 1, so
    // an empty level is refused as well.
    if (lod.indexOffset < 0 || lod.indexCount < 1 || lod.vertexOffset < 0 || lod.vertexCount < 1) {
        return "lod range";
    }
    if (lod.indexCount % 3 != 0) {
        return "lod index count";
    }
    if (!rangeFits(lod.vertexOffset, lod.vertexCount, vertices)) {
        return "lod vertex range";
    }
    // The limit is in indices, three per triangle: a pack of 10 triangles holds 30, so offset 24
    // with count 6 just fits and offset 27 with count 6 does not.
    if (!rangeFits(lod.indexOffset, lod.indexCount, 3 * triangles)) {
        return "lod index range";
    }
    if (lod.bounds.size() != 2 || !finiteTriple(lod.bounds[0]) || !finiteTriple(lod.bounds[1])) {
        return "lod bounds";
    }
    return std::nullopt;
}

} // namespace

kit::Float3 CatalogAsset::center() const
{
    // at() throws std::out_of_range for an asset without levels, but the reads of the corners
    // below are unchecked. They rely on the two finite triples that lodViolation demands.
    const auto& b = lods.at(0).bounds;
    return {(b[0][0] + b[1][0]) / 2, (b[0][1] + b[1][1]) / 2, (b[0][2] + b[1][2]) / 2};
}

float CatalogAsset::radius() const
{
    // Corners from (-1, -2, -2) to (1, 2, 2) differ by 2, 4 and 4, a diagonal of 6; half of that
    // at scale 0.5 gives 1.5. The differences are squared, so the order of the corners does not
    // affect the result.
    const auto& b = lods.at(0).bounds;
    const float dx = b[1][0] - b[0][0];
    const float dy = b[1][1] - b[0][1];
    const float dz = b[1][2] - b[0][2];
    return std::sqrt(dx * dx + dy * dy + dz * dz) / 2 * scale;
}

std::optional<std::string> CatalogAsset::violation(std::int64_t vertices, std::int64_t triangles) const
{
    // The checks run in a fixed order and stop at the first failure, so an asset with several
    // broken rules reports just the earliest one.
    if (!finiteTriple(anchor)) {
        return "anchor";
    }
    if (!std::isfinite(scale) || !(scale > 0)) {
        return "scale";
    }
    if (!std::isfinite(heading)) {
        return "heading";
    }
    if (groundNormal) {
        const auto& n = *groundNormal;
        // Only a lower bound on the length: (0, 0.8, 0) is refused, while (0, 2, 0) passes. Code
        // that needs a unit vector cannot take that from this check.
        if (!finiteTriple(n) || !(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) > 0.9f)) {
            return "ground normal";
        }
    }
    if (glow) {
        if (auto broken = glowViolation(*glow)) {
            return broken;
        }
    }
    // Exactly two levels are required, which also guarantees the first level that center() and
    // radius() read.
    if (lods.size() != 2) {
        return "lod count";
    }
    for (const LOD& lod : lods) {
        // Both levels are measured against the totals of the whole pack, because their offsets
        // count from the start of the shared blocks. Nothing here compares the two ranges with
        // each other.
        if (auto broken = lodViolation(lod, vertices, triangles)) {
            return broken;
        }
    }
    return std::nullopt;
}

} // namespace velmora

using velmora::CatalogAsset;
using velmora::decodeFloats;
using velmora::encodeFloats;
using velmora::requiredFloat;
using velmora::requiredFloats;

// These members belong to specialisations of a kit template, so they must be defined in a
// namespace that encloses kit, which velmora does not. Inside them unqualified names are looked up
// in kit, hence the bare Json, toJson and JsonDecodingError.
kit::Json kit::JsonCoding<CatalogAsset::Glow>::encode(const CatalogAsset::Glow& glow)
{
    return Json{{"position", encodeFloats(glow.position)},
                {"color", encodeFloats(glow.color)},
                {"power", static_cast<double>(glow.power)}};
}

CatalogAsset::Glow kit::JsonCoding<CatalogAsset::Glow>::decode(const Json& value, const std::string& path)
{
    const JsonReader reader(value, path);
    CatalogAsset::Glow glow;
    glow.position = requiredFloats(reader, "position");
    glow.color = requiredFloats(reader, "color");
    glow.power = requiredFloat(reader, "power");
    return glow;
}

kit::Json kit::JsonCoding<CatalogAsset::LOD>::encode(const CatalogAsset::LOD& lod)
{
    Json bounds = Json::array();
    for (const auto& corner : lod.bounds) {
        bounds.push_back(encodeFloats(corner));
    }
    return Json{{"indexOffset", lod.indexOffset},
                {"indexCount", lod.indexCount},
                {"vertexOffset", lod.vertexOffset},
                {"vertexCount", lod.vertexCount},
                {"bounds", bounds},
                {"parts", lod.parts}};
}

CatalogAsset::LOD kit::JsonCoding<CatalogAsset::LOD>::decode(const Json& value, const std::string& path)
{
    const JsonReader reader(value, path);
    CatalogAsset::LOD lod;
    lod.indexOffset = reader.required<std::int64_t>("indexOffset");
    lod.indexCount = reader.required<std::int64_t>("indexCount");
    lod.vertexOffset = reader.required<std::int64_t>("vertexOffset");
    lod.vertexCount = reader.required<std::int64_t>("vertexCount");
    // The path is kept in a variable because the missing-key error, the wrong-type error and the
    // path of each corner are all built from it.
    const std::string boundsPath = reader.keyPath("bounds");
    const Json* bounds = reader.find("bounds");
    if (bounds == nullptr) {
        throw JsonDecodingError(boundsPath, "missing");
    }
    if (!bounds->is_array()) {
        json_detail::throwWrongType(*bounds, boundsPath, "array");
    }
    // Takes however many corners the array holds; lodViolation later insists on two, with three
    // finite numbers each.
    for (std::size_t i = 0; i < bounds->size(); ++i) {
        lod.bounds.push_back(decodeFloats((*bounds)[i], jsonIndexPath(boundsPath, i)));
    }
    lod.parts = reader.required<std::int64_t>("parts");
    return lod;
}

kit::Json kit::JsonCoding<CatalogAsset>::encode(const CatalogAsset& asset)
{
    Json object{{"number", asset.number},
                {"id", asset.id},
                {"name", asset.name},
                {"nameEn", asset.nameEn},
                {"zone", asset.zone},
                {"behavior", asset.behavior},
                {"anchor", encodeFloats(asset.anchor)},
                {"scale", static_cast<double>(asset.scale)},
                {"heading", static_cast<double>(asset.heading)},
                {"lods", toJson(asset.lods)}};
    // An unset optional is left out of the object and not written as null. Decoding then finds no
    // key and leaves the field unset, which keeps the two assets equal.
    if (asset.groundNormal) {
        object["groundNormal"] = encodeFloats(*asset.groundNormal);
    }
    if (asset.glow) {
        object["glow"] = toJson(*asset.glow);
    }
    return object;
}

CatalogAsset kit::JsonCoding<CatalogAsset>::decode(const Json& value, const std::string& path)
{
    const JsonReader reader(value, path);
    // Filled as a local and returned at the end, so an exception on the way never leaves the
    // caller with a half-read asset.
    CatalogAsset asset;
    asset.number = reader.required<std::int64_t>("number");
    asset.id = reader.required<std::string>("id");
    asset.name = reader.required<std::string>("name");
    asset.nameEn = reader.required<std::string>("nameEn");
    asset.zone = reader.required<std::string>("zone");
    asset.behavior = reader.required<std::string>("behavior");
    asset.anchor = requiredFloats(reader, "anchor");
    asset.scale = requiredFloat(reader, "scale");
    asset.heading = requiredFloat(reader, "heading");
    // Only an absent key is skipped here. Any value that find returns must be an array of numbers,
    // or decoding fails.
    if (const Json* normal = reader.find("groundNormal")) {
        asset.groundNormal = decodeFloats(*normal, reader.keyPath("groundNormal"));
    }
    asset.glow = reader.optional<CatalogAsset::Glow>("glow");
    asset.lods = reader.required<std::vector<CatalogAsset::LOD>>("lods");
    return asset;
}
