#pragma once

#include "kit/foundation/Calendar.hpp"
#include "tessavin/records/SessionSnapshot.hpp"
#include "tessavin/world/WorldLifeCue.hpp"

#include <cstddef>
#include <vector>

namespace velmora {

/// The day's record turned into the life cues the sea takes in. Every qualifying cue of the day comes
/// back on every call (the director remembers what it has taken in); only the newest stretch of the
/// record is looked at, so the cost does not grow with the user's history.
namespace WorldLifeCues {

inline constexpr std::size_t scannedEvents = 128;
inline constexpr std::size_t scannedRounds = 32;

/// The world events of the day, then its finished rounds, then the closed day, in that order.
std::vector<tessavin::WorldLifeCue> collect(const tessavin::SessionSnapshot& snapshot,
                                            const kit::Calendar& calendar);

} // namespace WorldLifeCues

} // namespace velmora
