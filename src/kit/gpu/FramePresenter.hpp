#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace kit {

class GlPixelPacker;
class Texture;

// Copies a finished frame to a window's framebuffer. Everything in this layer draws with row 0 at the top
// (upper-left origin), while a window's framebuffer keeps row 0 at the bottom of the screen, so the copy
// turns the frame over; when the sizes differ it scales the frame with linear filtering, and when the shapes
// differ (a frame drawn before the window's resize) it fills the target with the frame's centre rather than
// stretch it. Made and used on
// the context's thread; it keeps one read framebuffer for its whole life, so presenting allocates nothing.
class FramePresenter {
  public:
    FramePresenter();
    ~FramePresenter();
    FramePresenter(const FramePresenter&) = delete;
    FramePresenter& operator=(const FramePresenter&) = delete;

    // Into a window's framebuffer (0 is the default one) of the given size in pixels. Throws `GpuError` when
    // `frame` is not a 2D single-sample colour texture of this context.
    void present(const Texture& frame, std::uint32_t framebuffer, std::uint32_t width, std::uint32_t height);
    // The same copy into a colour texture that stands for a window (screenshots, checks).
    void present(const Texture& frame, const Texture& windowImage);
    // Copies `frame`, scaled to fill `width` × `height`, into memory as 8-bit RGBA with row 0 at the top,
    // rows `bytesPerRow` apart: the world a window composites beneath its software-drawn interface. Keeps its
    // target between frames of one size, so a steady window allocates nothing here.
    void readBack(const Texture& frame, std::uint32_t width, std::uint32_t height, void* rgba,
                  std::size_t bytesPerRow);
    // The same copy into the buffer named `packBuffer`, from its start: the copy is queued behind the frame's
    // drawing instead of waiting for it (see GlPixelPacker), and the bytes are there once the GPU has
    // finished.
    void readBackInto(const Texture& frame, std::uint32_t width, std::uint32_t height,
                      std::uint32_t packBuffer, std::size_t bytesPerRow);

  private:
    void blit(const Texture& frame, std::uint32_t framebuffer, std::uint32_t width, std::uint32_t height,
              bool turnOver);
    void sizeCopyTarget(std::uint32_t width, std::uint32_t height);

    std::uint32_t readFramebuffer_ = 0;
    std::uint32_t copyFramebuffer_ = 0;
    std::uint32_t copyRenderbuffer_ = 0;
    std::uint32_t copyWidth_ = 0;
    std::uint32_t copyHeight_ = 0;
    std::unique_ptr<GlPixelPacker> packer_; // made on the first read-back into a buffer
};

} // namespace kit
