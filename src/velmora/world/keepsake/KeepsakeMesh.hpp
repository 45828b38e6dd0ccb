#pragma once

#include "kit/simd/Simd.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace velmora {

// A keepsake model ready to upload: one vertex list, one triangle index list and at most one base-colour
// texture, standing on y = 0, one unit tall and centred on the vertical axis.
struct KeepsakeMesh {
    // 48 bytes as the keepsake shaders read them: position xyz + u, normal xyz + v, base colour rgb + the
    // textured flag (1 when the vertex samples the model's texture).
    struct Vertex {
        kit::Float4 position;
        kit::Float4 normal;
        kit::Float4 color;

        bool operator==(const Vertex&) const = default;
    };

    // Rows from the image's top downwards, sRGB red, green, blue, alpha (always 255).
    struct Texture {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> pixels;

        bool operator==(const Texture&) const = default;
    };

    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;
    std::optional<Texture> texture;
    float footprint = 0; // largest distance of a used vertex from the vertical axis
    kit::Float3 minimum; // over the used vertices
    kit::Float3 maximum;
};

static_assert(sizeof(KeepsakeMesh::Vertex) == 48, "the keepsake vertex buffer needs 48 packed bytes");

} // namespace velmora
