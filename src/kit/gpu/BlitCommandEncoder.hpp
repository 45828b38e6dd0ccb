#pragma once

#include <cstddef>
#include <memory>

namespace kit {

class Buffer;
class CommandBuffer;
class Texture;

class BlitCommandEncoder {
  public:
    explicit BlitCommandEncoder(CommandBuffer& buffer) : buffer_(&buffer) {}

    // Fills every level below 0 from level 0, for every slice.
    void generateMipmaps(std::shared_ptr<Texture> texture);
    void copyFromBuffer(std::shared_ptr<Buffer> source, std::size_t sourceOffset,
                        std::shared_ptr<Buffer> destination, std::size_t destinationOffset, std::size_t size);
    // Copies a `width` × `height` rectangle at (originX, originY) of one level and slice into `destination`
    // (the pick reads one texel this way). Rows land `bytesPerRow` apart; a rectangle outside the texture or
    // a copy past the buffer's end is refused when the pass runs.
    void copyFromTexture(std::shared_ptr<Texture> source, std::uint32_t slice, std::uint32_t level,
                         std::uint32_t originX, std::uint32_t originY, std::uint32_t width,
                         std::uint32_t height, std::shared_ptr<Buffer> destination,
                         std::size_t destinationOffset, std::size_t bytesPerRow);
    // Copies a finished frame, stretched to `width` × `height`, into memory as 8-bit RGBA with row 0 at the
    // top, rows `bytesPerRow` apart: how a frame reaches a window that composites it beneath an interface
    // drawn on the CPU. Whichever thread runs the buffer does the copy; `rgba` must stay valid and unread
    // until the buffer has completed.
    void readBack(std::shared_ptr<Texture> frame, std::uint32_t width, std::uint32_t height, void* rgba,
                  std::size_t bytesPerRow);
    void endEncoding();

  private:
    CommandBuffer* buffer_;
};

} // namespace kit
