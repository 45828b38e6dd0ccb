#pragma once

#include "kit/ui/View.hpp"
#include "velmora/ui/GlyphMotion.hpp"

namespace velmora {

// Puts the effect of `kind` on a symbol: discrete kinds play once per change of
// `trigger`; variable colour and breathe also run while `live`. Nothing at all
// when not `enabled`.
struct GlyphSymbolEffect {
    GlyphMotion kind = GlyphMotion::bounce;
    int trigger = 0;
    bool live = false;
    bool enabled = true;

    kit::View operator()(kit::View symbol) const;
};

} // namespace velmora
