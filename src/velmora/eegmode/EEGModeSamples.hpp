#pragma once

#include "tessavin/headband/EEGModeStatus.hpp"

#include <optional>
#include <string_view>

namespace velmora::EEGModeSamples {

/// The named sample status the acceptance scenes force on EEG mode, condensed from sample inputs without
/// display smoothing; none for an unknown name (names match exactly, case included).
std::optional<tessavin::EEGModeStatus> status(std::string_view name);

} // namespace velmora::EEGModeSamples
