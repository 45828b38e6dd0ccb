/*
 * Assembles small GLB files in memory. Views are appended to one byte vector while the matching
 * JSON entries go into lists, and each add method returns the new entry's index for later entries
 * to refer to. bytes declares the buffer and hands both parts to container, which pads them and
 * writes the header and chunks. Both parts are public, so a test can alter them before calling
 * bytes, which belongs after the last view.
 */
#pragma once

#include "../PngWriter.hpp"
#include "kit/foundation/Json.hpp"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace testing_support {

// Builds the binary glTF files the keepsake reader tests read: a JSON chunk and a BIN chunk, every buffer
// view laid into the one BIN chunk on a 4-byte boundary.
class GlbWriter {
  public:
    kit::Json json = kit::Json::object();
    std::vector<std::uint8_t> bin;

    GlbWriter() { json["asset"] = {{"version", "2.0"}}; }

    int addView(const void* data, std::size_t size)
    {
        // Padding goes in before the offset is taken and is not part of any view's length. After
        // three 16-bit indices (6 bytes), two zeros follow and the next view starts at 8.
        while (bin.size() % 4 != 0) {
            bin.push_back(0);
        }
        const std::size_t offset = bin.size();
        bin.resize(offset + size);
        std::memcpy(bin.data() + offset, data, size);
        return append("bufferViews", {{"buffer", 0}, {"byteOffset", offset}, {"byteLength", size}});
    }

    int addFloats(const std::vector<float>& values, const char* type)
    {
        // Any type other than VEC2 and VEC3 counts as one component. Twelve floats as VEC3 give a
        // count of 4.
        const int components = std::string(type) == "VEC2" ? 2 : std::string(type) == "VEC3" ? 3 : 1;
        const int view = addView(values.data(), values.size() * 4);
        return append("accessors", {{"bufferView", view},
                                    {"componentType", 5126},
                                    {"count", values.size() / components},
                                    {"type", type}});
    }

    int addIndices(const std::vector<std::uint16_t>& values)
    {
        const int view = addView(values.data(), values.size() * 2);
        return append(
            "accessors",
            {{"bufferView", view}, {"componentType", 5123}, {"count", values.size()}, {"type", "SCALAR"}});
    }

    // A mesh of one triangle primitive; returns the mesh index.
    int addMesh(const std::vector<float>& positions, const std::vector<std::uint16_t>& indices = {},
                kit::Json extra = kit::Json::object())
    {
        kit::Json primitive = {{"attributes", {{"POSITION", addFloats(positions, "VEC3")}}}};
        if (!indices.empty()) {
            primitive["indices"] = addIndices(indices);
        }
        // Extras are applied last and replace whole keys: an "attributes" entry here drops the
        // POSITION attribute set above, though its accessor stays in the list.
        for (auto& [key, value] : extra.items()) {
            primitive[key] = value;
        }
        return append("meshes", {{"primitives", kit::Json::array({primitive})}});
    }

    int addNode(kit::Json node) { return append("nodes", std::move(node)); }

    int append(const char* list, kit::Json entry)
    {
        if (!json.contains(list)) {
            json[list] = kit::Json::array();
        }
        json[list].push_back(std::move(entry));
        // Entries are only ever appended, so an index handed out earlier stays valid.
        return static_cast<int>(json[list].size()) - 1;
    }

    std::vector<std::uint8_t> bytes()
    {
        // A "buffers" list the test has set is kept, which allows a declared length that differs
        // from the data. The length written here is the one before the chunk's padding.
        if (!bin.empty() && !json.contains("buffers")) {
            json["buffers"] = kit::Json::array({{{"byteLength", bin.size()}}});
        }
        return container(json.dump(), bin);
    }

    static void put32(std::vector<std::uint8_t>& out, std::uint32_t value)
    {
        // Lowest byte first, as GLB requires: 0x4E4F534A comes out as the characters "JSON".
        for (int shift = 0; shift < 32; shift += 8) {
            out.push_back(static_cast<std::uint8_t>(value >> shift));
        }
    }

    // A GLB of a JSON text and BIN bytes (no BIN chunk when empty), each padded to 4 bytes.
    static std::vector<std::uint8_t> container(std::string text, std::vector<std::uint8_t> binary)
    {
        // The JSON chunk is padded with spaces, which a parser skips as white space; zeros would
        // not be valid JSON text.
        while (text.size() % 4 != 0) {
            text.push_back(' ');
        }
        while (binary.size() % 4 != 0) {
            binary.push_back(0);
        }
        std::vector<std::uint8_t> out;
        put32(out, 0x46546C67);
        put32(out, 2);
        // Holds the place of the total length, which is known only at the end and is copied over
        // byte 8. With 20 bytes of JSON and 6 of binary it becomes 12 + 8 + 20 + 8 + 8 = 56.
        put32(out, 0);
        put32(out, static_cast<std::uint32_t>(text.size()));
        put32(out, 0x4E4F534A);
        out.insert(out.end(), text.begin(), text.end());
        if (!binary.empty()) {
            put32(out, static_cast<std::uint32_t>(binary.size()));
            put32(out, 0x004E4942);
            out.insert(out.end(), binary.begin(), binary.end());
        }
        const auto length = static_cast<std::uint32_t>(out.size());
        std::memcpy(out.data() + 8, &length, 4);
        return out;
    }
};

// An 8-bit RGBA PNG.
inline std::vector<std::uint8_t> rgbaPng(std::uint32_t width, std::uint32_t height,
                                         const std::vector<std::uint8_t>& rgba)
{
    const std::string bytes = png::encode(width, height, rgba, 4);
    return {bytes.begin(), bytes.end()};
}

} // namespace testing_support
