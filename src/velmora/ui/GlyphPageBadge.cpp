/*
 * Draws the small round chevron badge, tinted with the deep end of its hue.
 */
#include "velmora/ui/GlyphPageBadge.hpp"

#include "kit/ui/SymbolImage.hpp"
#include "velmora/ui/DazirTheme.hpp"

namespace velmora {

kit::View GlyphPageBadge::body() const
{
    using namespace kit;
    // The frame precedes the background and overlay, so both circles take the 15-point box rather
    // than the chevron's own size.
    return SymbolImage("chevron.right")
        .font(Font::system(7, FontWeight::heavy))
        .foregroundColor(DazirTheme::paper())
        .frame(15, 15)
        .background(Shape::circle().fill(hue.deepColor()))
        .overlay(Shape::circle().strokeBorder(Color::white(0.55), 0.8))
        .shadow(Color::black(0.35), 1.5, 0, 0.5);
}

} // namespace velmora
