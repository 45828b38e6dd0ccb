#pragma once

#include "kit/simd/Simd.hpp"

#include <type_traits>

namespace velmora {

// One vertex of the rope's ribbon as the rope programs read it (`EchoRopeVertex`, stride 32).
struct DazirEchoRopeVertex {
    kit::Float4 point;   // unit direction; w the ribbon side, −1 or +1
    kit::Float4 tangent; // unit direction along the rope; w 1 at a float of today

    friend bool operator==(const DazirEchoRopeVertex&, const DazirEchoRopeVertex&) = default;
};

static_assert(sizeof(DazirEchoRopeVertex) == 32);
static_assert(std::is_trivially_copyable_v<DazirEchoRopeVertex>);

} // namespace velmora
