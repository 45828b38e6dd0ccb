#pragma once

#include "kit/simd/Simd.hpp"

namespace velmora {

// One keepsake draw as the keepsake shaders read it: the model matrix and the look (glow, today, and two
// spare lanes).
struct DazirKeepsakeInstance {
    kit::Float4x4 model = kit::Float4x4::identity();
    kit::Float4 look{0, 0, 0, 0};

    bool operator==(const DazirKeepsakeInstance&) const = default;
};

static_assert(sizeof(DazirKeepsakeInstance) == 80, "the keepsake instance is 80 packed bytes");

} // namespace velmora
