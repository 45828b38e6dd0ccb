#pragma once

#include "kit/gpu/gl/GlDeletionQueue.hpp"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kit {

// One linked, separable GL program: one entry point of a library. Either linked when made, or held as the
// binary of a program linked and deleted on another context, and linked from it on the first context that
// asks for its name.
//
// Why the second: a software rasteriser keeps, for each context that draws with a program, a translated
// copy of it as large as the program itself, besides the one made where it was linked. A program linked on
// a worker's context and drawn on the render thread's is then held twice (tens of megabytes for a world's
// worth of shaders); linked where it is first used, it is held once, and a program never used is not held.
class GlProgram {
  public:
    // The driver's binary of a linked program, as glGetProgramBinary gives it.
    struct Binary {
        GLenum format = 0;
        std::vector<std::byte> bytes;
    };
    // Links the program from scratch on the current context; used when the driver refuses the binary.
    using Relink = std::function<GLuint()>;

    GlProgram(std::shared_ptr<GlDeletionQueue> deletions, GLuint name);
    GlProgram(std::shared_ptr<GlDeletionQueue> deletions, std::string label, Binary binary, Relink relink);
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // The program's name. The first call of one held as a binary links it on the calling thread's current
    // context; throws `GpuError` when neither the binary nor a fresh link gives a program.
    GLuint name() const;
    // Whether a program object exists yet (false while it is held as a binary only).
    bool linked() const { return name_.load(std::memory_order_acquire) != 0; }

    // The binary of the linked program on the current context; an empty one where the driver offers none.
    static Binary binaryOf(GLuint program);

  private:
    std::shared_ptr<GlDeletionQueue> deletions_;
    std::string label_;
    mutable std::mutex linking_;
    mutable std::atomic<GLuint> name_{0};
    mutable Binary binary_;
    mutable Relink relink_;
};

} // namespace kit
