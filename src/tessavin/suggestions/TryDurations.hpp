#pragma once

#include <vector>

/// Work-round lengths offered in the intention sheet.
namespace tessavin::TryDurations {

/// The distinct values among 5, 15, 25, 40 and `preferred` minutes, ascending; equal values (compared
/// exactly) appear once. A `preferred` that is not a finite number is no length and is left out.
std::vector<double> regular(double preferred);

} // namespace tessavin::TryDurations
