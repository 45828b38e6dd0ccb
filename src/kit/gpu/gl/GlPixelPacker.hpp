#pragma once

#include <epoxy/gl.h>

#include <cstddef>
#include <cstdint>

namespace kit {

// Copies a rectangle of a colour texture, scaled to `width` × `height` as a blit scales it (nearest or linear
// filtering), into a buffer as packed 8-bit RGBA, rows `rowPixels` apart, the texture's row 0 first, by a
// draw whose fragments store the words. A read into a pixel-pack buffer (or a blit) makes a software
// rasteriser finish all it was given first; a draw is shaded in its turn by the rasteriser's threads like any
// other, so the bytes are there once a fence set after it has signalled while the thread that asked goes on.
// Made and used on one context's thread.
class GlPixelPacker {
  public:
    GlPixelPacker();
    ~GlPixelPacker();
    GlPixelPacker(const GlPixelPacker&) = delete;
    GlPixelPacker& operator=(const GlPixelPacker&) = delete;

    struct Rect {
        std::int32_t x, y, width, height; // in texels of level 0
    };
    // `buffer` must hold `rowPixels` × (`height` − 1) + `width` words of four bytes.
    void pack(GLuint texture, const Rect& from, bool linear, std::uint32_t width, std::uint32_t height,
              GLuint buffer, std::size_t rowPixels);

  private:
    GLuint program_ = 0;
    GLuint vertexArray_ = 0;
    GLuint framebuffer_ = 0;      // without attachments: only its size counts
    GLuint samplers_[2] = {0, 0}; // nearest, linear
};

} // namespace kit
