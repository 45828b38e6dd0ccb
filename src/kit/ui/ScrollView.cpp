#include "kit/ui/ScrollView.hpp"
#include "kit/ui/ScrollIndicator.hpp"
#include "kit/ui/ScrollGlide.hpp"

#include "kit/ui/Canvas.hpp"
#include "kit/ui/FocusRing.hpp"
#include "kit/ui/Node.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/ViewHost.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace kit {
namespace {

class ScrollNode final : public Node {
  public:
    ScrollNode(View c, Axis a) : axis(a) { children.push_back(std::move(c)); }
    Axis axis;
    Role role() const override { return Role::scrollView; }
    bool isScrollable() const override { return true; }
    Axis scrollAxis() const override { return axis; }
    // Its whole area takes the wheel and the click that gives it the keys.
    bool hitsSelf(const Element& e, Point p) const override { return e.frame.contains(p); }

    ProposedSize childProposal(ProposedSize p) const
    {
        return axis == Axis::vertical ? ProposedSize{p.width, std::nullopt}
                                      : ProposedSize{std::nullopt, p.height};
    }
    Size sizeThatFits(Element& e, ProposedSize p, LayoutContext& ctx) const override
    {
        const Size cs = ctx.sizeThatFits(e.children.front(), childProposal(p));
        Size s{p.width && std::isfinite(*p.width) ? *p.width : cs.width,
               p.height && std::isfinite(*p.height) ? *p.height : cs.height};
        // Left to size itself across, it asks for the bar's gutter beside content that runs past its frame.
        if (e.env->showsScrollIndicator(axis) && runsPast(cs, {0, 0, s.width, s.height})) {
            if (axis == Axis::vertical && !(p.width && std::isfinite(*p.width)))
                s.width += barGutter;
            else if (axis == Axis::horizontal && !(p.height && std::isfinite(*p.height)))
                s.height += barGutter;
        }
        return s;
    }
    // The offset a scroll view is going to is its state; a glide there is a progress from 0 to 1 on the
    // host's clock (kept under a key of its own) from the offset it set out from. The goal may move on the
    // way (cells measured above it, a view it aims at moved by cells measured before it): the glide goes on
    // toward where the goal is now.
    struct Glide {
        double from = 0;       // the offset the glide set out from
        std::uint64_t aim = 0; // the view the glide brings to `anchor`; 0: a plain offset
        double anchor = 0;     // where along the sight that view comes to rest, 0 (start) to 1 (end)
    };
    static std::uint64_t glideKey(const Element& e) { return e.key * 0x9E3779B97F4A7C15ull + 0x5c7011; }
    static Glide& glideOf(const Element& e, ViewHost& host)
    {
        return host.stateSlot<Glide>(e.key * 0xC2B2AE3D27D4EB4Full + 0x91de, [] { return Glide{}; });
    }
    // The offset shown at the last layout.
    static double& shownOffset(const Element& e, ViewHost& host)
    {
        return host.stateSlot<double>(glideKey(e), [] { return 0.0; });
    }
    // Where a value gliding from `from` to `to` stands now; at `to` once the glide is over.
    static double along(const Element& e, ViewHost& host, double from, double to)
    {
        if (!host.isAnimating(glideKey(e)))
            return to;
        return from + (to - from) * host.presented(glideKey(e), {1}).front();
    }
    // Along the axis the content may run past the frame; across it, the content has the frame less the
    // gutter the bar is drawn in when it shows, so the bar never lies over a text or a control.
    static constexpr double barThickness = 3, barInset = 2;
    static constexpr double barGutter = barThickness + 2 * barInset;
    Rect contentSight(const Rect& r) const
    {
        if (axis == Axis::vertical)
            return {r.x, r.y, std::max(0.0, r.width - barGutter), r.height};
        return {r.x, r.y, r.width, std::max(0.0, r.height - barGutter)};
    }
    bool runsPast(Size content, const Rect& r) const
    {
        return axis == Axis::vertical ? content.height > r.height + 0.5 : content.width > r.width + 0.5;
    }
    void place(Element& e, const Rect& frame, LayoutContext& ctx) const override
    {
        Rect r = frame;
        Size cs = ctx.sizeThatFits(e.children.front(), childProposal(ProposedSize::of(r.size())));
        if (e.env->showsScrollIndicator(axis) && runsPast(cs, r)) {
            r = contentSight(frame);
            cs = ctx.sizeThatFits(e.children.front(), childProposal(ProposedSize::of(r.size())));
        }
        double& target = ctx.host.stateSlot<double>(e.key, [] { return 0.0; });
        const double limit =
            std::max(0.0, axis == Axis::vertical ? cs.height - r.height : cs.width - r.width);
        target = std::clamp(target, 0.0, limit);
        Glide& glide = glideOf(e, ctx.host);
        // Keeps the glide's track alive; a scroll view that never glided is at rest.
        ctx.host.setAnimatableTarget(glideKey(e), {1}, std::nullopt);
        double& offset = shownOffset(e, ctx.host);
        offset = std::clamp(along(e, ctx.host, glide.from, target), 0.0, limit);
        const auto outerBounds = ctx.visibleBounds;
        const auto outerAdjustment = ctx.scrollAdjustment;
        ScrollAdjustment adjustment{axis, 0};
        ctx.visibleBounds = outerBounds ? outerBounds->intersected(r) : r;
        ctx.scrollAdjustment = &adjustment;
        const auto placeAt = [&] {
            placeContent(e, r, cs, offset, ctx);
            // Cells measured inside moved what shows: follow them, once (a glide's start and end with them).
            if (adjustment.delta != 0) {
                target = std::clamp(target + adjustment.delta, 0.0, limit);
                glide.from += adjustment.delta;
                offset = std::clamp(offset + adjustment.delta, 0.0, limit);
                adjustment.delta = 0;
                placeContent(e, r, cs, offset, ctx);
            }
        };
        placeAt();
        // A glide toward a view follows it as cells measured on the way move it, and rests on it. On the
        // way, what shows stays where it is and the rest of the way is longer or shorter; at its end the
        // view is brought to its place.
        const bool gliding = ctx.host.isAnimating(glideKey(e));
        const double progress = gliding ? ctx.host.presented(glideKey(e), {1}).front() : 1;
        for (int round = 0; glide.aim != 0 && round < 3; ++round) {
            const std::optional<double> goal = aimedOffset(e, r, offset, glide, limit);
            if (!goal || std::abs(*goal - target) < 0.01)
                break;
            target = *goal;
            if (progress < 1) {
                glide.from = (offset - target * progress) / (1 - progress);
                break;
            }
            offset = target;
            placeAt();
        }
        if (!gliding)
            glide.aim = 0;
        ctx.visibleBounds = outerBounds;
        ctx.scrollAdjustment = outerAdjustment;
    }
    // The offset that brings the view the glide aims at to its anchor, as the content lies now; none when
    // that view is not built.
    std::optional<double> aimedOffset(const Element& e, const Rect& r, double offset, const Glide& glide,
                                      double limit) const
    {
        const Element* view = findByKey(e.children.front(), glide.aim);
        if (!view)
            return std::nullopt;
        const bool vertical = axis == Axis::vertical;
        const double start = (vertical ? view->frame.y - r.y : view->frame.x - r.x) + offset;
        const double length = vertical ? view->frame.height : view->frame.width;
        const double visible = vertical ? r.height : r.width;
        return std::clamp(start + glide.anchor * length - glide.anchor * visible, 0.0, limit);
    }
    static const Element* findByKey(const Element& e, std::uint64_t key)
    {
        if (e.key == key)
            return &e;
        for (const auto& c : e.children)
            if (const Element* found = findByKey(c, key))
                return found;
        return nullptr;
    }
    void placeContent(Element& e, const Rect& r, Size cs, double offset, LayoutContext& ctx) const
    {
        if (axis == Axis::vertical)
            ctx.place(e.children.front(), {r.x, r.y - offset, std::max(cs.width, r.width), cs.height});
        else
            ctx.place(e.children.front(), {r.x - offset, r.y, cs.width, std::max(cs.height, r.height)});
    }
    void draw(const Element& e, DrawContext& ctx) const override
    {
        ctx.canvas.save();
        ctx.canvas.clipRect(e.frame);
        if (const Fade fade = fadeOf(e); fade.start > 0 || fade.end > 0) {
            ctx.canvas.beginLayer(e.frame);
            ctx.drawChildren(e);
            drawFade(e, fade, ctx);
            ctx.canvas.endLayer({});
        } else {
            ctx.drawChildren(e);
        }
        drawIndicator(e, ctx);
        ctx.canvas.restore();
        drawFocusRing(e, ctx, 4);
    }
    // A scroll view that hides its bar still shows that it scrolls: its content fades out toward an edge
    // past which more of it lies, so a sheet taller than its window does not end as if it were whole.
    struct Fade {
        double start = 0; // the length of the fade at the top (leading) edge; 0: none
        double end = 0;   // at the bottom (trailing) edge
    };
    Fade fadeOf(const Element& e) const
    {
        const auto v =
            axis == Axis::vertical ? e.env->verticalScrollIndicators : e.env->horizontalScrollIndicators;
        if (v != ScrollIndicatorVisibility::hidden || e.children.empty())
            return {};
        const bool vertical = axis == Axis::vertical;
        const double content = contentLength(e);
        const double visible = vertical ? e.frame.height : e.frame.width;
        if (content <= visible + 0.5 || visible <= 0)
            return {};
        const Rect c = e.children.front().frame;
        const double offset = vertical ? e.frame.y - c.y : e.frame.x - c.x;
        const double length = std::min(fadeLength, visible / 4);
        return {offset > 0.5 ? length : 0, offset < content - visible - 0.5 ? length : 0};
    }
    static constexpr double fadeLength = 28;
    void drawFade(const Element& e, const Fade& fade, DrawContext& ctx) const
    {
        const Rect f = e.frame;
        const bool vertical = axis == Axis::vertical;
        const auto keep = [&](const Rect& band, UnitPoint from, UnitPoint to) {
            ctx.canvas.fill(Path::rect(band), Paint::linear({Color::black(1), Color::black(0)}, from, to),
                            band);
        };
        ctx.canvas.save();
        ctx.canvas.setCompositionMode(CompositionMode::destinationIn);
        if (fade.start > 0) {
            if (vertical)
                keep({f.x, f.y, f.width, fade.start}, UnitPoint::bottom(), UnitPoint::top());
            else
                keep({f.x, f.y, fade.start, f.height}, UnitPoint::trailing(), UnitPoint::leading());
        }
        if (fade.end > 0) {
            if (vertical)
                keep({f.x, f.maxY() - fade.end, f.width, fade.end}, UnitPoint::top(), UnitPoint::bottom());
            else
                keep({f.maxX() - fade.end, f.y, fade.end, f.height}, UnitPoint::leading(),
                     UnitPoint::trailing());
        }
        ctx.canvas.restore();
    }
    // Moves from what shows now: a wheel turned during a glide takes over from where the glide is. Inside
    // an animated change the view glides to its new offset; otherwise it is there at once.
    void scroll(const Element& e, double dx, double dy, ViewHost& host) const override
    {
        const std::uint64_t key = glideKey(e);
        double& offset = host.stateSlot<double>(e.key, [] { return 0.0; });
        const double from = host.isAnimating(key) ? shownOffset(e, host) : offset;
        offset = from + (axis == Axis::vertical ? dy : dx);
        Glide& glide = glideOf(e, host);
        glide = Glide{from, 0, 0};
        // Any glide under way ends here; a new one starts from what shows, so its first frame is where the
        // view stood.
        host.setAnimatableTarget(key, {0}, std::nullopt);
        const auto animation = host.transactionAnimation();
        if (animation) {
            // A glide aims inside the content, so the layout never has to cut it short.
            const double visible = axis == Axis::vertical ? e.frame.height : e.frame.width;
            offset = std::clamp(offset, 0.0, std::max(0.0, contentLength(e) - visible));
            host.animateLayoutUntil(host.now() + animation->delaySeconds() + animation->settleTime());
        }
        host.setAnimatableTarget(key, {1}, animation);
        host.stateChanged(e.key);
    }
    // The glide under way goes on toward the view `target` at `anchor`, wherever it comes to lie.
    void aimGlide(const Element& e, std::uint64_t target, UnitPoint anchor, ViewHost& host) const
    {
        Glide& glide = glideOf(e, host);
        glide.aim = target;
        glide.anchor = axis == Axis::vertical ? anchor.y : anchor.x;
        host.stateChanged(e.key);
    }

