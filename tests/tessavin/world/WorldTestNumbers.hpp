#pragma once
// The numbers that are no ordinary reading, which the world tests feed to every input that must refuse
// or absorb them. One definition, so the tests that compile together share it.
#include <limits>

namespace world_test {

inline constexpr double nan = std::numeric_limits<double>::quiet_NaN();
inline constexpr double inf = std::numeric_limits<double>::infinity();

} // namespace world_test
