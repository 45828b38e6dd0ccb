/*
 * Builds headless contexts that share objects by making each one against a single root context,
 * and waits for submitted GPU work with a fence.
 */
#include "kit/gpu/egl/EglShareGroup.hpp"

#include "kit/gpu/GpuError.hpp"

#include <epoxy/gl.h>

namespace kit {

std::shared_ptr<GpuShareGroup> GpuShareGroup::headless()
{
    return std::make_shared<EglShareGroup>();
}

EglShareGroup::EglShareGroup() : root_(std::make_shared<EglContext>())
{
}

EglShareGroup::~EglShareGroup()
{
    // Stopped here, not later: after this destructor `root_` is gone and a virtual call no longer
    // reaches `waitForGpu` below.
    stopWorker();
}

std::shared_ptr<GpuContext> EglShareGroup::makeContext()
{
    return std::make_shared<EglContext>(root_.get());
}

void EglShareGroup::waitForGpu()
{
    GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    if (fence == nullptr) {
        throw GpuError("The GPU gave no fence for the finished work");
    }
    GLenum status = GL_TIMEOUT_EXPIRED;
    while (status == GL_TIMEOUT_EXPIRED) {
        // Waits a second at a time until the fence signals or the wait fails. The flush bit sends
        // the fence to the GPU, without which it might not signal.
        status = glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, 1'000'000'000);
    }
    glDeleteSync(fence);
    if (status == GL_WAIT_FAILED) {
        throw GpuError("Waiting for the GPU's finished work failed");
    }
}

} // namespace kit
