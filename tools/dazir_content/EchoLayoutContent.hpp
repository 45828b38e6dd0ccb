#pragma once

#include "velmora/world/DazirEchoLayout.hpp"

namespace dazir_content {

// The echo bay: concentric rope rows over open water around a home direction, one day every six places,
// enough days for `days` rounds of the calendar from the echo epoch.
velmora::DazirEchoLayout::Table makeEchoLayout(int days = 3 * 366 + 10);

} // namespace dazir_content
