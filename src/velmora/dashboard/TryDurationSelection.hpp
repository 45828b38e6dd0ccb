#pragma once

#include "kit/ui/Binding.hpp"

#include <optional>
#include <vector>

namespace velmora::TryDurationSelection {

/// The host's minutes seen through a choice among the regular lengths: reading gives the minutes when
/// `regular` holds them exactly, else none (a try length leaves the choice without a selection);
/// writing a length sets the minutes, writing none changes nothing.
kit::Binding<std::optional<double>> regularSelection(kit::Binding<double> minutes,
                                                     std::vector<double> regular);

} // namespace velmora::TryDurationSelection
