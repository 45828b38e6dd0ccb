#pragma once

#include "kit/gpu/DepthStencilDescriptor.hpp"

#include <cstdint>
#include <optional>

namespace kit {

struct SamplerDescriptor {
    enum class Filter { nearest, linear };
    enum class MipFilter { notMipmapped, nearest, linear };
    enum class AddressMode { clampToEdge, repeat, mirrorRepeat };

    Filter minFilter = Filter::nearest;
    Filter magFilter = Filter::nearest;
    MipFilter mipFilter = MipFilter::notMipmapped;
    AddressMode sAddressMode = AddressMode::clampToEdge;
    AddressMode tAddressMode = AddressMode::clampToEdge;
    AddressMode rAddressMode = AddressMode::clampToEdge;
    std::uint32_t maxAnisotropy = 1;
    // Set: a depth texture sampled through this sampler answers the comparison of the reference depth with
    // the stored one (1 passes, 0 fails), filtered across texels as the filters say: the shadow look-up.
    std::optional<DepthStencilDescriptor::CompareFunction> compareFunction;
};

} // namespace kit
