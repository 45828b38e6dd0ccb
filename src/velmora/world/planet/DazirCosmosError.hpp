#pragma once

#include <stdexcept>

namespace velmora {

// The deep sky's GPU resources could not be made (a kernel, the queue, a texture, the command buffer or an
// encoder was missing). The sky is then drawn without the deep sky.
class DazirCosmosError : public std::runtime_error {
  public:
    enum class Kind { resources };
    explicit DazirCosmosError(Kind kind = Kind::resources)
        : std::runtime_error("Deep sky resources unavailable"), kind_(kind)
    {
    }
    Kind kind() const { return kind_; }
    friend bool operator==(const DazirCosmosError& a, const DazirCosmosError& b)
    {
        return a.kind_ == b.kind_;
    }

  private:
    Kind kind_;
};

} // namespace velmora
