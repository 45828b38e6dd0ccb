/*
 * Interface through which a sampler object exposes the descriptor describing it.
 */
#pragma once

#include "kit/gpu/SamplerDescriptor.hpp"

namespace kit {

class SamplerState {
  public:
    virtual ~SamplerState() = default;
    virtual const SamplerDescriptor& descriptor() const = 0;
};

} // namespace kit
