#pragma once

#include <string_view>

namespace tessavin {

// Where the data of an EEG mode status come from.
enum class EEGModeSource {
    none,
    live,
    synthetic,
};

inline std::string_view toString(EEGModeSource value)
{
    switch (value) {
    case EEGModeSource::none:
        return "none";
    case EEGModeSource::live:
        return "live";
    case EEGModeSource::synthetic:
        return "synthetic";
    }
    return "";
}

} // namespace tessavin