    void scrollToReveal(const Element& e, const Rect& target, std::optional<UnitPoint> anchor,
                        ViewHost& host) const override
    {
        const bool vertical = axis == Axis::vertical;
        const double start = vertical ? target.y - e.frame.y : target.x - e.frame.x;
        const double length = vertical ? target.height : target.width;
        const double visible = vertical ? e.frame.height : e.frame.width;
        double delta = 0;
        if (anchor) {
            const double a = vertical ? anchor->y : anchor->x;
            delta = (start + a * length) - a * visible;
        } else if (start < 0 || length > visible) {
            delta = start;
        } else if (start + length > visible) {
            delta = start + length - visible;
        }
        if (delta != 0)
            scroll(e, vertical ? 0 : delta, vertical ? delta : 0, host);
    }

    // The keyboard scrolls a focused scroll view (or one holding the focused
    // view, when that view leaves the key alone): arrows by a line, Page Up/Down
    // and Space by a page less a line, Home/End to the ends.
    bool isFocusable() const override { return true; }
    bool handleKey(const Element& e, const KeyEvent& k, ViewHost& host) const override
    {
        const std::optional<double> delta = keyDelta(e, k);
        if (!delta)
            return false;
        scroll(e, axis == Axis::horizontal ? *delta : 0, axis == Axis::vertical ? *delta : 0, host);
        return true;
    }
    std::optional<double> keyDelta(const Element& e, const KeyEvent& k) const
    {
        constexpr double line = 40;
        const double visible = axis == Axis::vertical ? e.frame.height : e.frame.width;
        const double page = std::max(line, visible - line);
        const double whole = std::max(1e6, contentLength(e) * 2);
        const bool vertical = axis == Axis::vertical;
        switch (k.key) {
        case Key::up:
            return vertical ? std::optional(-line) : std::nullopt;
        case Key::down:
            return vertical ? std::optional(line) : std::nullopt;
        case Key::left:
            return vertical ? std::nullopt : std::optional(-line);
        case Key::right:
            return vertical ? std::nullopt : std::optional(line);
        case Key::pageUp:
            return -page;
        case Key::pageDown:
            return page;
        case Key::space:
            return k.modifiers.shift ? -page : page;
        case Key::home:
            return -whole;
        case Key::end:
            return whole;
        default:
            return std::nullopt;
        }
    }
    double contentLength(const Element& e) const
    {
        if (e.children.empty())
            return 0;
        const Rect c = e.children.front().frame;
        return axis == Axis::vertical ? c.height : c.width;
    }

