#pragma once

#include "velmora/ui/GlyphTileItem.hpp"

#include <string>
#include <vector>

namespace velmora {

/// One titled group of launcher tiles; the title arrives localised.
struct ShellLauncherSection {
    std::string id;
    std::string title;
    std::vector<GlyphTileItem> items;
};

} // namespace velmora
