#pragma once

#include <memory>
#include <thread>

namespace kit {

// An OpenGL 4.5 core context. The thread that makes it current owns it: GPU objects are made and commands run
// there only. The desktop layer supplies a window's context; `headless()` makes one without any display
// (EGL, surfaceless platform), for tests and off-screen rendering.
class GpuContext {
  public:
    virtual ~GpuContext() = default;
    // Makes the context current on the calling thread, which becomes its owner.
    virtual void makeCurrent() = 0;
    virtual std::thread::id owner() const = 0;

    // Throws `GpuError` when no headless OpenGL 4.5 core context can be had.
    static std::shared_ptr<GpuContext> headless();
};

} // namespace kit
