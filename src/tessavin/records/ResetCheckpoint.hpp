#pragma once

#include "tessavin/records/PauseCause.hpp"
#include "tessavin/records/SessionPhase.hpp"

#include "kit/foundation/Date.hpp"
#include "kit/foundation/Json.hpp"

#include <optional>
#include <string>

namespace tessavin {

/// What a reset interrupted, so that it can be resumed.
struct ResetCheckpoint {
    SessionPhase phase = SessionPhase::idle;
    std::optional<SessionPhase> previousPhase;
    std::optional<double> remaining;
    double phaseDuration = 0;
    std::optional<std::string> pauseReason;
    std::optional<kit::Date> phaseEnteredAt;
    /// Read strictly: an unknown cause here makes the whole document unreadable.
    std::optional<PauseCause> pauseCause;

    friend bool operator==(const ResetCheckpoint&, const ResetCheckpoint&) = default;
};

} // namespace tessavin

template <> struct kit::JsonCoding<tessavin::ResetCheckpoint> {
    static Json encode(const tessavin::ResetCheckpoint& value);
    static tessavin::ResetCheckpoint decode(const Json& value, const std::string& path);
};
