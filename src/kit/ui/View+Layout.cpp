// Layout modifiers: frames, padding, fixed size, priority, overlays, position.
#include "kit/ui/Node.hpp"
#include "kit/ui/View.hpp"
#include "kit/ui/ViewHost.hpp"

#include <algorithm>
#include <cmath>

namespace kit {
namespace {

// Sizes and places views in two steps: sizeThatFits turns the parent's proposal into one for the
// child and the answer into the node's own size, then place measures the child again for the final
// rectangle and positions it. An empty side in a proposal means that no size is offered on that
// axis. Proposals must be derived alike in sizing, placing and baseline, or text would be aligned
// for a size other than the one placed; shared helpers keep them in step. Layout priority is set
// earlier, during build.
class FrameNode final : public ModifierNode {
  public:
    FrameNode(View c, std::optional<double> w, std::optional<double> h, Alignment a)
        : ModifierNode(std::move(c)), width(w), height(h), alignment(a)
    {
    }
    std::optional<double> width, height;
    Alignment alignment;

    // A new size moves there with the change's animation, laying the window
    // out on each frame until it rests; reduced motion lands it at once.
    void build(Element& e, BuildContext& ctx) const override
    {
        ModifierNode::build(e, ctx);
        const auto animation = e.env->reduceMotion ? std::nullopt : e.env->animation;
        // An unset side is animated as 0 just to fill the pair; presented() leaves that side
        // empty, so the 0 never reaches layout.
        ctx.host.setAnimatableTarget(e.key, {width.value_or(0), height.value_or(0)}, animation);
        // The time covers both the wait and the movement: a delay of 0.1 and a settle time of 0.4
        // keep layout running until 0.5 seconds from now.
        if (animation && ctx.host.isAnimating(e.key))
            ctx.host.animateLayoutUntil(ctx.host.now() + animation->delaySeconds() + animation->settleTime());
    }
    struct Sides {
        std::optional<double> width, height;
    };
    Sides presented(const Element& e, LayoutContext& ctx) const
    {
        if (!ctx.host.isAnimating(e.key))
            return {width, height};
        const auto v = ctx.host.presented(e.key, {width.value_or(0), height.value_or(0)});
        // An animated value can overshoot its target, so on the way to 0 it may pass -3; the clamp
        // keeps the side from going negative.
        return {width ? std::optional(std::max(0.0, v[0])) : std::nullopt,
                height ? std::optional(std::max(0.0, v[1])) : std::nullopt};
    }
    static ProposedSize childProposal(const Sides& s, ProposedSize p)
    {
        // A set side replaces the offer and an unset one passes it on: a width of 100 offered 300
        // by 200 proposes 100 by 200.
        return {s.width ? s.width : p.width, s.height ? s.height : p.height};
    }
    Size sizeThatFits(Element& e, ProposedSize p, LayoutContext& ctx) const override
    {
        const Sides s = presented(e, ctx);
        // With both sides set the child is not measured at all, and the frame keeps its size even
        // if the content is larger.
        if (s.width && s.height)
            return {*s.width, *s.height};
        const Size cs = ctx.sizeThatFits(e.children.front(), childProposal(s, p));
        return {s.width.value_or(cs.width), s.height.value_or(cs.height)};
    }
    void place(Element& e, const Rect& r, LayoutContext& ctx) const override
    {
        const Size cs = ctx.sizeThatFits(e.children.front(),
                                         childProposal(presented(e, ctx), ProposedSize::of(r.size())));
        ctx.place(e.children.front(), alignedRect(r, cs, alignment));
    }
    double baseline(Element& e, Size s, bool first, LayoutContext& ctx) const override
    {
        const Size cs =
            ctx.sizeThatFits(e.children.front(), childProposal(presented(e, ctx), ProposedSize::of(s)));
        // The child is aligned in a rectangle at the origin, so cr.y is its offset from the
        // frame's top. A centred child 20 high in a frame 40 high adds 10 to its own baseline.
        const Rect cr = alignedRect({0, 0, s.width, s.height}, cs, alignment);
        return cr.y + ctx.baseline(e.children.front(), cs, first);
    }
};

class FlexFrameNode final : public ModifierNode {
  public:
    FlexFrameNode(View c, FrameBounds b) : ModifierNode(std::move(c)), b(b) {}
    FrameBounds b;

