// Render-only modifiers: offset, opacity, scale, rotation, clipping, shadow, blur.
#include "kit/ui/Canvas.hpp"
#include "kit/ui/DamageRecorder.hpp"
#include "kit/ui/Transition.hpp"
#include "kit/ui/Node.hpp"
#include "kit/ui/View.hpp"
#include "kit/ui/ViewHost.hpp"

#include <cmath>
#include <numbers>

namespace kit {

Rect visualBounds(const Element& e)
{
    Rect r = e.frame;
    for (const auto& c : e.children)
        r = r.united(visualBounds(c));
    return r;
}

namespace {

Rect inkWithin(const Element& e, ViewHost& host);

// A layer covers no more than the part of the window being repainted.
Rect visibleLayer(const Rect& bounds, const DrawContext& ctx)
{
    const auto visible = ctx.visibleRect();
    return visible ? bounds.intersected(*visible) : bounds;
}

// Begins a layer over as much of `whole` as the repaint needs and draws the view's children into it. The
// layer's effect spreads what it holds `reach` around, so a repainted region takes in what lies that far
// around it. Returns the layer's rectangle; the caller ends the layer.
Rect drawChildrenInLayer(const Element& e, DrawContext& ctx, const Rect& whole, double reach)
{
    const auto region = ctx.region;
    if (region)
        ctx.region = region->insetBy(-reach, -reach);
    const Rect layer = visibleLayer(whole, ctx);
    ctx.canvas.beginLayer(layer);
    ctx.drawChildren(e);
    ctx.region = region;
    return layer;
}

// Whether `part` is all of `whole`, but for the rounding of mapping a region
// into a view's coordinates and back.
bool coversAll(const Rect& part, const Rect& whole)
{
    constexpr double slack = 1e-6;
    return part.width >= whole.width - slack && part.height >= whole.height - slack;
}

// A modifier whose values may animate: it registers its target when built and
// reads the presented value when drawn.
class AnimatableNode : public ModifierNode {
  public:
    AnimatableNode(View c, std::vector<double> target) : ModifierNode(std::move(c)), target(std::move(target))
    {
    }
    std::vector<double> target;
    void build(Element& e, BuildContext& ctx) const override
    {
        ModifierNode::build(e, ctx);
        // Reduced motion turns animations off: changes land at once.
        ctx.host.setAnimatableTarget(e.key, target, e.env->reduceMotion ? std::nullopt : e.env->animation);
    }
    std::vector<double> value(const Element& e, ViewHost& host) const
    {
        return host.presented(e.key, target);
    }
};

class OffsetNode final : public AnimatableNode {
  public:
    OffsetNode(View c, double x, double y) : AnimatableNode(std::move(c), {x, y}) {}
    Transform drawTransform(const Element& e, ViewHost& host) const override
    {
        const auto v = value(e, host);
        return Transform::translation(v[0], v[1]);
    }
};

class ScaleNode final : public AnimatableNode {
  public:
    ScaleNode(View c, double s, UnitPoint a) : AnimatableNode(std::move(c), {s}), anchor(a) {}
    UnitPoint anchor;
    Transform drawTransform(const Element& e, ViewHost& host) const override
    {
        const double s = value(e, host)[0];
        if (s == 1)
            return {};
        return Transform::about(anchor.in(e.frame), Transform::scaling(s, s));
    }
};

class RotationNode final : public AnimatableNode {
  public:
    RotationNode(View c, double deg, UnitPoint a) : AnimatableNode(std::move(c), {deg}), anchor(a) {}
    UnitPoint anchor;
    Transform drawTransform(const Element& e, ViewHost& host) const override
    {
        const double d = value(e, host)[0];
        if (d == 0)
            return {};
        return Transform::about(anchor.in(e.frame), Transform::rotation(d * std::numbers::pi / 180));
    }
};

class OpacityNode final : public AnimatableNode {
  public:
    OpacityNode(View c, double o) : AnimatableNode(std::move(c), {o}) {}
    bool blocksHitTesting(const Element& e) const override { return target[0] <= 0 && !e.children.empty(); }
    double presentedOpacity(const Element& e, ViewHost& host) const override
    {
        return std::clamp(value(e, host)[0], 0.0, 1.0);
    }
    void draw(const Element& e, DrawContext& ctx) const override
    {
        drawFaded(e, ctx, std::clamp(value(e, ctx.host)[0], 0.0, 1.0));
    }
};

class ClipShapeNode final : public ModifierNode {
  public:
    ClipShapeNode(View c, Shape s) : ModifierNode(std::move(c)), shape(std::move(s)) {}
    Shape shape;
    bool clipsContent() const override { return true; }
    void draw(const Element& e, DrawContext& ctx) const override
    {
        if (e.frame.isEmpty())
            return;
        const Rect visible = visibleLayer(e.frame, ctx);
        // Repainting a part well inside the shape (a point clear of its edge,
        // for the pixels the edge of the part cuts): the mask would keep all
        // of it, so the content draws straight through, without a layer.
        if (ctx.region && !ctx.recorder && shape.covers(e.frame, visible.insetBy(-1, -1))) {
            ctx.canvas.save();
            ctx.canvas.clipRect(e.frame);
            ctx.drawChildren(e);
            ctx.canvas.restore();
            return;
        }
        ctx.canvas.beginLayer(visible);
        ctx.drawChildren(e);
        LayerEffect fx;
        fx.mask = shape.path(e.frame);
        ctx.canvas.endLayer(fx);
    }
};

class ClippedNode final : public ModifierNode {
  public:
    explicit ClippedNode(View c) : ModifierNode(std::move(c)) {}
    bool clipsContent() const override { return true; }
    void draw(const Element& e, DrawContext& ctx) const override
    {
        ctx.canvas.save();
        ctx.canvas.clipRect(e.frame);
        ctx.drawChildren(e);
        ctx.canvas.restore();
    }
};

class ShadowNode final : public ModifierNode {
  public:
    ShadowNode(View c, Shadow s) : ModifierNode(std::move(c)), shadow(s) {}
    Shadow shadow;
    // How far past the view's frames its layer reaches.
    double margin() const { return shadow.radius * 3 + std::max(std::abs(shadow.x), std::abs(shadow.y)) + 2; }
    void draw(const Element& e, DrawContext& ctx) const override
    {
        if (shadow.color.alpha <= 0)
            return ctx.drawChildren(e);
        const double m = margin();
        const Rect whole = visualBounds(e).insetBy(-m, -m);
        // What of the layer the window shows: past its edges nothing is drawn.
        const Rect shown = whole.intersected(ctx.windowRect());
        // Repainting a part the view's own opaque fill lies beneath, clear of
        // its edge: the layer would be opaque all over it and hide the shadow,
        // so the content draws straight through.
        if (ctx.region && !ctx.recorder && ctx.host.shadowHiddenIn(e.key, *ctx.region))
            return ctx.drawChildren(e);
        LayerEffect fx;
        fx.shadow = shadow;
        fx.shadowCaster = e.key;
        // Repainting part of the view: the shadow blurred when it was last
        // drawn whole still holds while the coverage here casts the same one.
        if (const Rect part = visibleLayer(whole, ctx);
            ctx.region && !ctx.recorder && !coversAll(part, shown)) {
            ctx.canvas.beginLayer(part);
            ctx.drawChildren(e);
            if (ctx.canvas.endLayerOverKeptShadow(fx, e.key, whole))
                return;
        }
        // Otherwise the shadow in the repainted part comes from the coverage
        // within its reach, so the layer takes that much more.
        const Rect layer = drawChildrenInLayer(e, ctx, whole, shadowReach(shadow));
        fx.keepShadowFor = coversAll(layer, shown) ? e.key : 0;
        ctx.canvas.endLayer(fx);
    }
};

// Blurs what the view draws: the drawing goes into a layer that reaches as far as the blur spreads it,
// which is blurred as it is put back. The radius animates like an opacity.
class BlurNode final : public AnimatableNode {
  public:
    BlurNode(View c, double radius) : AnimatableNode(std::move(c), {radius}) {}
    double radius(const Element& e, ViewHost& host) const { return std::max(0.0, value(e, host)[0]); }
    void draw(const Element& e, DrawContext& ctx) const override
    {
        const double r = radius(e, ctx.host);
        // Below a tenth of a point nothing would move by a level.
        if (r < 0.1)
            return ctx.drawChildren(e);
        const double reach = blurReach(r);
        const Rect whole = inkWithin(e, ctx.host).insetBy(-reach, -reach);
        const Rect layer = drawChildrenInLayer(e, ctx, whole, reach);
        LayerEffect fx;
        fx.blur = r;
        fx.blurOwner = e.key;
        // A blur whose radius animates is made anew each frame anyway; only a steady one is worth keeping.
        fx.keepBlur = r == target[0] && coversAll(layer, whole.intersected(ctx.windowRect()));
        ctx.canvas.endLayer(fx);
    }
};

class HiddenNode final : public ModifierNode {
  public:
    explicit HiddenNode(View c) : ModifierNode(std::move(c)) {}
    bool blocksHitTesting(const Element&) const override { return true; }
    bool hidesFromAccessibility() const override { return true; }
    void draw(const Element&, DrawContext&) const override {}
};

// How far past its frame and its children's a view's own shadow or blur spreads what it draws.
double spreadOf(const Element& e, ViewHost& host)
{
    if (const auto* blur = dynamic_cast<const BlurNode*>(e.node.get()))
        return blurReach(blur->radius(e, host));
    if (const auto* shadow = dynamic_cast<const ShadowNode*>(e.node.get());
        shadow && shadow->shadow.color.alpha > 0)
        return shadow->margin();
    return 0;
}

// The frames of a view and all inside it, widened by how far the shadows and blurs inside spread past them.
Rect inkWithin(const Element& e, ViewHost& host)
{
    Rect r = e.frame;
    for (const auto& c : e.children) {
        const double spread = spreadOf(c, host);
        r = r.united(inkWithin(c, host).insetBy(-spread, -spread));
    }
    return r;
}

} // namespace

void drawFaded(const Element& e, DrawContext& ctx, double opacity)
{
    if (opacity <= 0.001)
        return;
    if (opacity >= 0.999)
        return ctx.drawChildren(e);
    if (e.drawingLeaves <= 1) {
        ctx.canvas.save();
        ctx.canvas.multiplyAlpha(opacity);
        ctx.drawChildren(e);
        ctx.canvas.restore();
        return;
    }
    // Several overlapping drawings fade as one picture.
    ctx.canvas.beginLayer(visibleLayer(visualBounds(e).insetBy(-48, -48), ctx));
    ctx.drawChildren(e);
    LayerEffect fx;
    fx.opacity = opacity;
    ctx.canvas.endLayer(fx);
}

View View::offset(double x, double y) const
{
    return View(std::make_shared<OffsetNode>(*this, x, y));
}
View View::opacity(double v) const
{
    return View(std::make_shared<OpacityNode>(*this, v));
}
View View::scaleEffect(double s, UnitPoint a) const
{
    return View(std::make_shared<ScaleNode>(*this, s, a));
}
View View::rotationEffect(double d, UnitPoint a) const
{
    return View(std::make_shared<RotationNode>(*this, d, a));
}
View View::clipShape(const Shape& s) const
{
    return View(std::make_shared<ClipShapeNode>(*this, s));
}
View View::clipped() const
{
    return View(std::make_shared<ClippedNode>(*this));
}
View View::shadow(Color c, double r, double x, double y) const
{
    return View(std::make_shared<ShadowNode>(*this, Shadow{c, r, x, y}));
}
View View::blur(double radius) const
{
    return View(std::make_shared<BlurNode>(*this, radius));
}
View View::hidden() const
{
    return View(std::make_shared<HiddenNode>(*this));
}

} // namespace kit
