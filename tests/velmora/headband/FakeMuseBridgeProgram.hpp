#pragma once

#include <string>

#include "TestPaths.hpp"

namespace headband_test {

/// The fake bridge program the headband tests launch in place of the real one; what it does is told to
/// it through the environment.
inline const std::string bridge = SORELLE_FAKE_MUSE_BRIDGE;

} // namespace headband_test
