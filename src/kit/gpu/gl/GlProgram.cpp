/*
 * Holds one GL program that either exists from the start or waits as a driver binary until its
 * name is first asked for. name() turns the binary into a program under a lock and publishes it
 * through an atomic, so later calls take no lock. The destructor hands the deletion to the shared
 * queue.
 */
#include "kit/gpu/gl/GlProgram.hpp"

#include "kit/gpu/GpuError.hpp"

#include <algorithm>

namespace kit {

GlProgram::GlProgram(std::shared_ptr<GlDeletionQueue> deletions, GLuint name)
    : deletions_(std::move(deletions)), name_(name)
{
}

GlProgram::GlProgram(std::shared_ptr<GlDeletionQueue> deletions, std::string label, Binary binary,
                     Relink relink)
    : deletions_(std::move(deletions)), label_(std::move(label)), binary_(std::move(binary)),
      relink_(std::move(relink))
{
}

GlProgram::~GlProgram()
{
    // Zero means the binary was never linked, so there is nothing to delete.
    if (GLuint name = name_.load(std::memory_order_acquire); name != 0) {
        deletions_->post([name] { glDeleteProgram(name); });
    }
}

GLuint GlProgram::name() const
{
    if (GLuint name = name_.load(std::memory_order_acquire); name != 0) {
        return name;
    }
    std::lock_guard lock(linking_);
    // Another thread may have linked while this one waited. The mutex already orders the two, so a
    // relaxed load is enough.
    if (GLuint name = name_.load(std::memory_order_relaxed); name != 0) {
        return name;
    }
    GLuint program = glCreateProgram();
    glProgramParameteri(program, GL_PROGRAM_SEPARABLE, GL_TRUE);
    glProgramBinary(program, binary_.format, binary_.bytes.data(),
                    static_cast<GLsizei>(binary_.bytes.size()));
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        // A driver may drop a binary it gave (an updated cache, another context's limits): link afresh.
        glDeleteProgram(program);
        program = relink_ ? relink_() : 0;
        if (program == 0) {
            throw GpuError("The driver refused the program " + label_ + " on this context");
        }
    }
    if (!label_.empty()) {
        glObjectLabel(GL_PROGRAM, program, static_cast<GLsizei>(label_.size()), label_.data());
    }
    // Every context of the group may use it next.
    glFlush();
    // Dropped only after success: a call that throws keeps both, so a later one can try again.
    binary_ = {};
    relink_ = nullptr;
    name_.store(program, std::memory_order_release);
    return program;
}

GlProgram::Binary GlProgram::binaryOf(GLuint program)
{
    Binary binary;
    GLint length = 0;
    glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length <= 0) {
        return binary;
    }
    binary.bytes.resize(static_cast<std::size_t>(length));
    GLsizei written = 0;
    glGetProgramBinary(program, length, &written, &binary.format, binary.bytes.data());
    // Keeps just the bytes the driver wrote; a failed query leaves the result empty.
    binary.bytes.resize(static_cast<std::size_t>(std::max(written, 0)));
    return binary;
}

} // namespace kit
