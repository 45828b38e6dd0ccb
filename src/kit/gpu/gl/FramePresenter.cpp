#include "kit/gpu/FramePresenter.hpp"

#include "kit/gpu/GpuError.hpp"
#include "kit/gpu/PixelFormat.hpp"
#include "kit/gpu/gl/GlTexture.hpp"

#include <epoxy/gl.h>

namespace kit {

namespace {

const GlTexture& colourTexture(const Texture& texture, const char* role)
{
    const auto* gl = dynamic_cast<const GlTexture*>(&texture);
    if (gl == nullptr || gl->descriptor().type != TextureDescriptor::Type::type2D ||
        isDepthFormat(gl->descriptor().pixelFormat)) {
        throw GpuError(std::string("A presented ") + role + " must be a 2D colour texture of this context");
    }
    return *gl;
}

void attach(GLuint framebuffer, const GlTexture& texture, GLenum target)
{
    glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0, texture.name(), 0);
    if (glCheckNamedFramebufferStatus(framebuffer, target) != GL_FRAMEBUFFER_COMPLETE) {
        throw GpuError("A presented texture cannot be attached to a framebuffer");
    }
}

} // namespace

FramePresenter::FramePresenter()
{
    GLuint name = 0;
    glCreateFramebuffers(1, &name);
    glNamedFramebufferReadBuffer(name, GL_COLOR_ATTACHMENT0);
    readFramebuffer_ = name;
}

FramePresenter::~FramePresenter()
{
    const GLuint name = readFramebuffer_;
    glDeleteFramebuffers(1, &name);
}

void FramePresenter::present(const Texture& frame, std::uint32_t framebuffer, std::uint32_t width,
                             std::uint32_t height)
{
    const GlTexture& source = colourTexture(frame, "frame");
    attach(readFramebuffer_, source, GL_READ_FRAMEBUFFER);
    const auto& d = source.descriptor();
    // A blit passes the scissor test, which a render pass may have left on.
    glDisable(GL_SCISSOR_TEST);
    const GLenum filter = (d.width == width && d.height == height) ? GL_NEAREST : GL_LINEAR;
    // Destination rows run from the bottom: row 0 of the frame lands on the window's top row.
    glBlitNamedFramebuffer(readFramebuffer_, framebuffer, 0, 0, GLint(d.width), GLint(d.height), 0,
                           GLint(height), GLint(width), 0, GL_COLOR_BUFFER_BIT, filter);
    glNamedFramebufferTexture(readFramebuffer_, GL_COLOR_ATTACHMENT0, 0, 0);
}

void FramePresenter::present(const Texture& frame, const Texture& windowImage)
{
    const GlTexture& target = colourTexture(windowImage, "window image");
    GLuint draw = 0;
    glCreateFramebuffers(1, &draw);
    try {
        glNamedFramebufferDrawBuffer(draw, GL_COLOR_ATTACHMENT0);
        attach(draw, target, GL_DRAW_FRAMEBUFFER);
        present(frame, draw, target.descriptor().width, target.descriptor().height);
    } catch (...) {
        glDeleteFramebuffers(1, &draw);
        throw;
    }
    glDeleteFramebuffers(1, &draw);
}

} // namespace kit
