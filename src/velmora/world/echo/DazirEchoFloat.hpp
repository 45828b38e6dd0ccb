#pragma once

#include "kit/simd/Simd.hpp"

#include <type_traits>

namespace velmora {

// One glass float as the float programs read it (`EchoFloat`, stride 48).
struct DazirEchoFloat {
    kit::Float4 anchor; // unit normal; w the float's scale
    kit::Float4 along;  // the rope's unit tangent; w the phase in radians
    kit::Float4 look;   // x 1 for a float of today, y 1 − x

    friend bool operator==(const DazirEchoFloat&, const DazirEchoFloat&) = default;
};

static_assert(sizeof(DazirEchoFloat) == 48);
static_assert(std::is_trivially_copyable_v<DazirEchoFloat>);

} // namespace velmora
