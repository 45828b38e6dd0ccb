#pragma once

#include "velmora/shell/ShellChrome.hpp"
#include "velmora/shell/ShellInputs.hpp"

namespace velmora::ShellPresentation {

/// The tier of a session phase.
ShellTier tier(tessavin::SessionPhase phase);
/// The one place where the chrome's visibility is decided; pure.
ShellChrome chrome(const ShellInputs& inputs);

} // namespace velmora::ShellPresentation
