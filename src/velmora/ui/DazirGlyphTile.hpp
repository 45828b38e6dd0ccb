#pragma once

#include "kit/ui/View.hpp"
#include "velmora/ui/GlyphTileItem.hpp"

namespace velmora {

// A square launcher tile: the glyph over its title. It enters with a staggered
// spring, brightens and lifts under the pointer and shrinks when pressed; all
// motion stops when `motion` is off or the system asks for reduced motion.
struct DazirGlyphTile {
    GlyphTileItem item;
    int index = 0;
    bool motion = true;
    double width = 76;
    double glyphSize = 44;

    kit::View body() const;
    operator kit::View() const { return body(); }
};

// The delay before the tile at `index` starts its entrance.
double glyphTileEntranceDelay(int index);
// The accessibility value of a switch item: "开", "关" (translated), or empty.
std::string glyphTileAccessibilityValue(const std::optional<bool>& isOn);

} // namespace velmora
