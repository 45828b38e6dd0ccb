#pragma once

#include <cstddef>
#include <string>

namespace kit {

// A linear block of GPU memory that the CPU can write through `contents()` (shared storage). The GL backend
// maps it persistently and coherently, so writes are seen by commands committed after them.
class Buffer {
  public:
    virtual ~Buffer() = default;
    virtual std::size_t length() const = 0;
    virtual void* contents() = 0;
    virtual const void* contents() const = 0;
    virtual const std::string& label() const = 0;
    virtual void setLabel(std::string label) = 0;
};

} // namespace kit
