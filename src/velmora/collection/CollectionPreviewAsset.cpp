/*
 * Estimates an asset's memory in bytes, which the cache uses as its cost; the figure grows once
 * motion frames are filled in, so it must be taken again then.
 */
#include "velmora/collection/CollectionPreviewAsset.hpp"

namespace velmora {

std::int64_t CollectionPreviewAsset::cost() const
{
    const auto vertexCount = static_cast<std::int64_t>(mesh_.vertices.size());
    std::int64_t total = vertexCount * (mesh_.authoredVertices ? 160 : 64);
    for (const auto& part : mesh_.parts) {
        total += 4 * static_cast<std::int64_t>(part.indices.size());
    }
    // A fixed 345,600 bytes, whatever size `image_` has.
    total += 360 * 240 * 4;
    if (mesh_.texture) {
        total += static_cast<std::int64_t>(mesh_.texture->pixels.size());
    }
    for (const auto& frame : motionFrames) {
        total += static_cast<std::int64_t>(frame.size());
    }
    return total;
}

} // namespace velmora
