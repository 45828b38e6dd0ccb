#pragma once

#include "tessavin/world/WorldClimateState.hpp"
#include "tessavin/world/WorldWeatherPreset.hpp"

namespace tessavin {

/// The weather as a pure function of time: no state, no clock, no randomness.
namespace WorldClimate {

/// The weather at `time` seconds of the caller's weather clock under `preset`, the clock running at
/// `pace`. A time that is not finite or not positive counts as 0, and at most 1e9 s; a non-finite pace
/// counts as 1, one of 0 or less freezes the weather, and pace is at most 16.
WorldClimateState sample(double time, WorldWeatherPreset preset, double pace);

} // namespace WorldClimate
} // namespace tessavin
