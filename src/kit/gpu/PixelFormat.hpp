#pragma once

#include <cstddef>

namespace kit {

// The pixel formats the renderer uses. Each maps to one sized GL internal format in the GL backend.
enum class PixelFormat {
    invalid,
    r8Unorm,
    rg8Unorm,
    rgba8Unorm,
    bgra8Unorm,
    rgba8Unorm_srgb,
    r16Float,
    rg16Float,
    rgba16Float,
    r32Float,
    rg32Float,
    rgba32Float,
    depth32Float,
};

// Bytes one pixel takes in an upload or read-back; 0 for `invalid`.
constexpr std::size_t bytesPerPixel(PixelFormat format)
{
    switch (format) {
    case PixelFormat::invalid:
        return 0;
    case PixelFormat::r8Unorm:
        return 1;
    case PixelFormat::rg8Unorm:
        return 2;
    case PixelFormat::rgba8Unorm:
    case PixelFormat::bgra8Unorm:
    case PixelFormat::rgba8Unorm_srgb:
    case PixelFormat::rg16Float:
    case PixelFormat::r32Float:
    case PixelFormat::depth32Float:
        return 4;
    case PixelFormat::r16Float:
        return 2;
    case PixelFormat::rgba16Float:
    case PixelFormat::rg32Float:
        return 8;
    case PixelFormat::rgba32Float:
        return 16;
    }
    return 0;
}

constexpr bool isDepthFormat(PixelFormat format)
{
    return format == PixelFormat::depth32Float;
}

} // namespace kit
