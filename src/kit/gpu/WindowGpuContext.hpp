#pragma once

#include "kit/gpu/GpuContext.hpp"

#include <cstdint>

namespace kit {

class Texture;

// The GPU context of a window on screen, supplied by the desktop layer's backend. The renderer draws each
// frame into textures as everywhere in this layer (row 0 at the top) and hands the finished colour texture to
// `present`, which shows it in the window. A window's context belongs to the main thread.
class WindowGpuContext : public GpuContext {
  public:
    // The window's drawable in device pixels (its content size times the screen's pixel ratio).
    virtual std::uint32_t drawableWidth() const = 0;
    virtual std::uint32_t drawableHeight() const = 0;
    // Makes the context current, copies `frame` (a 2D single-sample colour texture of this context) to the
    // window, stretched to the drawable, and swaps buffers. Throws `GpuError` for any other texture.
    virtual void present(const Texture& frame) = 0;
};

} // namespace kit
