#pragma once

#include "kit/simd/Simd.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace kit {

// An image a material samples: sRGB red, green, blue and a fourth byte that is never read, rows from the top.
struct SceneTexture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; // 4 bytes a pixel, rows packed
};

// How one element of a geometry is lit: metallic-roughness, double-sided. The diffuse colour is the texture
// (when given) or white, times the vertex colour.
struct SceneMaterial {
    float roughness = 0.5f;
    float metalness = 0;
    std::shared_ptr<const SceneTexture> diffuseTexture;
    // How opaque the surface is: 1 solid; below 1 it is blended over what lies behind, after the solid parts.
    float transparency = 1;
    bool writesDepth = true;
    // Emitted light as a multiple of the diffuse colour; 0 emits nothing.
    float emission = 0;
};

// Triangles over one list of interleaved vertices, one material per element.
struct SceneGeometry {
    // 64 bytes: position xyz (w 1), normal xyz (w 0), colour rgba, texture coordinate uv, 8 unused bytes.
    struct Vertex {
        Float4 position;
        Float4 normal;
        Float4 color;
        Float2 uv;
        Float2 unused;
    };
    struct Element {
        std::vector<std::uint32_t> indices; // three per triangle
        SceneMaterial material;
    };

    std::vector<Vertex> vertices;
    std::vector<Element> elements;
};

static_assert(sizeof(SceneGeometry::Vertex) == 64, "scene vertices are 64-byte records");

} // namespace kit
