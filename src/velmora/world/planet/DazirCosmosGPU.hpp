#pragma once

#include "velmora/world/planet/DazirShaderLibrary.hpp"

#include <cstdint>
#include <memory>

namespace kit {
class Device;
class ShaderLibrary;
class Texture;
} // namespace kit

namespace velmora {

// The deep sky's baked textures, made once per process: a cube of faint veils and a two-slice array with the
// emission nebula (slice 0) and the spiral galaxy (slice 1), both half-float RGBA with full mip chains,
// `size` texels a side.
class DazirCosmosGPU {
  public:
    static constexpr std::uint32_t size = 512;
    // The light programs' bake: a software rasteriser keeps the textures in plain memory (22 MB at the full
    // size, 5.6 MB here) and draws the sky at under half the window's pixels, where a face of 256 still
    // gives more than a texel a pixel to the soft veils and the small sprites.
    static constexpr std::uint32_t lightSize = 256;
    static std::uint32_t sizeFor(DazirShaderLibrary::Variant shading);

    // Bakes on the GPU and waits for it, on the calling thread (which must own the GPU context). Throws
    // DazirCosmosError when a kernel, the queue or a texture is missing, kit::GpuError when a pipeline cannot
    // be made or the GPU reports the bake failed.
    DazirCosmosGPU(kit::Device& device, const kit::ShaderLibrary& library, std::uint32_t side = size);

    std::shared_ptr<kit::Texture> veils;
    std::shared_ptr<kit::Texture> sprites;
    double bakeMilliseconds = 0; // wall-clock time of the whole construction
    double gpuMilliseconds = 0;  // GPU time of the bake command buffer
};

} // namespace velmora
