#pragma once

#include "velmora/world/keepsake/KeepsakeMesh.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kit {
class Buffer;
class Device;
class Texture;
} // namespace kit

namespace velmora {

// One keepsake model on the GPU: its 48-byte vertices, its triangle list, its base-colour texture with the
// whole mip chain (none when the model has no image) and its footprint. Shared by the model cache and the
// frame states that draw it; immutable once made.
class DazirKeepsakeModel {
  public:
    // The smallest footprint a model counts with, so a needle-thin model is not blown up to fill its slot.
    static constexpr float smallestFootprint = 0.05f;

    // Throws DazirRendererError(resources) for a mesh without vertices or indices, or when a buffer or the
    // texture cannot be had. Runs on whichever thread holds the device's context.
    DazirKeepsakeModel(kit::Device& device, const KeepsakeMesh& mesh, const std::string& label);

    // The levels of an sRGB image down to 1 × 1, the given image first: each texel of a level averages a
    // 2 × 2 block of the one above in linear light (odd sizes repeat their last row or column); derived
    // levels are opaque.
    static std::vector<KeepsakeMesh::Texture> mipChain(const KeepsakeMesh::Texture& image);

    const std::shared_ptr<kit::Buffer>& vertices() const { return vertices_; }
    const std::shared_ptr<kit::Buffer>& indices() const { return indices_; }
    std::int64_t indexCount() const { return indexCount_; }
    const std::shared_ptr<kit::Texture>& texture() const { return texture_; }
    float footprint() const { return footprint_; }

  private:
    std::shared_ptr<kit::Buffer> vertices_;
    std::shared_ptr<kit::Buffer> indices_;
    std::int64_t indexCount_ = 0;
    std::shared_ptr<kit::Texture> texture_;
    float footprint_ = smallestFootprint;
};

} // namespace velmora
