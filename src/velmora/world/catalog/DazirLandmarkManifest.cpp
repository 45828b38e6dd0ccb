/*
 * Turns the manifest's JSON bytes into a struct and back, using the same keys in both directions,
 * so encoded output can be decoded again. Values are carried over unchecked, negative counts or an
 * empty list of levels included.
 */
#include "velmora/world/catalog/DazirLandmarkManifest.hpp"

#include "kit/foundation/Json.hpp"
#include "kit/foundation/JsonReader.hpp"

namespace velmora {

using kit::Json;

DazirLandmarkManifest DazirLandmarkManifest::decode(std::span<const std::uint8_t> bytes)
{
    // The text is viewed in place with its length from the span, so the bytes need no terminating
    // zero.
    const Json json =
        kit::parseJson(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    const kit::JsonReader reader(json);
    DazirLandmarkManifest manifest;
    // The first missing or mistyped key throws, so a half-filled manifest never reaches the
    // caller.
    manifest.version = reader.required<std::int64_t>("version");
    manifest.vertexStride = reader.required<std::int64_t>("vertexStride");
    manifest.vertices = reader.required<std::int64_t>("vertices");
    manifest.triangles = reader.required<std::int64_t>("triangles");
    const auto lods = reader.required<std::vector<Json>>("lods");
    for (std::size_t i = 0; i < lods.size(); ++i) {
        // Each level's reader gets its indexed path, so an error can point at the entry concerned,
        // index 1 for the second level.
        const kit::JsonReader lod(lods[i], kit::jsonIndexPath(reader.keyPath("lods"), i));
        LOD level = LOD::decode(lod);
        manifest.lods.push_back(std::move(level));
    }
    manifest.attribution = reader.required<std::string>("attribution");
    const Json sourceObject = reader.required<Json>("source"); // the reader keeps a reference
    const kit::JsonReader source(sourceObject, reader.keyPath("source"));
    manifest.source.tool = source.required<std::string>("tool");
    manifest.source.model = source.required<std::string>("model");
    manifest.source.worldID = source.required<std::string>("worldID");
    return manifest;
}

std::string DazirLandmarkManifest::encoded() const
{
    // Starting from an explicit array keeps this value a list even when there are no levels.
    Json levels = Json::array();
    for (const LOD& lod : lods) {
        levels.push_back(lod.encoded());
    }
    const Json json{
        {"version", version},
        {"vertexStride", vertexStride},
        {"vertices", vertices},
        {"triangles", triangles},
        {"lods", levels},
        {"attribution", attribution},
        {"source", Json{{"tool", source.tool}, {"model", source.model}, {"worldID", source.worldID}}}};
    return kit::encodeJson(json, kit::JsonStyle::pretty);
}

} // namespace velmora
