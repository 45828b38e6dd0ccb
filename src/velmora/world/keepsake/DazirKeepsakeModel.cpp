/*
 * Uploads a parsed keepsake mesh to the GPU as a vertex buffer, an index buffer and, if it has an
 * image, a texture with all its mip levels. The levels are computed on the CPU: bytes are decoded
 * from sRGB through a table, averaged as linear light and encoded again. Construction either
 * completes or throws, in which case the buffers already made are released with the members, so no
 * half-built model gets out.
 */
#include "velmora/world/keepsake/DazirKeepsakeModel.hpp"

#include "kit/gpu/Buffer.hpp"
#include "kit/gpu/Device.hpp"
#include "kit/gpu/Texture.hpp"
#include "velmora/world/core/DazirRendererError.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace velmora {

namespace {

using Texture = KeepsakeMesh::Texture;

// The sRGB decoding curve for each possible byte, so that filtering costs a lookup instead of a
// power. Bytes 0 to 10 fall on the straight part, since 10 / 255 is about 0.039; from 11 on the
// power applies.
std::array<float, 256> linearTable()
{
    std::array<float, 256> table{};
    for (int i = 0; i < 256; ++i) {
        const float c = static_cast<float>(i) / 255;
        table[static_cast<std::size_t>(i)] =
            c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
    }
    return table;
}

// The reverse of the table, rounded to the nearest byte. Two black and two white texels average to
// 0.5 in linear light, which becomes 188 here; averaging the bytes themselves would give about 128
// and darken the distant levels.
std::uint8_t encoded(float linear)
{
    const float l = std::clamp(linear, 0.0f, 1.0f);
    const float s = l <= 0.0031308f ? l * 12.92f : 1.055f * std::pow(l, 0.41666666f) - 0.055f;
    return static_cast<std::uint8_t>(std::clamp(std::round(s * 255), 0.0f, 255.0f));
}

Texture halve(const Texture& above, const std::array<float, 256>& linear)
{
    Texture level;
    level.width = std::max(1, above.width / 2);
    level.height = std::max(1, above.height / 2);
    level.pixels.resize(static_cast<std::size_t>(level.width) * static_cast<std::size_t>(level.height) * 4);
    auto at = [&](int x, int y, int channel) {
        // The clamp matters once a side has shrunk to 1. For a 4 × 1 level the block also asks for
        // row 1 and gets row 0 again, so both texels count twice and dividing by four still gives
        // their average.
        const int cx = std::min(x, above.width - 1), cy = std::min(y, above.height - 1);
        return linear[above.pixels[(static_cast<std::size_t>(cy) * static_cast<std::size_t>(above.width) +
                                    static_cast<std::size_t>(cx)) *
                                       4 +
                                   static_cast<std::size_t>(channel)]];
    };
    for (int y = 0; y < level.height; ++y) {
        for (int x = 0; x < level.width; ++x) {
            const std::size_t out = (static_cast<std::size_t>(y) * static_cast<std::size_t>(level.width) +
                                     static_cast<std::size_t>(x)) *
                                    4;
            for (int c = 0; c < 3; ++c) {
                const float sum = at(2 * x, 2 * y, c) + at(2 * x + 1, 2 * y, c) + at(2 * x, 2 * y + 1, c) +
                                  at(2 * x + 1, 2 * y + 1, c);
                level.pixels[out + static_cast<std::size_t>(c)] = encoded(sum / 4);
            }
            level.pixels[out + 3] = 255;
        }
    }
    return level;
}

} // namespace

// Halves until both sides are 1, with the shorter side staying at 1 meanwhile: 8 × 2 gives 4 × 1,
// 2 × 1 and 1 × 1, four levels in all. An image that is already 1 × 1 yields just itself.
std::vector<Texture> DazirKeepsakeModel::mipChain(const Texture& image)
{
    const std::array<float, 256> linear = linearTable();
    std::vector<Texture> levels{image};
    while (levels.back().width > 1 || levels.back().height > 1) {
        // halve() returns a finished level before push_back can reallocate the vector, so its
        // reference to the last level stays valid while it is read.
        levels.push_back(halve(levels.back(), linear));
    }
    return levels;
}

DazirKeepsakeModel::DazirKeepsakeModel(kit::Device& device, const KeepsakeMesh& mesh,
                                       const std::string& label)
{
    using Error = DazirRendererError;
    // Checked first, so no zero-sized buffer is ever requested.
    if (mesh.vertices.empty() || mesh.indices.empty()) {
        throw Error(Error::Kind::resources);
    }
    vertices_ = device.makeBuffer(mesh.vertices.size() * sizeof(KeepsakeMesh::Vertex), mesh.vertices.data());
    if (!vertices_) {
        throw Error(Error::Kind::resources);
    }
    vertices_->setLabel("Keepsake " + label);
    indices_ = device.makeBuffer(mesh.indices.size() * sizeof(std::uint32_t), mesh.indices.data());
    if (!indices_) {
        throw Error(Error::Kind::resources);
    }
    indices_->setLabel("Keepsake indices " + label);
    indexCount_ = static_cast<std::int64_t>(mesh.indices.size());
    // A mesh with a footprint of 0.01 counts as 0.05.
    footprint_ = std::max(mesh.footprint, smallestFootprint);
    if (!mesh.texture) {
        // The texture pointer stays null, which is how callers tell that the model has no image.
        return;
    }
    const std::vector<Texture> levels = mipChain(*mesh.texture);
    kit::TextureDescriptor descriptor;
    descriptor.pixelFormat = kit::PixelFormat::rgba8Unorm_srgb;
    descriptor.width = static_cast<std::uint32_t>(mesh.texture->width);
    descriptor.height = static_cast<std::uint32_t>(mesh.texture->height);
    // The count comes from the chain itself, so the upload loop below fills each level the texture
    // declares.
    descriptor.mipmapLevelCount = static_cast<std::uint32_t>(levels.size());
    descriptor.usage = kit::TextureDescriptor::shaderRead;
    descriptor.storageMode = kit::TextureDescriptor::StorageMode::shared;
    texture_ = device.makeTexture(descriptor);
    if (!texture_) {
        throw Error(Error::Kind::resources);
    }
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const auto w = static_cast<std::uint32_t>(levels[i].width),
                   h = static_cast<std::uint32_t>(levels[i].height);
        // Each level goes in at its own size, and its rows are tightly packed: a level 4 texels
        // wide has 16 bytes per row.
        texture_->replaceRegion(kit::Region{0, 0, 0, w, h, 1}, static_cast<std::uint32_t>(i), 0,
                                levels[i].pixels.data(), std::size_t{w} * 4, 0);
    }
    texture_->setLabel("Keepsake base colour " + label);
}

} // namespace velmora
