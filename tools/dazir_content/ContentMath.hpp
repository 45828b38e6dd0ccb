#pragma once
// Small arithmetic the content generators share, defined once so the generators that compile together
// agree on it.
#include "kit/simd/Simd.hpp"

#include <numbers>
#include <vector>

namespace dazir_content {

inline constexpr float pi = std::numbers::pi_v<float>;

/// A point or direction as the JSON list [x, y, z].
inline std::vector<float> asList(kit::Float3 v)
{
    return {v.x, v.y, v.z};
}

} // namespace dazir_content
