#pragma once

#include "kit/ui/View.hpp"
#include "velmora/ui/DazirHue.hpp"

namespace velmora {

// A 15 × 15 round badge with a chevron: the glyph leads to a page of its own.
struct GlyphPageBadge {
    DazirHue hue{};

    kit::View body() const;
    operator kit::View() const { return body(); }
};

} // namespace velmora
