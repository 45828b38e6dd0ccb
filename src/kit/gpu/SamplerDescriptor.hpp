#pragma once

#include <cstdint>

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
};

} // namespace kit
