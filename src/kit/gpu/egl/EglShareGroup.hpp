#pragma once

#include "kit/gpu/GpuShareGroup.hpp"
#include "kit/gpu/egl/EglContext.hpp"

namespace kit {

// A share group of headless EGL contexts: a root context that is never made current, and every context of
// the group made to share with it.
class EglShareGroup final : public GpuShareGroup {
  public:
    EglShareGroup();
    ~EglShareGroup() override;

    std::shared_ptr<GpuContext> makeContext() override;

  protected:
    void waitForGpu() override;

  private:
    std::shared_ptr<EglContext> root_;
};

} // namespace kit
