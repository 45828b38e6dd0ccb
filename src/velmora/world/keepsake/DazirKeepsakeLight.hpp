#pragma once

#include "kit/simd/Simd.hpp"

namespace velmora {

// One light of a keepsake's arrival as the light shaders read it, one record per instance: where it is and
// how large (centre, w the quad's half-size), its up direction (for a column also its length; w the kind:
// 0 glow, 1 column, 2 ring) and the light it adds (w a ring's radius as a share of its size).
struct DazirKeepsakeLight {
    enum Kind { glow = 0, column = 1, ring = 2 };

    kit::Float4 center;
    kit::Float4 axis;
    kit::Float4 color;

    bool operator==(const DazirKeepsakeLight&) const = default;
};

static_assert(sizeof(DazirKeepsakeLight) == 48, "the keepsake light is 48 packed bytes");

} // namespace velmora
