/*
 * Decides whether an element holds the host's keyboard focus and strokes a rounded ring around it.
 */
#include "kit/ui/FocusRing.hpp"

#include "kit/ui/Canvas.hpp"
#include "kit/ui/Node.hpp"
#include "kit/ui/ViewHost.hpp"

namespace kit {

namespace {
constexpr double ringOutset = 3;
constexpr double ringWidth = 2.5;
} // namespace

bool hasFocus(const Element& e, const DrawContext& ctx)
{
    // Key 0 never counts as focused, even if the host reports 0.
    return e.key != 0 && ctx.host.focusedKey() == e.key;
}

void drawFocusRing(const Element& e, DrawContext& ctx, double cornerRadius)
{
    if (!hasFocus(e, ctx) || !ctx.host.focusRingShown())
        return;
    // A negative inset grows the frame: 100 x 20 becomes 106 x 26.
    const Rect ring = e.frame.insetBy(-ringOutset, -ringOutset);
    StrokeStyle style;
    style.lineWidth = ringWidth;
    ctx.canvas.stroke(Path::roundedRect(ring, cornerRadius + ringOutset, true), style,
                      Color::rgb(0.36, 0.62, 0.98, 0.75), ring.insetBy(-ringWidth, -ringWidth));
}

} // namespace kit
