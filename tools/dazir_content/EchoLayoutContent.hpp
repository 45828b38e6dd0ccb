#pragma once

#include "velmora/world/echo/DazirEchoLayout.hpp"
#include "velmora/world/catalog/DazirEcosystemMotion.hpp"

#include <span>

namespace dazir_content {

// The echo bay: concentric rope rows over open water around a home direction, one day every six places,
// enough days for `days` rounds of the calendar from the echo epoch.
velmora::DazirEchoLayout::Table makeEchoLayout(int days = 3 * 366 + 10);

// True when a float at `anchor` hangs over open sea: deeper than 0.012 under the authored world and under
// the continents (whether or not they are shown here), and outside every coastal box.
bool hangsOverOpenWater(kit::Float3 anchor, std::span<const velmora::DazirEcosystemMotion::Bounds> coasts);

} // namespace dazir_content