    // A thin bar along the trailing (or bottom) edge whose length is the
    // visible share of the content and whose place is the scroll position;
    // shown only when there is somewhere to scroll, and not at all where the
    // environment hides the indicators.
    void drawIndicator(const Element& e, DrawContext& ctx) const
    {
        if (!e.env->showsScrollIndicator(axis))
            return;
        const std::optional<Rect> bar = indicatorRect(e);
        if (bar)
            ctx.canvas.fill(Path::roundedRect(*bar, 1.5, false), Color::white(0.35), e.frame);
    }
    std::optional<Rect> indicatorRect(const Element& e) const
    {
        const double content = contentLength(e);
        const bool vertical = axis == Axis::vertical;
        const double visible = vertical ? e.frame.height : e.frame.width;
        if (content <= visible + 0.5 || visible <= 0)
            return std::nullopt;
        constexpr double thickness = barThickness, inset = barInset;
        const Rect c = e.children.front().frame;
        const double offset = vertical ? e.frame.y - c.y : e.frame.x - c.x;
        const double track = visible - 2 * inset;
        const double length = std::max(16.0, track * visible / content);
        const double start = inset + (track - length) * std::clamp(offset / (content - visible), 0.0, 1.0);
        if (vertical)
            return Rect{e.frame.maxX() - inset - thickness, e.frame.y + start, thickness, length};
        return Rect{e.frame.x + start, e.frame.maxY() - inset - thickness, length, thickness};
    }
};

class GridNode final : public Node {
  public:
    std::vector<std::size_t> rowLengths;
    std::optional<double> hSpacing, vSpacing;
    Alignment alignment;
    bool isContainer() const override { return true; }

