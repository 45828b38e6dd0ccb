#pragma once

#include "velmora/ui/DazirHue.hpp"

#include <string>

namespace velmora {

/// The launcher's hint row: a glyph and a text that arrives localised.
struct ShellLauncherHint {
    std::string symbol;
    DazirHue hue;
    std::string text;
};

} // namespace velmora
