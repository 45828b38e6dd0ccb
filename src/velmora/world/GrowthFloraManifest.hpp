#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// "growth-flora.json": the counts of the flora pack and every species' two levels of detail. Decoding only
// reads the keys; `valid()` holds the rules.
struct GrowthFloraManifest {
    struct LOD {
        std::int64_t indexOffset = 0;
        std::int64_t indexCount = 0;
        std::int64_t vertexOffset = 0;
        std::int64_t vertexCount = 0;
        std::vector<std::vector<double>> bounds; // two opposite corners

        friend bool operator==(const LOD&, const LOD&) = default;
    };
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
