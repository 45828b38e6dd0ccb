#pragma once

#include <optional>
#include <string_view>

#include "kit/foundation/Json.hpp"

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

} // namespace tessavin

// Stored by its case name; any other text fails to decode.
template <>
struct kit::JsonCoding<tessavin::PhysiologyQuality>
    : kit::JsonEnumCoding<tessavin::PhysiologyQuality, &tessavin::parsePhysiologyQuality,
                          static_cast<std::string_view (*)(tessavin::PhysiologyQuality)>(
                              &tessavin::toString)> {
};