    struct Plan {
        std::vector<double> columns, rows;
    };
    Plan plan(Element& e, LayoutContext& ctx) const
    {
        Plan p;
        std::size_t i = 0;
        for (std::size_t r = 0; r < rowLengths.size(); ++r) {
            double h = 0;
            for (std::size_t c = 0; c < rowLengths[r]; ++c, ++i) {
                const Size s = ctx.sizeThatFits(e.children[i], {});
                if (p.columns.size() <= c)
                    p.columns.push_back(0);
                p.columns[c] = std::max(p.columns[c], s.width);
                h = std::max(h, s.height);
            }
            p.rows.push_back(h);
        }
        return p;
    }
    static double total(const std::vector<double>& v, double gap)
    {
        if (v.empty())
            return 0;
        return std::accumulate(v.begin(), v.end(), 0.0) + gap * double(v.size() - 1);
    }
    Size sizeThatFits(Element& e, ProposedSize, LayoutContext& ctx) const override
    {
        const Plan p = plan(e, ctx);
        return {total(p.columns, hSpacing.value_or(defaultSpacing)),
                total(p.rows, vSpacing.value_or(defaultSpacing))};
    }
    void place(Element& e, const Rect& r, LayoutContext& ctx) const override
    {
        const Plan p = plan(e, ctx);
        std::size_t i = 0;
        double y = r.y;
        for (std::size_t row = 0; row < rowLengths.size(); ++row) {
            double x = r.x;
            for (std::size_t c = 0; c < rowLengths[row]; ++c, ++i) {
                const Rect cell{x, y, p.columns[c], p.rows[row]};
                ctx.place(e.children[i],
                          alignedRect(cell, ctx.sizeThatFits(e.children[i], ProposedSize::of(cell.size())),
                                      alignment));
                x += p.columns[c] + hSpacing.value_or(defaultSpacing);
            }
            y += p.rows[row] + vSpacing.value_or(defaultSpacing);
        }
    }
};

struct GeometryData final : ElementData {
    std::optional<Size> builtFor;
};

class GeometryNode final : public Node {
  public:
    explicit GeometryNode(std::function<View(Size)> c) : content(std::move(c)) {}
    std::function<View(Size)> content;
    void build(Element& e, BuildContext&) const override { e.data = std::make_unique<GeometryData>(); }
    Size sizeThatFits(Element&, ProposedSize p, LayoutContext&) const override
    {
        Size s = p.replacingUnspecified();
        if (!std::isfinite(s.width))
            s.width = 10;
        if (!std::isfinite(s.height))
            s.height = 10;
        return s;
    }
    void place(Element& e, const Rect& r, LayoutContext& ctx) const override
    {
        auto& d = static_cast<GeometryData&>(*e.data);
        if (!d.builtFor || !(*d.builtFor == r.size())) {
            // The content depends on the size: build it now that the size is known.
            e.children.clear();
            BuildContext b(ctx.host);
            b.buildChild(e, content(r.size()), 0, e.env);
            d.builtFor = r.size();
        }
        Element& c = e.children.front();
        const Size cs = ctx.sizeThatFits(c, ProposedSize::of(r.size()));
        ctx.place(c, {r.x, r.y, cs.width, cs.height});
    }
};

} // namespace

