#include "kit/gpu/BlitCommandEncoder.hpp"

#include "kit/gpu/CommandBuffer.hpp"
#include "kit/gpu/GpuError.hpp"

namespace kit {

void BlitCommandEncoder::generateMipmaps(std::shared_ptr<Texture> texture)
{
    if (!texture) {
        throw GpuError("generateMipmaps needs a texture");
    }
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

void BlitCommandEncoder::endEncoding()
{
    buffer_->endEncoding();
}

} // namespace kit
