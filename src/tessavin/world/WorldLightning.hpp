#pragma once

#include "tessavin/world/WorldLightningEvent.hpp"

#include <cstdint>

namespace tessavin {

/// At most one strike in every 32-second slot of the weather clock, at a hashed moment in the slot's
/// last 20 seconds. Pure: the same time gives the same strike on every machine.
namespace WorldLightning {

/// The hash of slot `slot`: the slot number plus a constant, through the lowbias32 integer mix.
std::uint32_t slotHash(std::uint32_t slot);

/// When slot `slot`'s strike falls, in seconds of the weather clock.
double strikeTime(std::int64_t slot);

/// The lightning at `time` for a storm of strength `storm` (0 to 1). A time that is not finite or not
/// positive counts as 0, and at most 1e9 s; reduced motion and a storm of 0.24 or less show nothing.
WorldLightningEvent event(double time, float storm, bool reducedMotion);

} // namespace WorldLightning
} // namespace tessavin
