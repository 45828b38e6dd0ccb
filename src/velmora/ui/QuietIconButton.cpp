/*
 * Draws a round icon button whose colours follow `active` and whose click runs `action`.
 */
#include "velmora/ui/QuietIconButton.hpp"

#include "kit/ui/Button.hpp"
#include "kit/ui/SymbolImage.hpp"
#include "velmora/ui/DazirTheme.hpp"

namespace velmora {

kit::View QuietIconButton::body() const
{
    using namespace kit;
    // The ground is filled as a rectangle and then clipped; the square 38-point frame is what
    // makes the clip a true circle.
    View label = SymbolImage(icon)
                     .font(Font::system(14))
                     .foregroundColor(active ? DazirTheme::sea() : DazirTheme::muted())
                     .frame(38, 38)
                     .background(Shape::rectangle().fill(active ? DazirTheme::sea().opacity(0.12)
                                                                : Color::white(0.025)))
                     .clipShape(Shape::circle());
    // The symbol carries no words, so `help` serves as both the tooltip and the accessible name.
    return Button(label, action).buttonStyle(PlainButtonStyle()).help(help).accessibilityLabel(help);
}

} // namespace velmora
