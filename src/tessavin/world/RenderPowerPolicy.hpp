#pragma once

#include "tessavin/world/RenderPowerBudget.hpp"
#include "tessavin/world/RenderPowerInputs.hpp"

namespace tessavin {

/// The one rule that governs what the continuously drawn ocean may cost. Pure.
namespace RenderPowerPolicy {

inline constexpr int fullDrawableWidth = 1920;
inline constexpr int restDrawableWidth = 1600;
/// Idle seconds after which a permitted view goes away.
inline constexpr double idleAwaySeconds = 300.0;
inline constexpr double hiddenReleaseDelay = 60.0;

RenderPowerBudget budget(const RenderPowerInputs& inputs);

} // namespace RenderPowerPolicy
} // namespace tessavin
