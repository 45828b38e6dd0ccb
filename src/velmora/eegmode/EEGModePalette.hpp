#pragma once

#include "kit/ui/Color.hpp"
#include "tessavin/headband/EEGModeStatus.hpp"

#include <array>

namespace velmora::EEGModePalette {

const kit::Color& cyan();
const kit::Color& violet();
const kit::Color& amber();
const kit::Color& rose();
const kit::Color& fair();
/// The live ring's colours around the circle: sea, cyan, violet and back to sea.
const std::array<kit::Color, 4>& aurora();

/// The colour of a state: cyan while it waits by itself, amber when the headband needs the user's hand,
/// rose for a fault, the sea colour for a step the user takes, violet for the synthetic preview.
kit::Color tint(const tessavin::EEGModeStatus& status);

} // namespace velmora::EEGModePalette
