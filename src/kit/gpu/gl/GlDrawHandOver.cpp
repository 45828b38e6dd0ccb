#include "kit/gpu/gl/GlDrawHandOver.hpp"

namespace kit {

GlDrawHandOver::~GlDrawHandOver()
{
    endPass();
}

void GlDrawHandOver::drew(std::uint64_t vertices)
{
    if (step_ == 0) {
        return;
    }
    since_ += vertices;
    if (since_ < step_) {
        return;
    }
    since_ = 0;
    // The fence hands what was set up so far to the rasteriser; only then is the one before waited for, so
    // the rasteriser threads always have the newer step queued behind the one they finish.
    GLsync handed = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();
    ++handOvers_;
    if (previous_ != nullptr) {
        while (glClientWaitSync(previous_, 0, 1'000'000'000) == GL_TIMEOUT_EXPIRED) {
        }
        glDeleteSync(previous_);
    }
    previous_ = handed;
}

void GlDrawHandOver::endPass()
{
    since_ = 0;
    if (previous_ != nullptr) {
        glDeleteSync(previous_);
        previous_ = nullptr;
    }
}

} // namespace kit
