/*
 * Stacks a ground, a gloss, a rim and a symbol into a square icon, in bright hue colours when lit
 * and faint white when not, then hangs a badge on its corner.
 */
#include "velmora/ui/DazirGlyph.hpp"

#include "kit/ui/Stack.hpp"
#include "kit/ui/SymbolImage.hpp"
#include "velmora/ui/DazirTheme.hpp"
#include "velmora/ui/GlyphPageBadge.hpp"
#include "velmora/ui/GlyphSwitch.hpp"
#include "velmora/ui/GlyphSymbolEffect.hpp"

namespace velmora {

kit::View DazirGlyph::body() const
{
    using namespace kit;
    // Measures follow the size, so the icon keeps its proportions: at 44 the corner radius is 13.2
    // and the symbol 18.48.
    const Shape shape = Shape::roundedRectangle(size * 0.3, CornerStyle::continuous);
    const Paint ground = lit ? Paint(hue.gradient()) : Paint(Color::white(0.07));
    const Paint gloss = Paint::linear({Color::white(lit ? 0.24 : 0.06), Color::white(0)}, UnitPoint::top(),
                                      UnitPoint::center());
    const Paint rim = Paint::linear({Color::white(lit ? 0.42 : 0.16), Color::white(lit ? 0.05 : 0.03)},
                                    UnitPoint::top(), UnitPoint::bottom());
    View symbolView =
        SymbolImage(symbol)
            .font(Font::system(size * 0.42, FontWeight::semibold))
            .symbolRenderingMode(lit ? SymbolRenderingMode::monochrome : SymbolRenderingMode::hierarchical)
            .foregroundColor(lit ? DazirTheme::paper() : hue.lightColor())
            .shadow(lit ? hue.deepColor().opacity(0.55) : Color::clear(), 1.2, 0, 0.6);
    symbolView = GlyphSymbolEffect{motion, trigger, live, animates}(symbolView);

    View badge = EmptyView();
    // Tests whether a switch state is present, not whether it is on, so an off switch has its
    // badge too. A switch takes precedence over the page badge.
    if (switchState)
        badge = View(GlyphSwitch{*switchState, hue}).offset(6, 4);
    else if (opensPage)
        badge = View(GlyphPageBadge{hue}).offset(5, 4);

    // The badge is overlaid after the frame is fixed, so its offset past the corner does not
    // enlarge the icon's layout.
    return ZStack({shape.fill(ground), shape.fill(gloss), shape.strokeBorder(rim, 0.8), symbolView})
        .frame(size, size)
        .shadow(lit ? hue.deepColor().opacity(0.3) : Color::clear(), size * 0.14, 0, size * 0.07)
        .overlay(badge, Alignment::bottomTrailing())
        .accessibilityHidden(true);
}

} // namespace velmora
