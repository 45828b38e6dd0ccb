/*
 * Checks the arguments of copy, mipmap and read-back requests and passes each on as a command to
 * the command buffer behind buffer_. A request that fails its check throws before anything is
 * recorded, so earlier commands are unaffected. Offsets, slices, levels and origins are passed on
 * as given, without a range check here.
 */
#include "kit/gpu/BlitCommandEncoder.hpp"

#include "kit/gpu/CommandBuffer.hpp"
#include "kit/gpu/GpuError.hpp"

namespace kit {

void BlitCommandEncoder::generateMipmaps(std::shared_ptr<Texture> texture)
{
    if (!texture) {
        throw GpuError("generateMipmaps needs a texture");
    }
    // The shared pointer is moved into the command, which thereby takes over the reference passed
    // in by the caller.
    buffer_->record(GpuCommand::GenerateMipmaps{std::move(texture)});
}

void BlitCommandEncoder::copyFromBuffer(std::shared_ptr<Buffer> source, std::size_t sourceOffset,
                                        std::shared_ptr<Buffer> destination, std::size_t destinationOffset,
                                        std::size_t size)
{
    if (!source || !destination) {
        throw GpuError("A buffer copy needs both buffers");
    }
    buffer_->record(GpuCommand::CopyBuffer{std::move(source), sourceOffset, std::move(destination),
                                           destinationOffset, size});
}

void BlitCommandEncoder::copyFromTexture(std::shared_ptr<Texture> source, std::uint32_t slice,
                                         std::uint32_t level, std::uint32_t originX, std::uint32_t originY,
                                         std::uint32_t width, std::uint32_t height,
                                         std::shared_ptr<Buffer> destination, std::size_t destinationOffset,
                                         std::size_t bytesPerRow)
{
    if (!source || !destination) {
        throw GpuError("A texture copy needs a texture and a buffer");
    }
    // Both sides must be nonzero, so a rectangle of 16 by 0 is refused.
    if (width == 0 || height == 0) {
        throw GpuError("A texture copy needs a rectangle of at least one texel");
    }
    buffer_->record(GpuCommand::CopyTextureToBuffer{std::move(source), slice, level, originX, originY, width,
                                                    height, std::move(destination), destinationOffset,
                                                    bytesPerRow});
}

void BlitCommandEncoder::readBack(std::shared_ptr<Texture> frame, std::uint32_t width, std::uint32_t height,
                                  void* rgba, std::size_t bytesPerRow)
{
    if (!frame || rgba == nullptr) {
        throw GpuError("A read-back needs a frame and memory to land in");
    }
    // Each pixel takes four bytes, so a width of 100 needs at least 400 bytes per row; larger
    // values leave padding between rows. Widening to size_t before multiplying keeps a large width
    // from wrapping in 32 bits on 64-bit platforms.
    if (width == 0 || height == 0 || bytesPerRow < std::size_t{width} * 4) {
        throw GpuError("A read-back needs at least one pixel and rows that hold a whole row");
    }
    // Only the raw pointer goes into the command, with no ownership, so the caller must keep that
    // memory alive until the command has been carried out.
    buffer_->record(GpuCommand::ReadBack{std::move(frame), width, height, rgba, bytesPerRow});
}

void BlitCommandEncoder::endEncoding()
{
    buffer_->endEncoding();
}

} // namespace kit
