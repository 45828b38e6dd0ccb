#pragma once

#include <optional>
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
    return "";
}

// The case name; any other text is none.
inline std::optional<EEGSignalIssue> parseEEGSignalIssue(std::string_view text)
{
    if (text == "waitingData")
        return EEGSignalIssue::waitingData;
    if (text == "headbandOff")
        return EEGSignalIssue::headbandOff;
    if (text == "contact")
        return EEGSignalIssue::contact;
    if (text == "motion")
        return EEGSignalIssue::motion;
    if (text == "noisy")
        return EEGSignalIssue::noisy;
    if (text == "gap")
        return EEGSignalIssue::gap;
    if (text == "settling")
        return EEGSignalIssue::settling;
    return std::nullopt;
}

} // namespace tessavin
