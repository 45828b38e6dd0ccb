/*
 * Makes OpenGL 4.5 core contexts through EGL that have no surface to draw on, so they can render
 * without a window. The constructor works from display to initialisation, API, configuration and
 * context, each step needing the one before, and throws `GpuError` at the first that fails. A new
 * context is bound to no thread until `makeCurrent`, which also records the calling thread as its
 * owner.
 */
#include "kit/gpu/egl/EglContext.hpp"

#include "kit/gpu/GpuError.hpp"

#include <cstring>
#include <string>

namespace kit {

std::shared_ptr<GpuContext> GpuContext::headless()
{
    return std::make_shared<EglContext>();
}

namespace {
// Client extensions are those EGL reports before any display exists. A client that cannot answer
// the query returns null, which counts as not having the extension.
bool clientHas(const char* extension)
{
    const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    return extensions != nullptr && std::strstr(extensions, extension) != nullptr;
}
} // namespace

EglContext::EglContext(const EglContext* shareWith)
{
    if (clientHas("EGL_MESA_platform_surfaceless") && clientHas("EGL_EXT_platform_base")) {
        display_ = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    }
    if (display_ == EGL_NO_DISPLAY) {
        display_ = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    }
    EGLint major = 0;
    EGLint minor = 0;
    // Every context runs this on the shared display; initialising a display again changes nothing.
    if (display_ == EGL_NO_DISPLAY || eglInitialize(display_, &major, &minor) != EGL_TRUE) {
        throw GpuError("No EGL display for a headless GPU context");
    }
    // `eglCreateContext` makes a context for the API bound on the calling thread, which is OpenGL
    // ES unless this is called.
    if (eglBindAPI(EGL_OPENGL_API) != EGL_TRUE) {
        throw GpuError("EGL offers no desktop OpenGL");
    }
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                 4,
                                 EGL_CONTEXT_MINOR_VERSION,
                                 5,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                 EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                 EGL_NONE};
    EGLConfig config = EGL_NO_CONFIG_KHR;
    // Without a surface to match, a context needs no configuration where the extension allows
    // that; elsewhere the first one able to render desktop OpenGL will do.
    if (!epoxy_has_egl_extension(display_, "EGL_KHR_no_config_context")) {
        const EGLint wanted[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
        EGLint count = 0;
        if (eglChooseConfig(display_, wanted, &config, 1, &count) != EGL_TRUE || count == 0) {
            throw GpuError("EGL has no OpenGL configuration");
        }
    }
    // Contexts that share must live on one display; the default surfaceless display is the same handle for
    // every context of the process.
    if (shareWith != nullptr && shareWith->display_ != display_) {
        throw GpuError("A shared EGL context must live on its group's display");
    }
    context_ = eglCreateContext(display_, config, shareWith != nullptr ? shareWith->context_ : EGL_NO_CONTEXT,
                                attributes);
    if (context_ == EGL_NO_CONTEXT) {
        throw GpuError("EGL made no OpenGL 4.5 core context");
    }
}

EglContext::~EglContext()
{
    // EGL puts off destroying a context that is still current, so it is released from this thread
    // first.
    if (eglGetCurrentContext() == context_) {
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    eglDestroyContext(display_, context_);
    // The display stays initialised: other contexts of the process may share it.
}

void EglContext::makeCurrent()
{
    if (eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_) != EGL_TRUE) {
        throw GpuError("The headless GPU context could not be made current");
    }
    // Set only after the switch succeeded. Until the first call the id is the default one, which
    // equals no running thread's.
    owner_ = std::this_thread::get_id();
}

} // namespace kit
