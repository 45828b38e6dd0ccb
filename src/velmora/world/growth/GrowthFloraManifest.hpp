#pragma once

#include "velmora/world/core/DazirPackLOD.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// "growth-flora.json": the counts of the flora pack and every species' two levels of detail. Decoding only
// reads the keys; `valid()` holds the rules.
struct GrowthFloraManifest {
    using LOD = DazirPackLOD;
    struct Species {
        std::string id;
        std::string kind; // "tree", "butterfly", anything else a flowering plant
        std::vector<LOD> lods;

        friend bool operator==(const Species&, const Species&) = default;
    };

    static constexpr std::string_view resourceName = "growth-flora";
    static constexpr std::int64_t maximumVertices = 999'999;

    std::int64_t version = 1;
    std::int64_t vertexStride = 96;
    std::int64_t vertices = 0;
    std::int64_t triangles = 0;
    std::vector<Species> species;

    // Throws kit::JsonDecodingError (or the parser's error) for a missing key or a wrong type.
    static GrowthFloraManifest decode(std::span<const std::uint8_t> bytes);
    std::string encoded() const;

    // Every rule holds; sums and products of file values that cannot be represented fail their rule.
    bool valid() const;

    friend bool operator==(const GrowthFloraManifest&, const GrowthFloraManifest&) = default;
};

} // namespace velmora
