#pragma once

#include "kit/ui/View.hpp"

#include <functional>
#include <memory>

namespace velmora {

class CollectionModelFrames;
class CollectionPreviewAsset;

// What the interactive view needs from the window it is shown in.
struct CollectionModelServices {
    // Calls `tick` every `interval` seconds until the returned function is called; empty: motion shows
    // only on pose changes.
    std::function<std::function<void()>(double interval, std::function<void()> tick)> schedule;
    // The scene clock, in seconds.
    std::function<double()> now = [] { return 0.0; };
    // Draws the pictures; empty: one made for the view.
    std::shared_ptr<CollectionModelFrames> frames;
    // Pixels per point of the window.
    double scale = 2;
    // The window is shown, not minimised and exposed.
    bool windowVisible = true;
};

// The live, turnable model of the preview detail: the asset's studio scene drawn off the main thread into
// an image, turned by drags and keys once clicked, playing its baked motion at most 30 times a second while
// `animate` is set and the window is visible.
struct CollectionInteractiveModel {
    std::shared_ptr<CollectionPreviewAsset> asset;
    int resetToken = 0;
    int zoom = 0;
    bool animate = false;
    CollectionModelServices services;

    kit::View body() const;
    operator kit::View() const { return body(); }
};

} // namespace velmora
