/*
 * Draws the float as five shapes of fixed size stacked around one centre, from the glass at the
 * back to the sand-coloured dot in front, and hides the whole from accessibility as mere
 * decoration.
 */
#include "velmora/giftcard/GlassFloatMark.hpp"

#include "kit/ui/Paint.hpp"
#include "kit/ui/Path.hpp"
#include "kit/ui/Shape.hpp"
#include "kit/ui/Stack.hpp"
#include "velmora/ui/DazirTheme.hpp"

namespace velmora {

using namespace kit;

View GlassFloatMark::body() const
{
    const Color& sea = DazirTheme::sea();
    const Color& sand = DazirTheme::sand();
    RadialGradient glass;
    glass.stops = {{sea.opacity(0.55), 0}, {sea.opacity(0.1), 1}};
    // Set above and left of the middle, on the side where the white highlight sits, so both
    // suggest the same light.
    glass.center = UnitPoint{0.35, 0.3};
    glass.startRadius = 2;
    glass.endRadius = 30;
    // The curve hangs from both edges at 34. Its control point at 46 pulls the middle down to 40,
    // half of the way. The width of 64 is written out, so it must match the frame given to the
    // rope below.
    const Shape rope = Shape::custom([](const Rect& r) {
        Path path;
        path.moveTo({r.x, r.y + 34});
        path.quadTo({r.x + 32, r.y + 46}, {r.x + 64, r.y + 34});
        return path;
    });
    return ZStack(
               {Shape::circle().fill(glass).frame(46, 46),
                Shape::circle().strokeBorder(sea.opacity(0.55), 1).frame(46, 46),
                Shape::ellipse().fill(Color::white(0.55)).frame(10, 6).rotationEffect(-30).offset(-10, -12),
                rope.stroke(sand.opacity(0.5), 1).frame(64, 50),
                Shape::circle().fill(sand).frame(4, 4).offset(14, 17)},
               Alignment::center())
        .frame(64, 56)
        .accessibilityHidden(true);
}

} // namespace velmora
