#pragma once

#include "kit/gpu/GpuContext.hpp"

#include <epoxy/egl.h>

namespace kit {

// A headless OpenGL 4.5 core context: EGL without any surface, on Mesa's surfaceless platform when the client
// offers it (no display server needed), else on EGL's default display.
class EglContext final : public GpuContext {
  public:
    // `shareWith`: a context whose share group this one joins (buffers, textures and programs are shared).
    explicit EglContext(const EglContext* shareWith = nullptr);
    ~EglContext() override;
    void makeCurrent() override;
    std::thread::id owner() const override { return owner_; }

  private:
    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLContext context_ = EGL_NO_CONTEXT;
    std::thread::id owner_;
};

} // namespace kit
