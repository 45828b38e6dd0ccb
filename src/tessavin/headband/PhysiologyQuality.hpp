#pragma once

#include <optional>
#include <string_view>

namespace tessavin {

// The verdict on one EEG channel.
enum class PhysiologyQuality {
    waiting,
    good,
    missing,
    contactPoor,
    sdkSignalRejected,
    flatline,
    excessiveAmplitude,
    abruptChange,
    highFrequencyArtifact,
    motion,
    stale,
    discontinuity,
    invalidMetadata,
};

std::string_view toString(PhysiologyQuality quality);
std::optional<PhysiologyQuality> parsePhysiologyQuality(std::string_view text);
std::string_view label(PhysiologyQuality quality);

}  // namespace tessavin
