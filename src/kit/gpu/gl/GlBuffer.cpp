/*
 * Allocates GL buffers that stay mapped for their whole life, so the CPU reaches their bytes
 * through a plain pointer. `make` hands over a fully mapped buffer or null, and the destructor
 * leaves the unmapping and deletion to the deletion queue.
 */
#include "kit/gpu/gl/GlBuffer.hpp"

namespace kit {

std::shared_ptr<GlBuffer> GlBuffer::make(std::shared_ptr<GlDeletionQueue> deletions, std::size_t length,
                                         const void* initialBytes)
{
    if (length == 0) {
        return nullptr;
    }
    // Clears errors left by earlier calls, so that the check below sees only those of this
    // allocation.
    while (glGetError() != GL_NO_ERROR) {
    }
    GLuint name = 0;
    glCreateBuffers(1, &name);
    // Persistent lets the GPU use the buffer while it is mapped; coherent makes writes visible
    // without explicit flushes.
    const GLbitfield flags = GL_MAP_READ_BIT | GL_MAP_WRITE_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;
    glNamedBufferStorage(name, static_cast<GLsizeiptr>(length), initialBytes, flags | GL_DYNAMIC_STORAGE_BIT);
    void* mapped = glMapNamedBufferRange(name, 0, static_cast<GLsizeiptr>(length), flags);
    if (glGetError() != GL_NO_ERROR || mapped == nullptr) {
        glDeleteBuffers(1, &name);
        return nullptr;
    }
    return std::make_shared<GlBuffer>(std::move(deletions), name, length, mapped);
}

GlBuffer::~GlBuffer()
{
    // Copied because the job may run after this object is gone.
    GLuint name = name_;
    deletions_->post([name] {
        glUnmapNamedBuffer(name);
        glDeleteBuffers(1, &name);
    });
}

void GlBuffer::setLabel(std::string label)
{
    label_ = std::move(label);
    glObjectLabel(GL_BUFFER, name_, static_cast<GLsizei>(label_.size()), label_.data());
}

} // namespace kit
