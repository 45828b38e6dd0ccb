#pragma once

#include <array>

namespace tessavin {

// The four steps of EEG mode's step track; raw values 0 to 3.
enum class EEGModeStep { connect = 0, wear = 1, baseline = 2, respond = 3 };

inline constexpr std::array<EEGModeStep, 4> allEEGModeSteps{EEGModeStep::connect, EEGModeStep::wear,
                                                            EEGModeStep::baseline, EEGModeStep::respond};

} // namespace tessavin
