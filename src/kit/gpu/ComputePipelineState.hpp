#pragma once

#include "kit/gpu/Function.hpp"
#include "kit/gpu/Size3.hpp"

namespace kit {

class ComputePipelineState {
  public:
    virtual ~ComputePipelineState() = default;
    virtual const Function& function() const = 0;
    // The threadgroup size the kernel declares; dispatches are counted in groups of this size.
    virtual Size3 threadgroupSize() const = 0;
};

} // namespace kit