std::optional<Rect> shownScrollIndicator(const Element& e)
{
    const auto* scroll = dynamic_cast<const ScrollNode*>(e.node.get());
    if (!scroll || !e.env->showsScrollIndicator(scroll->axis))
        return std::nullopt;
    return scroll->indicatorRect(e);
}

bool scrollsUnseen(const Element& e)
{
    const auto* scroll = dynamic_cast<const ScrollNode*>(e.node.get());
    if (!scroll || scroll->axis != Axis::vertical || e.children.empty())
        return false;
    if (e.frame.height <= 0.5 || scroll->contentLength(e) <= e.frame.height + 0.5)
        return false;
    const ScrollNode::Fade fade = scroll->fadeOf(e);
    return !shownScrollIndicator(e) && fade.start <= 0 && fade.end <= 0;
}

void aimScrollGlide(const Element& scroller, std::uint64_t target, UnitPoint anchor, ViewHost& host)
{
    if (const auto* scroll = dynamic_cast<const ScrollNode*>(scroller.node.get()))
        scroll->aimGlide(scroller, target, anchor, host);
}

View ScrollView(View content, Axis axis)
{
    return View(std::make_shared<ScrollNode>(std::move(content), axis));
}

View Grid(std::vector<std::vector<View>> rows, std::optional<double> h, std::optional<double> v, Alignment a)
{
    auto n = std::make_shared<GridNode>();
    for (auto& row : rows) {
        n->rowLengths.push_back(row.size());
        for (auto& c : row)
            n->children.push_back(std::move(c));
    }
    n->hSpacing = h;
    n->vSpacing = v;
    n->alignment = a;
    return View(std::move(n));
}

View GeometryReader(std::function<View(Size)> content)
{
    return View(std::make_shared<GeometryNode>(std::move(content)));
}

} // namespace kit
