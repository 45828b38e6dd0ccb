#pragma once

#include <stdexcept>
#include <string>

namespace velmora {

// Why an ocean view cannot draw; its text is shown in the view in place of the world.
class DazirRendererError : public std::runtime_error {
  public:
    enum class Kind {
        noGpuDevice, // no OpenGL device, or no command queue on it
        resources,   // a texture the renderer needs could not be had
    };

    explicit DazirRendererError(Kind kind);

    Kind kind() const { return kind_; }
    // The interface text in the user's language.
    std::string description() const;

  private:
    Kind kind_;
};

} // namespace velmora
