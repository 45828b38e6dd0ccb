/*
 * Renders the deep sky's textures once with two compute kernels, so that drawing can sample them
 * instead of working them out again. The constructor checks its kernels, makes the queue,
 * pipelines and textures, then records the kernels and the mip generation into one command buffer
 * and blocks until it ends. The textures reach the public members only after the GPU reports
 * success.
 */
#include "velmora/world/planet/DazirCosmosGPU.hpp"

#include "kit/gpu/BlitCommandEncoder.hpp"
#include "kit/gpu/ComputeCommandEncoder.hpp"
#include "kit/gpu/Device.hpp"
#include "kit/gpu/GpuError.hpp"
#include "velmora/world/planet/DazirCosmosError.hpp"

#include <chrono>

namespace velmora {

namespace {
std::shared_ptr<kit::Texture> bakedTexture(kit::Device& device, kit::TextureDescriptor::Type type,
                                           std::uint32_t side, std::uint32_t slices, const char* label)
{
    kit::TextureDescriptor d;
    d.type = type;
    d.pixelFormat = kit::PixelFormat::rgba16Float;
    d.width = d.height = side;
    d.arrayLength = slices;
    // The full chain for a side of 512 is 10 levels, from 512 down to 1.
    d.mipmapLevelCount = kit::TextureDescriptor::fullMipCount(side, side);
    // Private storage is out of the CPU's reach, so the texels have to come from GPU work.
    d.storageMode = kit::TextureDescriptor::StorageMode::privateStorage;
    d.usage = kit::TextureDescriptor::shaderRead | kit::TextureDescriptor::shaderWrite;
    d.label = label;
    return device.makeTexture(d);
}
} // namespace

std::uint32_t DazirCosmosGPU::sizeFor(DazirShaderLibrary::Variant shading)
{
    return shading == DazirShaderLibrary::Variant::light ? lightSize : size;
}

DazirCosmosGPU::DazirCosmosGPU(kit::Device& device, const kit::ShaderLibrary& library, std::uint32_t side)
{
    const auto start = std::chrono::steady_clock::now();
    // Checking the kernel names first turns a missing one into DazirCosmosError before any GPU
    // object is made.
    if (!library.function("cosmosBakeVeils") || !library.function("cosmosBakeSprites")) {
        throw DazirCosmosError();
    }
    auto queue = device.makeCommandQueue();
    if (!queue) {
        throw DazirCosmosError();
    }
    auto veilsPipeline = device.makeComputePipelineState(library, "cosmosBakeVeils");
    auto spritesPipeline = device.makeComputePipelineState(library, "cosmosBakeSprites");
    auto bakedVeils =
        bakedTexture(device, kit::TextureDescriptor::Type::typeCube, side, 1, "Deep sky veils (baked)");
    auto bakedSprites = bakedTexture(device, kit::TextureDescriptor::Type::type2DArray, side, 2,
                                     "Rosette and spiral galaxy (baked)");
    if (!bakedVeils || !bakedSprites) {
        throw DazirCosmosError();
    }

    auto buffer = queue->makeCommandBuffer();
    if (!buffer) {
        throw DazirCosmosError();
    }
    buffer->label = "Bake the deep sky once";
    auto compute = buffer->makeComputeCommandEncoder();
    compute.setComputePipelineState(veilsPipeline);
    compute.setTexture(bakedVeils, 0);
    // One thread per texel, with the cube's six faces as the depth. A side of 512 makes 64 by 64
    // groups of 8 by 8 on each face.
    compute.dispatchThreads({side, side, 6}, {8, 8, 1});
    compute.setComputePipelineState(spritesPipeline);
    compute.setTexture(bakedSprites, 0);
    compute.dispatchThreads({side, side, 2}, {8, 8, 1});
    compute.endEncoding();
    auto blit = buffer->makeBlitCommandEncoder();
    // Mip levels are filtered down from the base level, so this pass must come after both kernels
    // have written it.
    blit.generateMipmaps(bakedVeils);
    blit.generateMipmaps(bakedSprites);
    blit.endEncoding();
    buffer->commit();
    // The status and the GPU times below are final only once the buffer has finished.
    buffer->waitUntilCompleted();
    if (buffer->status() != kit::CommandBuffer::Status::completed) {
        throw kit::GpuError("The deep sky bake failed: " + buffer->error());
    }

    veils = std::move(bakedVeils);
    sprites = std::move(bakedSprites);
    // The GPU times are in seconds: a difference of 0.0125 becomes 12.5 ms.
    gpuMilliseconds = (buffer->gpuEndTime() - buffer->gpuStartTime()) * 1000.0;
    bakeMilliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace velmora
