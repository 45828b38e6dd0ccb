#include "kit/gpu/FramePresenter.hpp"

#include "kit/gpu/GpuError.hpp"
#include "kit/gpu/PixelFormat.hpp"
#include "kit/gpu/gl/GlPixelPacker.hpp"
#include "kit/gpu/gl/GlTexture.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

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

// The part of a `width` × `height` source that fills a target of `targetWidth` × `targetHeight` without
// stretching: the whole source when the shapes agree to within a pixel, else its centre cut to the target's
// aspect (the rest falls outside, as when a picture fills a frame of another shape).
struct SourceRect {
    GLint x0, y0, x1, y1;
};

SourceRect filling(std::uint32_t width, std::uint32_t height, std::uint32_t targetWidth,
                   std::uint32_t targetHeight)
{
    if (targetWidth == 0 || targetHeight == 0) {
        return {0, 0, GLint(width), GLint(height)};
    }
    const double w = width, h = height;
    const double aspect = double(targetWidth) / double(targetHeight);
    const double keptWidth = std::min(w, h * aspect);
    const double keptHeight = std::min(h, w / aspect);
    if (w - keptWidth < 1 && h - keptHeight < 1) {
        return {0, 0, GLint(width), GLint(height)};
    }
    const auto x0 = GLint(std::lround((w - keptWidth) / 2));
    const auto y0 = GLint(std::lround((h - keptHeight) / 2));
    return {x0, y0, x0 + GLint(std::lround(keptWidth)), y0 + GLint(std::lround(keptHeight))};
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
    const GLuint names[] = {readFramebuffer_, copyFramebuffer_};
    glDeleteFramebuffers(copyFramebuffer_ != 0 ? 2 : 1, names);
    const GLuint copy = copyRenderbuffer_;
    if (copy != 0) {
        glDeleteRenderbuffers(1, &copy);
    }
}

void FramePresenter::present(const Texture& frame, std::uint32_t framebuffer, std::uint32_t width,
                             std::uint32_t height)
{
    blit(frame, framebuffer, width, height, true);
}

void FramePresenter::readBack(const Texture& frame, std::uint32_t width, std::uint32_t height, void* rgba,
                              std::size_t bytesPerRow)
{
    if (width == 0 || height == 0 || bytesPerRow % 4 != 0 || bytesPerRow < std::size_t(width) * 4) {
        throw GpuError("A read-back needs a non-empty size and rows of at least four bytes a pixel");
    }
    sizeCopyTarget(width, height);
    // Unturned: the read below returns the copy's row 0 first, which is the frame's top row.
    blit(frame, copyFramebuffer_, width, height, false);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, GLint(bytesPerRow / 4));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, copyFramebuffer_);
    glReadPixels(0, 0, GLint(width), GLint(height), GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
}

void FramePresenter::readBackInto(const Texture& frame, std::uint32_t width, std::uint32_t height,
                                  std::uint32_t packBuffer, std::size_t bytesPerRow)
{
    if (width == 0 || height == 0 || bytesPerRow % 4 != 0 || bytesPerRow < std::size_t(width) * 4) {
        throw GpuError("A read-back needs a non-empty size and rows of at least four bytes a pixel");
    }
    // Sampled straight from the frame, with the blit's filter and cut: a blit on a software rasteriser waits
    // for the frame to be finished, which is the wait this way of reading back is for avoiding.
    const GlTexture& source = colourTexture(frame, "frame");
    const auto& d = source.descriptor();
    const SourceRect from = filling(d.width, d.height, width, height);
    if (!packer_) {
        packer_ = std::make_unique<GlPixelPacker>();
    }
    packer_->pack(source.name(), {from.x0, from.y0, from.x1 - from.x0, from.y1 - from.y0},
                  !(d.width == width && d.height == height), width, height, packBuffer, bytesPerRow / 4);
}

void FramePresenter::sizeCopyTarget(std::uint32_t width, std::uint32_t height)
{
    if (copyFramebuffer_ != 0 && copyWidth_ == width && copyHeight_ == height) {
        return;
    }
    if (copyFramebuffer_ == 0) {
        GLuint names[2] = {0, 0};
        glCreateFramebuffers(1, &names[0]);
        glCreateRenderbuffers(1, &names[1]);
        copyFramebuffer_ = names[0];
        copyRenderbuffer_ = names[1];
    }
    glNamedRenderbufferStorage(copyRenderbuffer_, GL_RGBA8, GLsizei(width), GLsizei(height));
    glNamedFramebufferRenderbuffer(copyFramebuffer_, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                   copyRenderbuffer_);
    glNamedFramebufferDrawBuffer(copyFramebuffer_, GL_COLOR_ATTACHMENT0);
    glNamedFramebufferReadBuffer(copyFramebuffer_, GL_COLOR_ATTACHMENT0);
    if (glCheckNamedFramebufferStatus(copyFramebuffer_, GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        throw GpuError("The read-back target could not be made");
    }
    copyWidth_ = width;
    copyHeight_ = height;
}

void FramePresenter::blit(const Texture& frame, std::uint32_t framebuffer, std::uint32_t width,
                          std::uint32_t height, bool turnOver)
{
    const GlTexture& source = colourTexture(frame, "frame");
    attach(readFramebuffer_, source, GL_READ_FRAMEBUFFER);
    const auto& d = source.descriptor();
    // A blit passes the scissor test, which a render pass may have left on.
    glDisable(GL_SCISSOR_TEST);
    const GLenum filter = (d.width == width && d.height == height) ? GL_NEAREST : GL_LINEAR;
    // A frame drawn for the window's previous shape (a resize outruns the next frame) keeps its proportions.
    const SourceRect from = filling(d.width, d.height, width, height);
    // Turned over for a window: its rows run from the bottom, so row 0 of the frame lands on its top row.
    glBlitNamedFramebuffer(readFramebuffer_, framebuffer, from.x0, from.y0, from.x1, from.y1, 0,
                           turnOver ? GLint(height) : 0, GLint(width), turnOver ? 0 : GLint(height),
                           GL_COLOR_BUFFER_BIT, filter);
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
