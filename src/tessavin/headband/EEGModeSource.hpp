#pragma once

#include <optional>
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

// The case name; any other text is none.
inline std::optional<EEGModeSource> parseEEGModeSource(std::string_view text)
{
    if (text == "none")
        return EEGModeSource::none;
    if (text == "live")
        return EEGModeSource::live;
    if (text == "synthetic")
        return EEGModeSource::synthetic;
    return std::nullopt;
}

} // namespace tessavin
