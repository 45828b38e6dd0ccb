#pragma once

#include "kit/gpu/Device.hpp"

#include <memory>

namespace velmora {

// What a renderer asks of the surface it draws into when it is made: the GPU device of the surface's share
// group, none when the surface could not get one. The frame routine's further needs of a surface (drawable,
// size, window state) join this interface with that routine.
class DazirRenderSurface {
  public:
    virtual ~DazirRenderSurface() = default;
    virtual std::shared_ptr<kit::Device> device() const = 0;
};

} // namespace velmora
