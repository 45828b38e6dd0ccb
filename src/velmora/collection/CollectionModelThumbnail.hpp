#pragma once

#include "kit/ui/View.hpp"
#include "velmora/collection/CollectionPreviewSource.hpp"

#include <memory>
#include <optional>

namespace kit {
class Image;
}

namespace velmora {

class CollectionPreviewCache;

// The small still on a model card: the cached preview's image, a spinner while it loads, or a short note
// when there is no model. It keeps its asset only while it is on screen and never asks for motion.
struct CollectionModelThumbnail {
    std::optional<CollectionPreviewSource> source;
    bool pending = false;
    // The process's preview cache unless one is given.
    std::shared_ptr<CollectionPreviewCache> cache;

    kit::View body() const;
    operator kit::View() const { return body(); }
};

// The studio still scaled to fit whatever frame it is given, centred.
kit::View collectionPreviewStill(std::shared_ptr<const kit::Image> image);

} // namespace velmora
