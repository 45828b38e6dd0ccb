/*
 * Translates a glyph's motion kind into the toolkit's symbol effect and attaches it to the symbol,
 * or hands the symbol back unchanged when disabled.
 */
#include "velmora/ui/GlyphSymbolEffect.hpp"

namespace velmora {

kit::View GlyphSymbolEffect::operator()(kit::View symbol) const
{
    if (!enabled)
        return symbol;
    kit::SymbolEffect fx;
    fx.value = trigger;
    // `live` is read only by the two repeating kinds. There is no default case, so a newly added
    // kind needs its own case here, or the effect keeps its initial kind.
    switch (kind) {
    case GlyphMotion::bounce:
        fx.kind = kit::SymbolEffect::Kind::bounce;
        break;
    case GlyphMotion::rotate:
        fx.kind = kit::SymbolEffect::Kind::rotate;
        break;
    case GlyphMotion::wiggle:
        fx.kind = kit::SymbolEffect::Kind::wiggle;
        break;
    case GlyphMotion::variableColor:
        fx.kind = kit::SymbolEffect::Kind::variableColor;
        fx.isActive = live;
        fx.repeating = true;
        fx.iterative = true;
        fx.dimInactiveLayers = true;
        break;
    case GlyphMotion::breathe:
        fx.kind = kit::SymbolEffect::Kind::breathe;
        fx.isActive = live;
        fx.repeating = true;
        break;
    }
    return symbol.symbolEffect(fx);
}

} // namespace velmora
