#pragma once

#include "kit/gpu/Region.hpp"
#include "kit/gpu/TextureDescriptor.hpp"

#include <cstddef>
#include <string>

namespace kit {

// A texture made by a `Device`. Rows run top to bottom: row 0 is the top of the image, the origin of texture
// coordinates (0, 0) and the first row of every upload and read-back.
class Texture {
  public:
    virtual ~Texture() = default;
    virtual const TextureDescriptor& descriptor() const = 0;

    // Copies texels into `region` of mip `level` and `slice` (cube face or array slice). Rows of
    // `bytesPerRow` bytes, images of `bytesPerImage` bytes (3D textures). Context thread only.
    virtual void replaceRegion(const Region& region, std::uint32_t level, std::uint32_t slice,
                               const void* bytes, std::size_t bytesPerRow, std::size_t bytesPerImage) = 0;

    // Reads texels back in the same layout. The GL backend reads any storage mode; it waits for the GPU.
    virtual void getBytes(void* bytes, std::size_t bytesPerRow, std::size_t bytesPerImage,
                          const Region& region, std::uint32_t level, std::uint32_t slice) const = 0;

    std::uint32_t width() const { return descriptor().width; }
    std::uint32_t height() const { return descriptor().height; }
    std::uint32_t mipmapLevelCount() const { return descriptor().mipmapLevelCount; }
    const std::string& label() const { return descriptor().label; }
    virtual void setLabel(std::string label) = 0;
};

} // namespace kit
