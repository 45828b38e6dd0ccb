/*
 * Names the signal problems and gives each a text equal to its enumerator.
 */
#pragma once

#include <string_view>

namespace tessavin {

// What keeps a connected headband from giving EEG mode a usable signal.
enum class EEGSignalIssue {
    waitingData,
    headbandOff,
    contact,
    motion,
    noisy,
    gap,
    // Also stands in for waiting and gaps during the display's warm-up.
    settling,
};

inline std::string_view toString(EEGSignalIssue value)
{
    switch (value) {
    case EEGSignalIssue::waitingData:
        return "waitingData";
    case EEGSignalIssue::headbandOff:
        return "headbandOff";
    case EEGSignalIssue::contact:
        return "contact";
    case EEGSignalIssue::motion:
        return "motion";
    case EEGSignalIssue::noisy:
        return "noisy";
    case EEGSignalIssue::gap:
        return "gap";
    case EEGSignalIssue::settling:
        return "settling";
    }
    // Reached only by a value outside the enumerators; leaving out a default lets compilers report
    // an unhandled one.
    return "";
}

} // namespace tessavin
