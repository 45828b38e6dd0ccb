#pragma once

#include "kit/desktop/UnderlayOverlay.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

namespace kit {

// What shows a world view beneath a window's interface: its finished frames, the texts drawn over them,
// the ring that acknowledges a click, the fade-in of the first picture and the text assistive technology
// reads for it.
class UnderlayPresenter {
  public:
    virtual ~UnderlayPresenter() = default;
    // The size in pixels a frame is shown at (the content's points times the screen's pixel ratio); 0 × 0
    // while there is nothing to show it in. Frames are read back at no more than this size: a world that
    // draws fewer pixels hands its picture at the pixels it drew.
    struct PixelSize {
        std::uint32_t width = 0;
        std::uint32_t height = 0;
    };
    virtual PixelSize framePixels() const = 0;
    // Shows a finished frame read back into memory: `width` × `height` 8-bit RGBA pixels, row 0 at the top,
    // rows `bytesPerRow` apart. Copies what it keeps; a frame of another size than `framePixels` (drawn at
    // fewer pixels, or the window changed meanwhile) has its middle stretched over the window.
    virtual void present(const void* rgba, std::uint32_t width, std::uint32_t height,
                         std::size_t bytesPerRow) = 0;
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
