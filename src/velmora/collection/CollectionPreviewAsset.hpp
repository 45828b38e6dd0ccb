#pragma once

#include "velmora/collection/CollectionPreviewMesh.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace kit {
class Image;
}

namespace velmora {

// One loaded preview, shared by the cache and the views that show it. The mesh never changes; the motion
// fields are written on the main thread only.
class CollectionPreviewAsset {
  public:
    CollectionPreviewAsset(CollectionPreviewMesh mesh, std::shared_ptr<const kit::Image> image)
        : mesh_(std::move(mesh)), image_(std::move(image))
    {
    }

    const CollectionPreviewMesh& mesh() const { return mesh_; }
    const std::shared_ptr<const kit::Image>& image() const { return image_; }
    std::vector<std::vector<std::uint8_t>> motionFrames;
    bool motionLoaded = false;

    // The memory estimate: mesh, indices, the 360 × 240 still, the texture and the motion frames.
    std::int64_t cost() const;

  private:
    CollectionPreviewMesh mesh_;
    std::shared_ptr<const kit::Image> image_;
};

} // namespace velmora
