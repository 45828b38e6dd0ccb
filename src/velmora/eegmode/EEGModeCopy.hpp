#pragma once

#include "tessavin/headband/EEGModeStatus.hpp"

#include <array>
#include <string>
#include <string_view>

namespace velmora::EEGModeCopy {

/// The EEG channel names in display order; the per-channel contact of a status follows it. Never
/// translated.
inline constexpr std::array<std::string_view, 4> channels{"TP9", "AF7", "AF8", "TP10"};

/// The short word naming the status, in the interface language.
std::string word(const tessavin::EEGModeStatus& status);
/// The one sentence telling the user what to do or what happens now, in the interface language.
std::string guidance(const tessavin::EEGModeStatus& status);

} // namespace velmora::EEGModeCopy
