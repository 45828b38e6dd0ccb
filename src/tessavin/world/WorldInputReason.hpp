#pragma once

#include "kit/foundation/Json.hpp"

#include <array>
#include <optional>
#include <string_view>

namespace tessavin {

/// Why the router decided as it did, overall and per stream. The order is fixed: the panel lists reasons by
/// it.
enum class WorldInputReason {
    naturalPolicy,
    disabled,
    noData,
    disconnected,
    invalidIdentity,
    previewRequired,
    qualityUnavailable,
    missingTimestamp,
    invalidTimestamp,
    futureTimestamp,
    stale,
    outOfOrder,
    invalidValue,
    clockRollback,
    invalidClock,
    accumulatingEEG,
    eegReady,
    accumulatingStillness,
    moving,
    still,
    pulseReady,
    bodyReady,
    bodyFallback,
    originMismatch
};

inline constexpr std::array<WorldInputReason, 24> allWorldInputReasons{
    WorldInputReason::naturalPolicy,
    WorldInputReason::disabled,
    WorldInputReason::noData,
    WorldInputReason::disconnected,
    WorldInputReason::invalidIdentity,
    WorldInputReason::previewRequired,
    WorldInputReason::qualityUnavailable,
    WorldInputReason::missingTimestamp,
    WorldInputReason::invalidTimestamp,
    WorldInputReason::futureTimestamp,
    WorldInputReason::stale,
    WorldInputReason::outOfOrder,
    WorldInputReason::invalidValue,
    WorldInputReason::clockRollback,
    WorldInputReason::invalidClock,
    WorldInputReason::accumulatingEEG,
    WorldInputReason::eegReady,
    WorldInputReason::accumulatingStillness,
    WorldInputReason::moving,
    WorldInputReason::still,
    WorldInputReason::pulseReady,
    WorldInputReason::bodyReady,
    WorldInputReason::bodyFallback,
    WorldInputReason::originMismatch};

std::string_view toString(WorldInputReason value);
/// Exact case name; anything else is none.
std::optional<WorldInputReason> parseWorldInputReason(std::string_view text);

} // namespace tessavin

namespace kit {
/// Written as its case name; any other text does not read.
template <>
struct JsonCoding<tessavin::WorldInputReason>
    : JsonEnumCoding<tessavin::WorldInputReason, &tessavin::parseWorldInputReason,
                     static_cast<std::string_view (*)(tessavin::WorldInputReason)>(&tessavin::toString)> {
};
} // namespace kit
