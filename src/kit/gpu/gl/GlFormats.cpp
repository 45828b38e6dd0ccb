/*
 * Translates the kit's pixel formats, texture types and comparison functions into GL enums through
 * three independent switches that keep no state and make no GL calls. Each switch has no default
 * label, so a compiler that checks enum switches can point out an enumerator left out, and the
 * return after it catches values that match no case.
 */
#include "kit/gpu/gl/GlFormats.hpp"

namespace kit::GlFormats {

Format of(PixelFormat pixelFormat)
{
    switch (pixelFormat) {
    case PixelFormat::invalid:
        // All fields stay zero, so an internalFormat of 0 marks a format with no GL counterpart.
        return {};
    case PixelFormat::r8Unorm:
        return {GL_R8, GL_RED, GL_UNSIGNED_BYTE, true};
    case PixelFormat::rg8Unorm:
        return {GL_RG8, GL_RG, GL_UNSIGNED_BYTE, true};
    case PixelFormat::rgba8Unorm:
        return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, true};
    case PixelFormat::bgra8Unorm:
        // GL has no sized BGRA internal format, so texels are stored as RGBA8 and only the
        // transfer format swaps red and blue: client bytes B, G, R, A still sample as r, g, b, a.
        return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, true};
    case PixelFormat::rgba8Unorm_srgb:
        // GL image units accept neither sRGB nor depth formats, hence false here and for
        // depth32Float.
        return {GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, false};
    case PixelFormat::r16Float:
        return {GL_R16F, GL_RED, GL_HALF_FLOAT, true};
    case PixelFormat::rg16Float:
        return {GL_RG16F, GL_RG, GL_HALF_FLOAT, true};
    case PixelFormat::rgba16Float:
        return {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, true};
    case PixelFormat::r32Float:
        return {GL_R32F, GL_RED, GL_FLOAT, true};
    case PixelFormat::rg32Float:
        return {GL_RG32F, GL_RG, GL_FLOAT, true};
    case PixelFormat::rgba32Float:
        return {GL_RGBA32F, GL_RGBA, GL_FLOAT, true};
    case PixelFormat::depth32Float:
        return {GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, false};
    }
    return {};
}

GLenum target(TextureDescriptor::Type type)
{
    switch (type) {
    case TextureDescriptor::Type::type2D:
        return GL_TEXTURE_2D;
    case TextureDescriptor::Type::type2DMultisample:
        return GL_TEXTURE_2D_MULTISAMPLE;
    case TextureDescriptor::Type::type3D:
        return GL_TEXTURE_3D;
    case TextureDescriptor::Type::typeCube:
        return GL_TEXTURE_CUBE_MAP;
    case TextureDescriptor::Type::type2DArray:
        return GL_TEXTURE_2D_ARRAY;
    }
    return GL_TEXTURE_2D;
}

GLenum compare(DepthStencilDescriptor::CompareFunction function)
{
    using C = DepthStencilDescriptor::CompareFunction;
    switch (function) {
    case C::never:
        return GL_NEVER;
    case C::less:
        return GL_LESS;
    case C::equal:
        return GL_EQUAL;
    case C::lessEqual:
        return GL_LEQUAL;
    case C::greater:
        return GL_GREATER;
    case C::notEqual:
        return GL_NOTEQUAL;
    case C::greaterEqual:
        return GL_GEQUAL;
    case C::always:
        return GL_ALWAYS;
    }
    return GL_ALWAYS;
}

} // namespace kit::GlFormats
