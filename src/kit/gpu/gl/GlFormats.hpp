#pragma once

#include "kit/gpu/DepthStencilDescriptor.hpp"
#include "kit/gpu/PixelFormat.hpp"
#include "kit/gpu/TextureDescriptor.hpp"

#include <epoxy/gl.h>

namespace kit::GlFormats {

struct Format {
    GLenum internalFormat = 0;
    GLenum format = 0;
    GLenum type = 0;
    bool imageCompatible = false; // may be bound to an image unit
};

Format of(PixelFormat pixelFormat);
GLenum target(TextureDescriptor::Type type);
// The GL comparison of depth tests and comparison samplers.
GLenum compare(DepthStencilDescriptor::CompareFunction function);

} // namespace kit::GlFormats
