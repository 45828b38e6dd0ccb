/*
 * Abstract depth state that a backend implements, exposing its descriptor read-only.
 */
#pragma once

#include "kit/gpu/DepthStencilDescriptor.hpp"

namespace kit {

class DepthStencilState {
  public:
    virtual ~DepthStencilState() = default;
    virtual const DepthStencilDescriptor& descriptor() const = 0;
};

} // namespace kit
