#pragma once

#include "kit/gpu/WindowGpuContext.hpp"

#include <memory>

namespace kit {

class Window;

// The on-screen GPU context of a window the Qt backend shows: an OpenGL 4.5 core context on a native GL
// surface that fills the window's content and follows its size. It belongs to the main (GUI) thread.
// Throws `GpuError` when the window has no Qt peer (it was made on another backend) or the platform offers no
// OpenGL 4.5 core context (for instance the offscreen platform without a display).
std::shared_ptr<WindowGpuContext> makeQtGpuContext(Window& window);

} // namespace kit
