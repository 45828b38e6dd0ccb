#pragma once

#include <limits>

namespace sorelle_test {

// The values that are not finite, which many tests feed in to see them refused or passed through.
inline constexpr double nan = std::numeric_limits<double>::quiet_NaN();
inline constexpr double inf = std::numeric_limits<double>::infinity();

} // namespace sorelle_test
