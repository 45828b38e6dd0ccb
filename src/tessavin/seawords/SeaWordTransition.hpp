#pragma once

#include "tessavin/records/SessionPhase.hpp"
#include "tessavin/seawords/SeaWordEnumerations.hpp"

#include <optional>

namespace tessavin::SeaWordTransition {

/// The event moment a phase change raises, or none. `pausedFor` is the pause's length in seconds when the
/// caller knows it; a resume after at least 120 seconds of pause counts as a return.
std::optional<SeaWordMoment> moment(SessionPhase from, SessionPhase to, bool standaloneRest,
                                    std::optional<double> pausedFor);

inline constexpr double returningPause = 120;

} // namespace tessavin::SeaWordTransition
