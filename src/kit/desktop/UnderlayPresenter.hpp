#pragma once

#include "kit/desktop/UnderlayOverlay.hpp"

#include <string>

namespace kit {

class Texture;

// What shows a world view beneath a window's interface: its finished frames, the texts drawn over them,
// the ring that acknowledges a click, the fade-in of the first picture and the text assistive technology
// reads for it.
class UnderlayPresenter {
  public:
    virtual ~UnderlayPresenter() = default;
    virtual void present(const Texture& frame) = 0;
    virtual void showOverlay(const UnderlayOverlay& overlay) = 0;
    // A ring around `at` (window points) that fades away by itself.
    virtual void acknowledge(Point at) = 0;
    // The picture rises from the background colour over `duration` seconds, starting `delay` from now.
    virtual void fadeIn(double delay, double duration) = 0;
    virtual void describe(const std::string& text) = 0;
    // The size a caption's text takes in the overlay's caption font.
    virtual Size measureCaption(const std::string& text) const = 0;
};

} // namespace kit
