#pragma once

#include "tessavin/records/SessionSnapshot.hpp"

#include <optional>

namespace velmora::WorkProgress {

/// The part of the current timed phase that has passed, 0 to 1. It is measured on the same remaining
/// seconds the time beside the bar shows (the engine's, on the uptime clock), so a wall clock that is
/// set or corrected cannot fill or empty the bar while the time still reads otherwise. 0 without a
/// timer, without a phase length or without remaining seconds; never below 0 or above 1.
double fraction(const tessavin::SessionSnapshot& snapshot, std::optional<double> remainingSeconds);

} // namespace velmora::WorkProgress
