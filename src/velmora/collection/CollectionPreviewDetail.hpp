#pragma once

#include "kit/ui/Geometry.hpp"
#include "kit/ui/View.hpp"
#include "velmora/collection/CollectionInteractiveModel.hpp"
#include "velmora/collection/CollectionPreviewSource.hpp"

#include <functional>
#include <memory>
#include <string>

namespace velmora {

class CollectionPreviewCache;

// The sizes of the preview detail for a main window size.
struct CollectionPreviewDetailLayout {
    bool compact = false;
    double width = 0; // the framed column
    double height = 0;
    double previewHeight = 0;
    double margin = 0;
    double spacing = 0;
    double titleSize = 0;
    int titleLines = 0;
    double titleGap = 0;

    static CollectionPreviewDetailLayout forWindow(kit::Size window);
};

// The large 3D preview of one settled life, visitor or keepsake, shown as a sheet over the collection: title
// and date line, the turnable model, its controls, a hint, the motion status and the card's text. It holds
// its asset while on screen, asks for motion, and offers a retry when the model failed to load.
struct CollectionPreviewDetail {
    CollectionPreviewSource source;
    std::string title;
    std::string detail;
    std::string date;
    std::string provenance;
    // Closes the sheet.
    std::function<void()> dismiss;
    // The application's own reduce-motion setting (the system's comes from the environment).
    bool appReducedMotion = false;
    // The process's preview cache unless one is given.
    std::shared_ptr<CollectionPreviewCache> cache;
    // What the live model needs from the window that shows the sheet.
    CollectionModelServices services;

    kit::View body() const;
    operator kit::View() const { return body(); }
};

} // namespace velmora
