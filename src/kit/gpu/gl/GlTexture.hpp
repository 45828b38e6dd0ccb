#pragma once

#include "kit/gpu/Texture.hpp"
#include "kit/gpu/gl/GlDeletionQueue.hpp"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace kit {

// A texture of a GL share group. One the CPU can reach (shared storage) gets its GL name and storage where it
// is made, on the device's context. One for the GPU alone (private or memoryless storage: render targets,
// kernel outputs) only has its description checked there; its name and storage are made on the context that
// first asks for `name()`, which is the context that first runs a command with it (a render thread's). A
// software rasteriser allocates and clears a texture's memory as its storage is made, a cost of tens of
// milliseconds for a large target, and it belongs on the thread that draws rather than the one that records.
class GlTexture final : public Texture {
  public:
    // What a description is checked against. Read once from the device's context, so that a texture for the
    // GPU alone can be described and checked on any thread.
    struct Limits {
        std::uint32_t size = 0, volumeSize = 0, cubeSize = 0, layers = 0;
        std::uint32_t samples = 0, colorSamples = 0, depthSamples = 0;
        // From the calling thread's current context.
        static Limits read();
    };

    // Whether textures of `descriptor` wait for their first use to get their storage.
    static bool isGpuOnly(const TextureDescriptor& descriptor);
    // None when the description is invalid for `limits`, or when GL refuses the storage of a texture the CPU
    // can reach. Only such a texture touches GL here (on the calling thread's context); one for the GPU alone
    // makes no GL call and may be made on any thread.
    static std::shared_ptr<GlTexture> make(std::shared_ptr<GlDeletionQueue> deletions, const Limits& limits,
                                           const TextureDescriptor& descriptor);
    GlTexture(std::shared_ptr<GlDeletionQueue> deletions, TextureDescriptor descriptor);
    ~GlTexture() override;
    GlTexture(const GlTexture&) = delete;
    GlTexture& operator=(const GlTexture&) = delete;

    const TextureDescriptor& descriptor() const override { return descriptor_; }
    void replaceRegion(const Region& region, std::uint32_t level, std::uint32_t slice, const void* bytes,
                       std::size_t bytesPerRow, std::size_t bytesPerImage) override;
    void getBytes(void* bytes, std::size_t bytesPerRow, std::size_t bytesPerImage, const Region& region,
                  std::uint32_t level, std::uint32_t slice) const override;
    void setLabel(std::string label) override;

    // The GL name. The first call makes it with the storage on the calling thread's current context, which
    // must be one of the share group's; later calls on any context of the group return it at once. Throws
    // `GpuError` when GL refuses the storage; the next call tries again.
    GLuint name() const;
    // Whether the name and storage have been made.
    bool hasStorage() const { return name_.load(std::memory_order_acquire) != 0; }
    // Unique for the life of the process, unlike GL names, which are reused after deletion.
    std::uint64_t serial() const { return serial_; }

  private:
    GLuint makeStorage() const;
    void checkAccess(const Region& region, std::uint32_t level, std::uint32_t slice,
                     std::size_t bytesPerRow) const;

    std::shared_ptr<GlDeletionQueue> deletions_;
    TextureDescriptor descriptor_;
    std::uint64_t serial_;
    // Set once, by whichever context first needs the texture. The mutex orders that first making (and the
    // label it reads) against a second context asking at the same time and against `setLabel`.
    mutable std::atomic<GLuint> name_{0};
    mutable std::mutex storage_;
};

} // namespace kit
