#pragma once

#include "kit/simd/Simd.hpp"
#include "velmora/world/keepsake/DazirKeepsakeInstance.hpp"

namespace testing_support {

/// The middle of a placed keepsake in world space: its origin raised by half its up axis, where a click
/// on it lands and the camera aims.
inline kit::Float3 centreOf(const velmora::DazirKeepsakeInstance& instance)
{
    const auto& m = instance.model.columns;
    return kit::Float3{m[3][0], m[3][1], m[3][2]} + 0.5f * kit::Float3{m[1][0], m[1][1], m[1][2]};
}

} // namespace testing_support
