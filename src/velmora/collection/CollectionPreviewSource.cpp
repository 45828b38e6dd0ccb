/*
 * Builds a preview's text key from its number or its path, without touching the disk.
 */
#include "velmora/collection/CollectionPreviewSource.hpp"

namespace velmora {

std::string CollectionPreviewSource::key() const
{
    if (isCatalog())
        return "catalog-" + std::to_string(assetNumber());
    return modelFile().lexically_normal().string();
}

} // namespace velmora