    // Works out what one axis offers the child. Without a proposal it passes the ideal on, which
    // may itself be empty. Otherwise the offer is held to the bounds: with 100 to 200, an offer of
    // 50 becomes 100 and 300 becomes 200.
    static std::optional<double> clampOffer(std::optional<double> p, std::optional<double> mn,
                                            std::optional<double> ideal, std::optional<double> mx)
    {
        if (!p)
            return ideal;
        double v = *p;
        if (mn)
            v = std::max(v, *mn);
        if (mx)
            v = std::min(v, *mx);
        return v;
    }
    static double result(std::optional<double> p, double child, std::optional<double> mn,
                         std::optional<double> ideal, std::optional<double> mx)
    {
        if (!p) {
            // With nothing proposed, the ideal size comes before the child's own, and both are
            // still held to the bounds.
            double v = ideal.value_or(child);
            if (mn)
                v = std::max(v, *mn);
            if (mx)
                v = std::min(v, *mx);
            return v;
        }
        double v = child;
        // A minimum lets the frame shrink below its child. With a minimum of 100 and an offer of
        // 300, a child of 400 gives 300 and a child of 40 gives 100.
        if (mn)
            v = std::max(*mn, std::min(v, *p));
        // A maximum makes the frame grow to fill the offer. With a maximum of 200, a child of 40
        // gives 120 when offered 120, and 200 when offered 300.
        if (mx)
            v = std::min(*mx, std::max(v, *p));
        // The step above caps the result at the maximum, so when the bounds cross, such as 100 and
        // 50, this makes the minimum win.
        if (mn && mx && *mn > *mx)
            v = *mn;
        return v;
    }
    ProposedSize childProposal(ProposedSize p) const
    {
        return {clampOffer(p.width, b.minWidth, b.idealWidth, b.maxWidth),
                clampOffer(p.height, b.minHeight, b.idealHeight, b.maxHeight)};
    }
    Size sizeThatFits(Element& e, ProposedSize p, LayoutContext& ctx) const override
    {
        const Size cs = ctx.sizeThatFits(e.children.front(), childProposal(p));
        return {result(p.width, cs.width, b.minWidth, b.idealWidth, b.maxWidth),
                result(p.height, cs.height, b.minHeight, b.idealHeight, b.maxHeight)};
    }
    void place(Element& e, const Rect& r, LayoutContext& ctx) const override
    {
        const Size cs = ctx.sizeThatFits(e.children.front(), childProposal(ProposedSize::of(r.size())));
        ctx.place(e.children.front(), alignedRect(r, cs, b.alignment));
    }
    double baseline(Element& e, Size s, bool first, LayoutContext& ctx) const override
    {
        const Size cs = ctx.sizeThatFits(e.children.front(), childProposal(ProposedSize::of(s)));
        return alignedRect({0, 0, s.width, s.height}, cs, b.alignment).y +
               ctx.baseline(e.children.front(), cs, first);
    }
};

class PaddingNode final : public ModifierNode {
  public:
    PaddingNode(View c, EdgeInsets i) : ModifierNode(std::move(c)), insets(i) {}
    EdgeInsets insets;
    static std::optional<double> shrink(std::optional<double> v, double by)
    {
        // An absent offer must stay absent; turning it into 0 would ask the child to squeeze
        // instead of choosing its own size.
        if (!v)
            return v;
        // Insets of 16 in an offer of 10 leave 0, not -6.
        return std::max(0.0, *v - by);
    }
    Size sizeThatFits(Element& e, ProposedSize p, LayoutContext& ctx) const override
    {
        const double h = insets.leading + insets.trailing, v = insets.top + insets.bottom;
        const Size cs = ctx.sizeThatFits(e.children.front(), {shrink(p.width, h), shrink(p.height, v)});
        // The insets are added in full even if the offer was smaller, so the padded view can come
        // out larger than proposed.
        return {cs.width + h, cs.height + v};
    }
    void place(Element& e, const Rect& r, LayoutContext& ctx) const override
    {
        ctx.place(e.children.front(), r.inset(insets));
    }
    double baseline(Element& e, Size s, bool first, LayoutContext& ctx) const override
    {
        // Takes the insets off to get the child's size, as place does with its rectangle, then
        // adds the top inset to bring the baseline back to this view's coordinates.
        const Size inner{std::max(0.0, s.width - insets.leading - insets.trailing),
                         std::max(0.0, s.height - insets.top - insets.bottom)};
        return insets.top + ctx.baseline(e.children.front(), inner, first);
    }
};

class FixedSizeNode final : public ModifierNode {
  public:
    FixedSizeNode(View c, bool h, bool v) : ModifierNode(std::move(c)), horizontal(h), vertical(v) {}
    bool horizontal, vertical;
    ProposedSize childProposal(ProposedSize p) const
    {
        // Dropping the offer on a fixed axis lets the child take its own size there, whatever room
        // the parent has.
        return {horizontal ? std::nullopt : p.width, vertical ? std::nullopt : p.height};
    }
    Size sizeThatFits(Element& e, ProposedSize p, LayoutContext& ctx) const override
    {
        return ctx.sizeThatFits(e.children.front(), childProposal(p));
    }
    void place(Element& e, const Rect& r, LayoutContext& ctx) const override
    {
        const Size cs = ctx.sizeThatFits(e.children.front(), childProposal(ProposedSize::of(r.size())));
        // The child may be larger than r and then spills out evenly: a child 140 wide in 100
        // starts 20 to the left.
        ctx.place(e.children.front(), alignedRect(r, cs, Alignment::center()));
    }
};

class PriorityNode final : public ModifierNode {
  public:
    PriorityNode(View c, double p) : ModifierNode(std::move(c)), priority(p) {}
    double priority;
    void build(Element& e, BuildContext& ctx) const override
    {
        ModifierNode::build(e, ctx);
        // Set after the base build so that this value stands, whatever that build left there.
        e.layoutPriority = priority;
    }
};

// children: overlay → {primary, secondary}; background → {secondary, primary}.
class LayeredNode final : public Node {
  public:
    LayeredNode(View primary, View secondary, Alignment a, bool behind) : alignment(a), behind(behind)
    {
        // primaryIndex() relies on this order, so the two must change together.
        if (behind)
            children = {std::move(secondary), std::move(primary)};
        else
            children = {std::move(primary), std::move(secondary)};
    }
    Alignment alignment;
    bool behind;
    std::size_t primaryIndex() const { return behind ? 1 : 0; }
    void build(Element& e, BuildContext& ctx) const override
    {
        ctx.buildChildren(e, children);
        // The pair competes for space as its primary view would alone. This reads the built child,
        // so it has to follow buildChildren.
        e.layoutPriority = e.children[primaryIndex()].layoutPriority;
    }
    Size sizeThatFits(Element& e, ProposedSize p, LayoutContext& ctx) const override
    {
        // Only the primary view is measured, so an overlay or background never changes the size of
        // what it decorates.
        return ctx.sizeThatFits(e.children[primaryIndex()], p);
    }
    void place(Element& e, const Rect& r, LayoutContext& ctx) const override
    {
        ctx.place(e.children[primaryIndex()], r);
        Element& s = e.children[1 - primaryIndex()];
        // The secondary view is offered the primary's final size but may answer with another, so
        // it is aligned within r rather than stretched to it.
        ctx.place(s, alignedRect(r, ctx.sizeThatFits(s, ProposedSize::of(r.size())), alignment));
    }
    double baseline(Element& e, Size s, bool first, LayoutContext& ctx) const override
    {
        return ctx.baseline(e.children[primaryIndex()], s, first);
    }
};

class PositionNode final : public ModifierNode {
  public:
    PositionNode(View c, Point p) : ModifierNode(std::move(c)), at(p) {}
    Point at;
    Size sizeThatFits(Element&, ProposedSize p, LayoutContext&) const override
    {
        // Takes all the room offered, regardless of the child's size, so that the point has an
        // area to be measured in.
        return p.replacingUnspecified();
    }
    void place(Element& e, const Rect& r, LayoutContext& ctx) const override
    {
        const Size cs = ctx.sizeThatFits(e.children.front(), ProposedSize::of(r.size()));
        // The point is where the child's centre goes, counted from the corner of r. With r at the
        // origin, a child of 20 by 10 at (50, 40) gets its corner at (40, 35).
        ctx.place(e.children.front(),
                  {r.x + at.x - cs.width / 2, r.y + at.y - cs.height / 2, cs.width, cs.height});
    }
};

} // namespace

View View::frame(std::optional<double> width, std::optional<double> height, Alignment alignment) const
{
    return View(std::make_shared<FrameNode>(*this, width, height, alignment));
}
View View::frame(const FrameBounds& bounds) const
{
    return View(std::make_shared<FlexFrameNode>(*this, bounds));
}
View View::padding(double all) const
{
    return padding(EdgeInsets::all(all));
}
View View::padding(double horizontal, double vertical) const
{
    // The values alternate, vertical first: padding(8, 4) puts 4 above and below and 8 at each
    // side.
    return padding(EdgeInsets{vertical, horizontal, vertical, horizontal});
}
View View::padding(const EdgeInsets& insets) const
{
    return View(std::make_shared<PaddingNode>(*this, insets));
}
View View::fixedSize(bool h, bool v) const
{
    return View(std::make_shared<FixedSizeNode>(*this, h, v));
}
View View::layoutPriority(double p) const
{
    return View(std::make_shared<PriorityNode>(*this, p));
}
View View::overlay(const View& content, Alignment a) const
{
    return View(std::make_shared<LayeredNode>(*this, content, a, false));
}
View View::background(const View& content, Alignment a) const
{
    return View(std::make_shared<LayeredNode>(*this, content, a, true));
}
View View::background(const Shape& shape, const Paint& paint) const
{
    return background(shape.fill(paint));
}
View View::position(double x, double y) const
{
    return View(std::make_shared<PositionNode>(*this, Point{x, y}));
}

} // namespace kit
