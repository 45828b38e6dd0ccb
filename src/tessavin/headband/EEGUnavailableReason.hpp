#pragma once

#include <optional>
#include <string_view>

namespace tessavin {

// Why the bridge cannot be used for EEG mode.
enum class EEGUnavailableReason {
    bridgeFailed,
    needsUpdate,
};

inline std::string_view toString(EEGUnavailableReason value)
{
    switch (value) {
    case EEGUnavailableReason::bridgeFailed:
        return "bridgeFailed";
    case EEGUnavailableReason::needsUpdate:
        return "needsUpdate";
    }
    return "";
}

// The case name; any other text is none.
inline std::optional<EEGUnavailableReason> parseEEGUnavailableReason(std::string_view text)
{
    if (text == "bridgeFailed")
        return EEGUnavailableReason::bridgeFailed;
    if (text == "needsUpdate")
        return EEGUnavailableReason::needsUpdate;
    return std::nullopt;
}

} // namespace tessavin
