#pragma once

#include "kit/foundation/Json.hpp"
#include "velmora/acceptance/AcceptanceToolsFacts.hpp"

namespace velmora::AcceptanceToolsReport {

/// The smallest usable content the program allows.
inline constexpr kit::Size minimumUsable{560, 380};

/// The geometry report of a tools scene (schema version 2): the window's real dimensions, the tools panel's
/// calculated frame and whether it fits, the popover inventory, and whether every check passed. No side
/// effects; keys sorted.
kit::Json make(const AcceptanceToolsFacts& facts);

} // namespace velmora::AcceptanceToolsReport
