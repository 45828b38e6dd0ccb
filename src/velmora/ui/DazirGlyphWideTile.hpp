#pragma once

#include "kit/ui/View.hpp"
#include "velmora/ui/GlyphTileItem.hpp"

#include <string>

namespace velmora {

// A wide launcher tile: glyph, title and subtitle in a row, with the switch at
// the end when the item has one.
struct DazirGlyphWideTile {
    GlyphTileItem item;
    std::string subtitle{};
    int index = 0;
    bool motion = true;

    kit::View body() const;
    operator kit::View() const { return body(); }
};

} // namespace velmora
