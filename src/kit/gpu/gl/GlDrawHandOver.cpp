#include "kit/gpu/gl/GlDrawHandOver.hpp"

#include <algorithm>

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
    // The fence hands what was set up so far to the rasteriser; only then is the oldest waited for, so the
    // rasteriser threads always have newer steps queued behind the one they finish.
    handed_[std::size_t(pending_++)] = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();
    ++handOvers_;
    if (pending_ > handedAhead) {
        while (glClientWaitSync(handed_[0], 0, 1'000'000'000) == GL_TIMEOUT_EXPIRED) {
        }
        glDeleteSync(handed_[0]);
        std::move(handed_.begin() + 1, handed_.begin() + pending_, handed_.begin());
        --pending_;
    }
}

void GlDrawHandOver::endPass()
{
    since_ = 0;
    for (int i = 0; i < pending_; ++i) {
        glDeleteSync(handed_[std::size_t(i)]);
    }
    pending_ = 0;
}

} // namespace kit
