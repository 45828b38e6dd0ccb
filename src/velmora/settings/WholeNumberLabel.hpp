#pragma once

#include <string>
#include <string_view>

namespace velmora {

/// Stepper labels show the whole part of their value, the fraction cut off toward zero (7.5 reads 7,
/// 0.5 reads 0), filled into a "{0}" template through the translation table.
namespace WholeNumberLabel {

long long wholePart(double value);
std::string format(std::string_view templateKey, double value);

} // namespace WholeNumberLabel
} // namespace velmora
