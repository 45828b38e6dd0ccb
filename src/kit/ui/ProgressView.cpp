// Progress, dividers, labels, links, disclosure groups and the view that
// picks the first candidate that fits.
#include "kit/ui/Button.hpp"
#include "kit/ui/Canvas.hpp"
#include "kit/ui/Component.hpp"
#include "kit/ui/Controls.hpp"
#include "kit/ui/Node.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/SymbolImage.hpp"
#include "kit/ui/Text.hpp"
#include "kit/ui/ViewHost.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kit {
namespace {

// One node with two looks: a bar when a fraction is given, a turning arc when it is not. Size,
// drawing and accessibility all branch on `fraction`.
class ProgressNode final : public Node {
  public:
    explicit ProgressNode(std::optional<double> f) : fraction(f) {}
    std::optional<double> fraction;
    Role role() const override { return Role::progress; }
    bool isDrawingLeaf() const override { return true; }
    void describe(const Element&, ViewInfo& info) const override
    {
        if (!fraction)
            return; // a turning arc knows no number
        // std::clamp would let a NaN through, so a value that is not finite is reported as 0.
        // Others are limited first: 0.426 reads as 43%, and 1.7 as 100%.
        const double shown = std::isfinite(*fraction) ? std::clamp(*fraction, 0.0, 1.0) : 0.0;
        // A value or number already present in `info` is kept; the node only fills in what is
        // still empty.
        if (info.value.empty())
            info.value = std::to_string(int(std::lround(shown * 100))) + "%";
        if (!info.numeric)
            info.numeric = ViewInfo::Numeric{shown, 0, 1, 0, {}};
    }
    Size sizeThatFits(Element&, ProposedSize p, LayoutContext&) const override
    {
        if (!fraction)
            return {18, 18};
        // The bar takes the width it is offered, or 160 when the offer is missing or infinite. Its
        // height is 6 in either case.
        return {p.width && std::isfinite(*p.width) ? *p.width : 160, 6};
    }
    void draw(const Element& e, DrawContext& ctx) const override
    {
        const Rect f = e.frame;
        // A progress bar of something that cannot go on now (its control disabled) fades as controls do.
        const double alpha = e.env->isEnabled ? 1 : disabledOpacity;
        if (fraction) {
            const double w = f.width * std::clamp(*fraction, 0.0, 1.0);
            // The track is drawn first and the filled part over it: at 0.25 a bar 160 wide gets 40
            // of fill. When the fill is narrower than it is high, addRoundedRect reduces the
            // corner radius to suit, and at zero width it adds nothing.
            ctx.canvas.fill(Path::roundedRect(f, f.height / 2, false), Color::white(0.14 * alpha), f);
            ctx.canvas.fill(Path::roundedRect({f.x, f.y, w, f.height}, f.height / 2, false),
                            e.env->accentColor().opacity(alpha), f);
            return;
        }
        // A turning arc, a turn a second, while it shows.
        const double turn = std::fmod(ctx.now, 1.0) * 2 * std::numbers::pi;
        Path arc;
        const Point c = f.center();
        const double r = std::min(f.width, f.height) / 2 - 2;
        // Draws 24 short lines across three quarters of a circle, 11.25 degrees each.
        for (int i = 0; i <= 24; ++i) {
            const double a = turn + i / 24.0 * std::numbers::pi * 1.5;
            const Point q{c.x + r * std::cos(a), c.y + r * std::sin(a)};
            i == 0 ? arc.moveTo(q) : arc.lineTo(q);
        }
        StrokeStyle s;
        s.lineWidth = 2;
        s.lineCap = LineCap::round;
        ctx.canvas.stroke(arc, s, Color::white(0.7 * alpha), f);
        // Each drawing asks for the next, so the animation runs only while the arc is being drawn.
        // With reduced motion nothing is requested here and the arc does not drive itself.
        if (!e.env->reduceMotion)
            ctx.host.requestNextFrame();
    }
};

class DividerNode final : public Node {
  public:
    bool isDrawingLeaf() const override { return true; }
    Size sizeThatFits(Element& e, ProposedSize p, LayoutContext&) const override
    {
        // In a horizontal stack the divider stands upright, 1 wide; elsewhere it lies flat, 1
        // high. A missing or infinite length becomes 0, so the divider does not set the stack's
        // length by itself.
        if (e.inStack && e.stackAxis == Axis::horizontal)
            return {1, p.height && std::isfinite(*p.height) ? *p.height : 0};
        return {p.width && std::isfinite(*p.width) ? *p.width : 0, 1};
    }
    void draw(const Element& e, DrawContext& ctx) const override
    {
        ctx.canvas.fill(Path::rect(e.frame), Color::white(0.12), e.frame);
    }
};

// Shows the first candidate that fits and falls back to the last. All candidates are built and
// placed, but only the chosen one is drawn or reported as shown. The choice lives in the element's
// data because the node's own methods are const.
class FitsNode final : public Node {
  public:
    FitsNode(std::vector<View> c, bool width, bool height) : constrainsWidth(width), constrainsHeight(height)
    {
        children = std::move(c);
    }
    bool constrainsWidth;
    bool constrainsHeight;
    struct Choice final : ElementData {
        std::size_t index = 0;
    };
    bool isContainer() const override { return true; }
    void build(Element& e, BuildContext& ctx) const override
    {
        ctx.buildChildren(e, children);
        // Must exist before measuring, placing or drawing, as those cast the data without checking
        // it.
        e.data = std::make_unique<Choice>();
    }
    std::size_t choose(Element& e, ProposedSize p, LayoutContext& ctx) const
    {
        // Ideal along the constrained axes; the offered length across them, as the child will be shown.
        const ProposedSize probe{constrainsWidth ? std::nullopt : p.width,
                                 constrainsHeight ? std::nullopt : p.height};
        for (std::size_t i = 0; i < e.children.size(); ++i) {
            const Size ideal = ctx.sizeThatFits(e.children[i], probe);
            // An axis that is unconstrained or has no offered length always fits. The 0.01 of
            // slack absorbs rounding, so an ideal width of 100.005 still fits in 100.
            const bool fitsW = !constrainsWidth || !p.width || ideal.width <= *p.width + 0.01;
            const bool fitsH = !constrainsHeight || !p.height || ideal.height <= *p.height + 0.01;
            if (fitsW && fitsH)
                return i;
        }
        // Candidates should run from most to least preferred, with the smallest last. For ideal
        // widths 180, 120 and 90, an offer of 100 picks the third, and so does an offer of 80 that
        // none of them fits.
        return e.children.empty() ? 0 : e.children.size() - 1;
    }
    Size sizeThatFits(Element& e, ProposedSize p, LayoutContext& ctx) const override
    {
        if (e.children.empty())
            return {};
        const std::size_t i = choose(e, p, ctx);
        static_cast<Choice&>(*e.data).index = i;
        // The chosen child is measured again with the real offer, since the probe asked only for
        // its ideal length along the constrained axes.
        return ctx.sizeThatFits(e.children[i], p);
    }
    void place(Element& e, const Rect& r, LayoutContext& ctx) const override
    {
        // Chosen afresh because the final rectangle may differ from the size offered while
        // measuring. Drawing and showsChild then use this index.
        const std::size_t chosen = static_cast<Choice&>(*e.data).index =
            choose(e, ProposedSize::of(r.size()), ctx);
        for (std::size_t i = 0; i < e.children.size(); ++i)
            ctx.place(e.children[i], i == chosen ? r : Rect{r.x, r.y, 0, 0});
    }
    void draw(const Element& e, DrawContext& ctx) const override
    {
        const std::size_t i = static_cast<const Choice&>(*e.data).index;
        // With no candidates the index stays 0, and this test keeps it from reading an empty list.
        if (i < e.children.size())
            ctx.draw(e.children[i]);
    }
    bool blocksHitTesting(const Element&) const override { return false; }
    bool showsChild(const Element& e, std::size_t index) const override
    {
        return e.data && index == static_cast<const Choice&>(*e.data).index;
    }
};

} // namespace

