#pragma once

#include "kit/gpu/RenderPipelineDescriptor.hpp"

namespace kit {

class RenderPipelineState {
  public:
    virtual ~RenderPipelineState() = default;
    virtual const RenderPipelineDescriptor& descriptor() const = 0;
    // The pipeline's label: by convention "<vertex function>/<fragment function>" when none was given.
    virtual const std::string& label() const = 0;
};

} // namespace kit
