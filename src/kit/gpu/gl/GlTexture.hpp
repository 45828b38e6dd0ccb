#pragma once

#include "kit/gpu/Texture.hpp"
#include "kit/gpu/gl/GlDeletionQueue.hpp"

#include <cstdint>
#include <memory>

namespace kit {

class GlTexture final : public Texture {
  public:
    // None when the description is invalid or GL refuses the storage.
    static std::shared_ptr<GlTexture> make(std::shared_ptr<GlDeletionQueue> deletions,
                                           const TextureDescriptor& descriptor);
    GlTexture(std::shared_ptr<GlDeletionQueue> deletions, GLuint name, TextureDescriptor descriptor);
    ~GlTexture() override;

    const TextureDescriptor& descriptor() const override { return descriptor_; }
    void replaceRegion(const Region& region, std::uint32_t level, std::uint32_t slice, const void* bytes,
                       std::size_t bytesPerRow, std::size_t bytesPerImage) override;
    void getBytes(void* bytes, std::size_t bytesPerRow, std::size_t bytesPerImage, const Region& region,
                  std::uint32_t level, std::uint32_t slice) const override;
    void setLabel(std::string label) override;

    GLuint name() const { return name_; }
    // Unique for the life of the process, unlike GL names, which are reused after deletion.
    std::uint64_t serial() const { return serial_; }

  private:
    void checkAccess(const Region& region, std::uint32_t level, std::uint32_t slice,
                     std::size_t bytesPerRow) const;

    std::shared_ptr<GlDeletionQueue> deletions_;
    GLuint name_;
    TextureDescriptor descriptor_;
    std::uint64_t serial_;
};

} // namespace kit
