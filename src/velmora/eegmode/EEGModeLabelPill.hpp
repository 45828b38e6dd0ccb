#pragma once

#include "kit/ui/View.hpp"
#include "tessavin/headband/EEGModeStatus.hpp"

namespace velmora {

/// The pill beside the glyph naming the state: "EEG · 实验" and the state's word in its tint, on one line
/// that never wraps or truncates.
kit::View EEGModeLabelPill(const tessavin::EEGModeStatus& status);

} // namespace velmora
