/*
 * Draws a button's label on a rounded fill, either in the accent colour or as a faint white with a
 * line around it.
 */
#include "velmora/ui/DazirButtonStyle.hpp"

#include "velmora/ui/DazirTheme.hpp"

namespace velmora {

kit::View DazirButtonStyle::makeBody(const kit::ButtonConfiguration& c) const
{
    using namespace kit;
    const bool pressed = c.isPressed;
    const Shape shape = Shape::roundedRectangle(13, CornerStyle::continuous);
    const Color fill =
        prominent ? DazirTheme::sea().opacity(pressed ? 0.72 : 1) : Color::white(pressed ? 0.1 : 0.045);
    // The order matters: padding comes before the background so the fill covers it, and the border
    // is laid on after clipping. Disabled buttons fade as a whole.
    return c.label.font(Font::system(13, FontWeight::medium))
        .foregroundColor(prominent ? DazirTheme::ink() : DazirTheme::paper())
        .padding(EdgeInsets{14, 20, 14, 20})
        .background(Shape::rectangle().fill(fill))
        .clipShape(shape)
        .overlay(shape.strokeBorder(prominent ? Color::clear() : DazirTheme::line(), 1))
        .scaleEffect(pressed ? 0.985 : 1)
        .opacity(c.isEnabled ? 1 : 0.4);
}

} // namespace velmora
