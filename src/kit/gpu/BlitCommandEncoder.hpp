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
    void endEncoding();

  private:
    CommandBuffer* buffer_;
};

} // namespace kit
