#pragma once

#include "kit/gpu/GpuError.hpp"

#include <string>

namespace kit {

// The shader compiler refused a program. `log()` is the compiler's own report, unchanged, so the caller can
// show exactly which line of which entry point failed.
class ShaderCompileError : public GpuError {
  public:
    ShaderCompileError(std::string entryPoint, std::string log)
        : GpuError("Shader " + entryPoint + " did not compile:\n" + log), entryPoint_(std::move(entryPoint)),
          log_(std::move(log))
    {
    }
    const std::string& entryPoint() const { return entryPoint_; }
    const std::string& log() const { return log_; }

  private:
    std::string entryPoint_;
    std::string log_;
};

} // namespace kit
