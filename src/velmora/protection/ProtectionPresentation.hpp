#pragma once

#include "kit/foundation/Signal.hpp"
#include "velmora/app/ProtectionPresentationValues.hpp"
#include "velmora/app/RestGuidance.hpp"

#include <string>

namespace velmora {

/// The one state every protection panel shows: the face, the remaining time, the breathing and rest
/// settings, the rest world's values and why a distraction panel is up. Focus protection writes it, then
/// emits `changed` once; every panel redraws from it.
struct ProtectionPresentation {
    enum class Kind { rest, distraction };

    explicit ProtectionPresentation(kit::Date created);

    Kind kind = Kind::rest;
    std::string blockedReason = "这个入口在本轮屏蔽规则中。";
    RestGuidance restGuidance = RestGuidance::prompt;
    std::string recoveryChoice = "walk";
    bool showsTimer = true;
    ProtectionPresentationValues values;

    /// The remaining time as minutes and seconds, the seconds raised to the next whole one ("01:00" for
    /// 59.2 s, "60:00" for an hour).
    std::string timeText() const;
    static std::string timeText(double remainingSeconds);

    kit::Signal<> changed;
};

} // namespace velmora
