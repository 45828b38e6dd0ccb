/*
 * Draws a picture of a switch from its `on` flag; it handles no input itself.
 */
#include "velmora/ui/GlyphSwitch.hpp"

#include "kit/ui/Stack.hpp"
#include "velmora/ui/DazirTheme.hpp"

namespace velmora {

kit::View GlyphSwitch::body() const
{
    using namespace kit;
    const Shape capsule = Shape::capsule();
    // Later entries lie on top: ground, rim, knob. The 6-point knob has 2 of padding at each side,
    // so in the 19-point width it spans 2 to 8 when off and 11 to 17 when on.
    return ZStack({capsule.fill(on ? hue.deepColor() : DazirTheme::ink()),
                   capsule.strokeBorder(on ? Color::white(0.55) : DazirTheme::muted().opacity(0.55), 0.8),
                   Shape::circle()
                       .fill(on ? DazirTheme::paper() : DazirTheme::muted())
                       .frame(6, 6)
                       .padding(EdgeInsets{0, 2, 0, 2})},
                  on ? Alignment::trailing() : Alignment::leading())
        .frame(19, 10)
        .shadow(Color::black(0.35), 1.5, 0, 0.5);
}

} // namespace velmora
