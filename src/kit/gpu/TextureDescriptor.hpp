#pragma once

#include "kit/gpu/PixelFormat.hpp"

#include <cstdint>
#include <string>

namespace kit {

struct TextureDescriptor {
    enum class Type { type2D, type2DMultisample, type3D, typeCube, type2DArray };
    // Where the texels live. `shared` textures can be written and read from the CPU; `private` ones only by
    // the GPU; `memoryless` ones exist only within a render pass (the GL backend keeps them as ordinary
    // textures and discards their contents when the pass ends).
    enum class StorageMode { shared, privateStorage, memoryless };
    enum Usage : std::uint32_t {
        shaderRead = 1u << 0,
        shaderWrite = 1u << 1,
        renderTarget = 1u << 2,
    };

    Type type = Type::type2D;
    PixelFormat pixelFormat = PixelFormat::rgba8Unorm;
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    std::uint32_t depth = 1;       // 3D textures only
    std::uint32_t arrayLength = 1; // 2D array textures only
    std::uint32_t mipmapLevelCount = 1;
    std::uint32_t sampleCount = 1; // multisample textures only
    StorageMode storageMode = StorageMode::shared;
    std::uint32_t usage = shaderRead;
    std::string label;

    // Slices the texture has: 6 for a cube, `arrayLength` for an array, else 1.
    std::uint32_t sliceCount() const
    {
        switch (type) {
        case Type::typeCube:
            return 6;
        case Type::type2DArray:
            return arrayLength;
        default:
            return 1;
        }
    }

    // Levels of a full mip chain down to 1 × 1 (× 1).
    static std::uint32_t fullMipCount(std::uint32_t width, std::uint32_t height, std::uint32_t depth = 1)
    {
        std::uint32_t largest = width > height ? width : height;
        largest = largest > depth ? largest : depth;
        std::uint32_t levels = 1;
        while (largest > 1) {
            largest >>= 1;
            ++levels;
        }
        return levels;
    }
};

} // namespace kit
