/*
 * Wraps any content in the shared card surface by a fixed chain of modifiers.
 */
#include "velmora/ui/DazirPanel.hpp"

#include "velmora/ui/DazirTheme.hpp"

namespace velmora {

kit::View dazirPanel(kit::View content)
{
    using namespace kit;
    const Shape shape = Shape::roundedRectangle(23, CornerStyle::continuous);
    StrokeStyle edge;
    edge.lineWidth = 1;
    edge.lineCap = LineCap::butt;
    edge.lineJoin = LineJoin::miter;
    edge.miterLimit = 10;
    // The order matters: padding comes first so the gradient also covers the margin, clipping then
    // rounds the gradient's corners, and the shadow comes last because a clip applied after it
    // would cut it off.
    return content.padding(24)
        .background(Shape::rectangle().fill(
            Paint::linear({DazirTheme::panel().opacity(0.94), DazirTheme::ink().opacity(0.9)},
                          UnitPoint::topLeading(), UnitPoint::bottomTrailing())))
        .clipShape(shape)
        .overlay(shape.strokeBorder(Paint::linear({Color::white(0.12), Color::white(0.035)},
                                                  UnitPoint::topLeading(), UnitPoint::bottomTrailing()),
                                    edge))
        .shadow(Color::black(0.1), 25, 0, 12);
}

} // namespace velmora
