// Shapes as views: filled, stroked on the edge or stroked inside it.
#include "kit/ui/AnimatedPaint.hpp"
#include "kit/ui/Canvas.hpp"
#include "kit/ui/Node.hpp"
#include "kit/ui/Shape.hpp"
#include "kit/ui/StrokeStyle.hpp"
#include "kit/ui/View.hpp"

namespace kit {
namespace {

class ShapeNode final : public Node {
  public:
    enum class Mode { fill, stroke, strokeBorder };
    ShapeNode(Shape s, Mode m, std::optional<Paint> p, StrokeStyle st)
        : shape(std::move(s)), mode(m), paint(std::move(p)), style(std::move(st))
    {
    }
    Shape shape;
    Mode mode;
    std::optional<Paint> paint;
    StrokeStyle style;

    bool isDrawingLeaf() const override { return true; }
    Size sizeThatFits(Element&, ProposedSize p, LayoutContext&) const override
    {
        return p.replacingUnspecified();
    }
    double baseline(Element&, Size s, bool, LayoutContext&) const override { return s.height; }
    // A filled shape hits inside its outline; a stroked one only on its stroke,
    // so a border drawn over content leaves the content its clicks.
    bool hitsSelf(const Element& e, Point p) const override
    {
        if (!e.frame.insetBy(-style.lineWidth, -style.lineWidth).contains(p))
            return false;
        switch (mode) {
        case Mode::fill:
            return shape.covers(e.frame, Rect{p.x, p.y, 0, 0}) || shape.path(e.frame).contains(p);
        case Mode::stroke:
            return onBand(e, p, -style.lineWidth / 2, style.lineWidth / 2);
        case Mode::strokeBorder:
            return onBand(e, p, 0, style.lineWidth);
        }
        return false;
    }
    // Whether `p` lies between the outlines `outer` and `inner` points inside
    // the shape's edge. The interior well clear of the inner outline is told
    // without building a path: over a panel, the pointer is mostly there.
    bool onBand(const Element& e, Point p, double outer, double inner) const
    {
        if (shape.inset(inner).covers(e.frame, Rect{p.x, p.y, 0, 0}))
            return false;
        return shape.inset(outer).path(e.frame).contains(p) && !shape.inset(inner).path(e.frame).contains(p);
    }
    // Qt strokes a whole outline before the clip trims it, so a repaint that
    // lies wholly inside the stroke's inner edge (`innerReach` points in from
    // the shape's edge; antialiasing spills at most a device pixel further)
    // skips the stroke it would clip away entirely.
    bool strokeClearOf(const Element& e, const DrawContext& ctx, double innerReach) const
    {
        const auto visible = ctx.visibleRect();
        return visible && shape.inset(innerReach + 1).covers(e.frame, *visible);
    }
    void build(Element& e, BuildContext& ctx) const override
    {
        animatePaint(e, ctx.host, paint ? *paint : e.env->foregroundPaint());
    }
    void draw(const Element& e, DrawContext& ctx) const override
    {
        const Paint& target = paint ? *paint : e.env->foregroundPaint();
        const auto moving = movingPaint(e, ctx.host, target);
        const Paint& pt = moving ? *moving : target;
        switch (mode) {
        case Mode::fill:
            ctx.canvas.fill(shape.path(e.frame), pt, e.frame);
            break;
        case Mode::stroke:
            if (!strokeClearOf(e, ctx, style.lineWidth / 2))
                ctx.canvas.stroke(shape.path(e.frame), style, pt, e.frame);
            break;
        case Mode::strokeBorder:
            if (!strokeClearOf(e, ctx, style.lineWidth))
                ctx.canvas.stroke(shape.inset(style.lineWidth / 2).path(e.frame), style, pt, e.frame);
            break;
        }
    }
};

} // namespace

View Shape::fill(const Paint& paint) const
{
    return View(std::make_shared<ShapeNode>(*this, ShapeNode::Mode::fill, paint, StrokeStyle{}));
}
View Shape::stroke(const Paint& paint, const StrokeStyle& style) const
{
    return View(std::make_shared<ShapeNode>(*this, ShapeNode::Mode::stroke, paint, style));
}
View Shape::stroke(const Paint& paint, double w) const
{
    StrokeStyle s;
    s.lineWidth = w;
    return stroke(paint, s);
}
View Shape::strokeBorder(const Paint& paint, const StrokeStyle& style) const
{
    return View(std::make_shared<ShapeNode>(*this, ShapeNode::Mode::strokeBorder, paint, style));
}
View Shape::strokeBorder(const Paint& paint, double w) const
{
    StrokeStyle s;
    s.lineWidth = w;
    return strokeBorder(paint, s);
}

} // namespace kit
