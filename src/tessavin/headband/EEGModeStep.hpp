#pragma once

#include <array>
#include <optional>

namespace tessavin {

// The four steps of EEG mode's step track; raw values 0 to 3.
enum class EEGModeStep { connect = 0, wear = 1, baseline = 2, respond = 3 };

inline constexpr std::array<EEGModeStep, 4> allEEGModeSteps{EEGModeStep::connect, EEGModeStep::wear,
                                                            EEGModeStep::baseline, EEGModeStep::respond};

inline std::optional<EEGModeStep> eegModeStep(int raw)
{
    if (raw < 0 || raw > 3) {
        return std::nullopt;
    }
    return static_cast<EEGModeStep>(raw);
}

} // namespace tessavin
