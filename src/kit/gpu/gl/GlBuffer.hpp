/*
 * Holds a GL buffer together with its lasting CPU mapping and the queue through which its name is
 * deleted. The last reference may therefore be dropped on any thread, while `make` and `setLabel`
 * call GL directly and need a current context.
 */
#pragma once

#include "kit/gpu/Buffer.hpp"
#include "kit/gpu/gl/GlDeletionQueue.hpp"

#include <memory>

namespace kit {

class GlBuffer final : public Buffer {
  public:
    // None when GL cannot allocate the storage.
    static std::shared_ptr<GlBuffer> make(std::shared_ptr<GlDeletionQueue> deletions, std::size_t length,
                                          const void* initialBytes);
    ~GlBuffer() override;

    std::size_t length() const override { return length_; }
    void* contents() override { return mapped_; }
    const void* contents() const override { return mapped_; }
    const std::string& label() const override { return label_; }
    void setLabel(std::string label) override;
    GLuint name() const { return name_; }

    // Takes over a name that is already allocated and mapped over `length` bytes; `make` is the
    // way to get one.
    GlBuffer(std::shared_ptr<GlDeletionQueue> deletions, GLuint name, std::size_t length, void* mapped)
        : deletions_(std::move(deletions)), name_(name), length_(length), mapped_(mapped)
    {
    }

  private:
    // Shared, so the queue still exists when the destructor posts to it.
    std::shared_ptr<GlDeletionQueue> deletions_;
    GLuint name_;
    std::size_t length_;
    void* mapped_;
    std::string label_;
};

} // namespace kit
