#pragma once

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

} // namespace tessavin
