#pragma once

#include "kit/foundation/Signal.hpp"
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
    // Whether the window is shown, not minimised and not covered; empty: always.
    std::function<bool()> windowVisible;
    // Calls `changed` whenever the window's visibility may have changed, until the returned subscription
    // goes; empty: the view learns it only when it is built again. A hidden window is not built again, so
    // without it a preview in motion would go on drawing there.
    std::function<kit::Subscription(std::function<void()> changed)> followWindow;
    // Told on the main thread when the view goes, once its pictures' buffers are on their way back; empty:
    // nobody is told.
    std::function<void()> closed;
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