View ProgressView(std::optional<double> fraction)
{
    return View(std::make_shared<ProgressNode>(fraction));
}

View Divider()
{
    return View(std::make_shared<DividerNode>());
}

View Label(std::string title, std::string systemImage)
{
    // `title` is needed twice, for the text and for the accessibility label, so unlike the image
    // name it is not moved.
    return HStack({SymbolImage(std::move(systemImage)).frame(14, 14), Text(title)}, 6)
        .accessibilityLabel(title);
}

View Link(std::string title, std::string url)
{
    return Component("Link", [title, url](ViewContext& ctx) {
        // The click handler keeps this raw pointer, so the host must outlive the button.
        ViewHost* host = &ctx.host();
        // A link is drawn in the accent when one is set, else in the kit's link blue.
        const Color colour = ctx.environment().tint.value_or(Color::rgb(0.45, 0.68, 1));
        // Under the pointer the link lightens; held down it deepens; disabled it fades.
        return Button(Text(title).underline(), [host, url] { host->openURL(url); })
            .buttonStyle([colour](const ButtonConfiguration& c) {
                const Color shown = c.isPressed   ? colour.mixed(Color::black(), 0.3)
                                    : c.isHovered ? colour.mixed(Color::white(), 0.35)
                                                  : colour;
                return c.label.foregroundColor(shown).opacity(c.isEnabled ? 1 : disabledOpacity);
            })
            .accessibilityRole(Role::link)
            .accessibilityValue(url);
    });
}

// The expanded state belongs to the caller's binding. While closed, an EmptyView stands in for the
// content, so the content is not part of the stack at all.
View DisclosureGroup(View label, Binding<bool> isExpanded, View content)
{
    // A binding without a getter counts as closed.
    const bool open = isExpanded.get && isExpanded.get();
    View header =
        Button(HStack({SymbolImage("chevron.right").frame(9, 9).rotationEffect(open ? 90 : 0), label}, 6),
               [isExpanded] {
                   // The value is read again at the click rather than taken from `open`, which may
                   // be out of date by then. A binding lacking either half makes the click do
                   // nothing.
                   if (isExpanded.get && isExpanded.set)
                       isExpanded.set(!isExpanded.get());
               })
            // A faint ground under the pointer, a deeper one while held; disabled, the row fades.
            .buttonStyle([](const ButtonConfiguration& c) {
                return c.label
                    .background(Shape::roundedRectangle(4, CornerStyle::continuous),
                                Color::white(c.isPressed   ? 0.14
                                             : c.isHovered ? 0.07
                                                           : 0))
                    .opacity(c.isEnabled ? 1 : disabledOpacity);
            })
            .accessibilityValue(open ? "1" : "0");
    return VStack(HAlign::leading, 8,
                  {header, open ? content.padding(EdgeInsets{0, 15, 0, 0}) : EmptyView()});
}

View ViewThatFits(std::vector<View> candidates)
{
    return View(std::make_shared<FitsNode>(std::move(candidates), true, true));
}

// Only the given axis decides. With a horizontal axis, a candidate that is too tall can still be
// chosen as long as its width fits.
View ViewThatFits(Axis axis, std::vector<View> candidates)
{
    return View(
        std::make_shared<FitsNode>(std::move(candidates), axis == Axis::horizontal, axis == Axis::vertical));
}

} // namespace kit
