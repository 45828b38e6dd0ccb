#pragma once

#include "velmora/world/core/DazirPackLOD.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// The sea stacks' manifest ("zaravoded-sea-stack.json"): the pack's counts, the two levels of detail and the
// credit. Decoding only reads the keys; the rules are DazirLandmarkAsset's.
struct DazirLandmarkManifest {
    using LOD = DazirPackLOD;
    struct Source {
        std::string tool;
        std::string model;
        std::string worldID;

        friend bool operator==(const Source&, const Source&) = default;
    };

    static constexpr std::string_view resourceName = "zaravoded-sea-stack";

    std::int64_t version = 1;
    std::int64_t vertexStride = 96;
    std::int64_t vertices = 0;
    std::int64_t triangles = 0;
    std::vector<LOD> lods;
    std::string attribution;
    Source source;

    // Throws kit::JsonDecodingError (or the parser's error) when a key is missing or of the wrong type.
    static DazirLandmarkManifest decode(std::span<const std::uint8_t> bytes);
    std::string encoded() const;

    friend bool operator==(const DazirLandmarkManifest&, const DazirLandmarkManifest&) = default;
};

} // namespace velmora
