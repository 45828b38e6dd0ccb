#pragma once

#include "kit/foundation/Json.hpp"
#include "kit/simd/Simd.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

// One authored creature or object of the world catalog, as its manifest entry describes it. Catalog numbers
// 1 to 50 name the same species everywhere.
struct CatalogAsset {
    // A point light the asset carries.
    struct Glow {
        std::vector<float> position; // asset space
        std::vector<float> color;
        float power = 0;

        bool operator==(const Glow&) const = default;
    };

    // One level of detail: a range of the pack's index block and of its vertex block.
    struct LOD {
        std::int64_t indexOffset = 0;
        std::int64_t indexCount = 0;
        std::int64_t vertexOffset = 0;
        std::int64_t vertexCount = 0;
        std::vector<std::vector<float>> bounds; // minimum, then maximum, in asset space
        std::int64_t parts = 0;

        bool operator==(const LOD&) const = default;
    };

    std::int64_t number = 0;
    std::string id;
    std::string name;
    std::string nameEn;
    std::string zone;
    std::string behavior;
    std::vector<float> anchor;
    float scale = 1;
    float heading = 0;
    std::optional<std::vector<float>> groundNormal;
    std::optional<Glow> glow;
    std::vector<LOD> lods;

    bool operator==(const CatalogAsset&) const = default;

    // The middle of the first level's bounds, in asset space, not scaled.
    kit::Float3 center() const;
    // Half the diagonal of the first level's bounds times the scale: the bounding-sphere radius in planet
    // units.
    float radius() const;

    // Null when the asset keeps its rules (V vertices, T triangles in the pack); else the first broken rule.
    // Offsets are compared without adding them to the counts, so a damaged manifest with a huge offset is
    // refused instead of overflowing past the limit.
    std::optional<std::string> violation(std::int64_t vertices, std::int64_t triangles) const;
};

} // namespace velmora

template <> struct kit::JsonCoding<velmora::CatalogAsset::Glow> {
    static Json encode(const velmora::CatalogAsset::Glow& glow);
    static velmora::CatalogAsset::Glow decode(const Json& value, const std::string& path);
};

template <> struct kit::JsonCoding<velmora::CatalogAsset::LOD> {
    static Json encode(const velmora::CatalogAsset::LOD& lod);
    static velmora::CatalogAsset::LOD decode(const Json& value, const std::string& path);
};

template <> struct kit::JsonCoding<velmora::CatalogAsset> {
    static Json encode(const velmora::CatalogAsset& asset);
    static velmora::CatalogAsset decode(const Json& value, const std::string& path);
};
