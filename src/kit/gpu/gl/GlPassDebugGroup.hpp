#pragma once

#include "kit/gpu/GpuLabel.hpp"

#include <epoxy/gl.h>

namespace kit {

// Names a pass in a GL debugger's capture; the group closes even when the pass throws.
class GlPassDebugGroup {
  public:
    explicit GlPassDebugGroup(const GpuLabel& label) : open_(!label.empty())
    {
        if (open_) {
            glPushDebugGroup(GL_DEBUG_SOURCE_APPLICATION, 0, static_cast<GLsizei>(label.size()),
                             label.data());
        }
    }
    ~GlPassDebugGroup()
    {
        if (open_) {
            glPopDebugGroup();
        }
    }
    GlPassDebugGroup(const GlPassDebugGroup&) = delete;
    GlPassDebugGroup& operator=(const GlPassDebugGroup&) = delete;

  private:
    bool open_;
};

} // namespace kit
