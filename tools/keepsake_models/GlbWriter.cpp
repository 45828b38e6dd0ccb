/*
 * Packs coloured triangle parts into one in-memory glTF binary: a header, a JSON chunk that
 * describes the mesh, and a chunk of raw vertex and index data. `writeGlb` walks the parts once,
 * appending each one's arrays to a shared byte string and recording where they landed as views and
 * accessors. The JSON is assembled only after that walk, because it needs the finished lists and
 * the final size of the byte string. The lengths in the header come last, once both chunks are
 * padded.
 */
#include "GlbWriter.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>

namespace keepsake_models {

namespace {

using Json = nlohmann::json;

// These numbers are fixed by glTF, which takes them from OpenGL, and go into the JSON as they are.
constexpr int arrayBuffer = 34962;
constexpr int elementArrayBuffer = 34963;
constexpr int floatComponent = 5126;
constexpr int unsignedShortComponent = 5123;

// Shifting out the low byte first gives the order GLB requires on any host: 548 (0x224) becomes
// the bytes 24 02 00 00.
void appendLittleEndian32(std::string& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

// Returns where the values start; the padding after them is not part of the view's length. Three
// 16-bit indices take 6 bytes and get 2 of padding, so the next float array starts on a multiple
// of 4 as its accessor needs. The values are copied in the host's byte order, so a little-endian
// host is assumed.
template <class T> std::size_t appendAligned(std::string& binary, const std::vector<T>& values)
{
    const std::size_t offset = binary.size();
    const std::size_t bytes = values.size() * sizeof(T);
    binary.resize(offset + bytes);
    std::memcpy(binary.data() + offset, values.data(), bytes);
    while (binary.size() % 4 != 0) {
        binary.push_back('\0');
    }
    return offset;
}

// Finds the smallest or largest x, y and z of a flat xyz list; `i % 3` picks the axis. The list
// must not be empty, or the starting extremes come back with the minimum above the maximum.
Json bounds(const std::vector<float>& positions, bool maximum)
{
    std::array<float, 3> result{};
    result.fill(maximum ? std::numeric_limits<float>::lowest() : std::numeric_limits<float>::max());
    for (std::size_t i = 0; i < positions.size(); ++i) {
        float& slot = result[i % 3];
        slot = maximum ? std::max(slot, positions[i]) : std::min(slot, positions[i]);
    }
    return Json::array({result[0], result[1], result[2]});
}

} // namespace

std::string writeGlb(const std::string& name, const std::vector<MeshPart>& parts)
{
    Json accessors = Json::array();
    Json views = Json::array();
    Json primitives = Json::array();
    Json materials = Json::array();
    std::string binary;
    auto addView = [&](std::size_t offset, std::size_t length, int target) {
        views.push_back({{"buffer", 0}, {"byteOffset", offset}, {"byteLength", length}, {"target", target}});
        return views.size() - 1;
    };
    for (const MeshPart& part : parts) {
        const std::size_t vertexCount = part.positions.size() / 3;
        const std::size_t positionView = addView(appendAligned(binary, part.positions),
                                                 part.positions.size() * sizeof(float), arrayBuffer);
        const std::size_t normalView =
            addView(appendAligned(binary, part.normals), part.normals.size() * sizeof(float), arrayBuffer);
        const std::size_t indexView =
            addView(appendAligned(binary, part.indices), part.indices.size() * sizeof(std::uint16_t),
                    elementArrayBuffer);
        // glTF requires `min` and `max` on position accessors, which is why only this one carries
        // them.
        accessors.push_back({{"bufferView", positionView},
                             {"componentType", floatComponent},
                             {"count", vertexCount},
                             {"type", "VEC3"},
                             {"min", bounds(part.positions, false)},
                             {"max", bounds(part.positions, true)}});
        accessors.push_back({{"bufferView", normalView},
                             {"componentType", floatComponent},
                             {"count", vertexCount},
                             {"type", "VEC3"}});
        accessors.push_back({{"bufferView", indexView},
                             {"componentType", unsignedShortComponent},
                             {"count", part.indices.size()},
                             {"type", "SCALAR"}});
        // Each part adds exactly three accessors, in the order positions, normals, indices. For
        // the second part the list now holds 6, so `first` is 3 and the indices are accessor 5.
        const std::size_t first = accessors.size() - 3;
        materials.push_back(
            {{"pbrMetallicRoughness",
              {{"baseColorFactor", part.colour}, {"metallicFactor", 0.0}, {"roughnessFactor", 0.8}}}});
        primitives.push_back({{"attributes", {{"POSITION", first}, {"NORMAL", first + 1}}},
                              {"indices", first + 2},
                              {"material", materials.size() - 1},
                              {"mode", 4}});
    }
    // `Json::array` is spelled out because nlohmann turns a brace list made up of name and value
    // pairs into an object.
    Json document = {
        {"asset", {{"version", "2.0"}, {"generator", "Sorelle keepsake_models"}}},
        {"scene", 0},
        {"scenes", Json::array({{{"nodes", Json::array({0})}}})},
        {"nodes", Json::array({{{"mesh", 0}, {"name", name}}})},
        {"meshes", Json::array({{{"name", name}, {"primitives", primitives}}})},
        {"materials", materials},
        {"accessors", accessors},
        {"bufferViews", views},
        {"buffers", Json::array({{{"byteLength", binary.size()}}})},
    };
    std::string json = document.dump();
    // JSON is padded with spaces, which a parser skips; zeros would not be valid there. This must
    // come before the lengths are written.
    while (json.size() % 4 != 0) {
        json.push_back(' ');
    }
    std::string out = "glTF";
    appendLittleEndian32(out, 2);
    // The total counts the 12-byte header and an 8-byte header per chunk: 400 bytes of JSON and
    // 120 of data give 548.
    appendLittleEndian32(out, static_cast<std::uint32_t>(12 + 8 + json.size() + 8 + binary.size()));
    appendLittleEndian32(out, static_cast<std::uint32_t>(json.size()));
    out += "JSON";
    out += json;
    appendLittleEndian32(out, static_cast<std::uint32_t>(binary.size()));
    // The explicit length keeps the zero byte, at which a plain string append would stop.
    out.append("BIN\0", 4);
    out += binary;
    return out;
}

} // namespace keepsake_models
