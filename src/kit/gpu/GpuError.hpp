#pragma once

#include <stdexcept>
#include <string>

namespace kit {

// A GPU object could not be made or a command could not run. The text is English and goes to the log.
class GpuError : public std::runtime_error {
  public:
    explicit GpuError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace kit
