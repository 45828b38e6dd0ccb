/*
 * Lays out the basic containers: rows, columns and overlays, together with the spacers, empty
 * views and groups that live inside them. Building flattens groups into the stack's own children
 * and marks each child with the stack's axis, which spacers read later when measured. One planning
 * pass divides the main-axis length among the children. Measuring, placing and finding the
 * baseline each run that pass afresh instead of sharing a stored result, so a change to it alters
 * all three together. Overlays skip planning: each child is offered the whole area and then
 * aligned within it.
 */
#include "kit/ui/Stack.hpp"

#include "kit/ui/Node.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace kit {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

// Stands for no view at all. Stacks test `isEmpty` and give such a child no size and no gap, so it
// leaves no hole in the spacing.
class EmptyNode final : public Node {
  public:
    bool isEmpty() const override { return true; }
};

// Inside a stack this node is never built itself: `buildStackChildren` puts its children in its
// place. The sizing here serves a group that is measured as an element of its own, which takes the
// largest width and the largest height among its children.
class GroupNode final : public Node {
  public:
    bool isGroup() const override { return true; }
    bool isContainer() const override { return true; }
    Size sizeThatFits(Element& e, ProposedSize p, LayoutContext& ctx) const override
    {
        Size s{};
        for (auto& c : e.children) {
            const Size cs = ctx.sizeThatFits(c, p);
            s = {std::max(s.width, cs.width), std::max(s.height, cs.height)};
        }
        return s;
    }
};

class SpacerNode final : public Node {
  public:
    explicit SpacerNode(std::optional<double> m) : minLength(m) {}
    std::optional<double> minLength;
    bool isSpacer() const override { return true; }
    Size sizeThatFits(Element& e, ProposedSize p, LayoutContext&) const override
    {
        // The minimum doubles as the ideal length. With a minimum of 20, an offer of 5 gives 20,
        // an offer of 100 gives 100, and no offer gives 20. An infinite offer gives infinity,
        // which is how a stack finds out that a spacer can stretch.
        const double m = minLength.value_or(defaultSpacing);
        auto along = [&](std::optional<double> v) { return std::max(m, v.value_or(m)); };
        // Outside a stack there is no main axis, so the spacer stretches both ways. Inside one its
        // cross size is zero, so it never makes the stack thicker.
        if (!e.inStack)
            return {along(p.width), along(p.height)};
        if (e.stackAxis == Axis::horizontal)
            return {along(p.width), 0};
        return {0, along(p.height)};
    }
};

// Builds children, splicing groups, and marks them with the stack's axis.
void buildStackChildren(Element& e, BuildContext& ctx, const std::vector<View>& views, Axis axis)
{
    // One counter runs through all nested groups, so positions follow the flattened order: A,
    // Group(B, C), D get 0, 1, 2, 3. Adding a view to a group therefore shifts the index of
    // everything after it.
    std::size_t index = 0;
    std::function<void(const std::vector<View>&)> add = [&](const std::vector<View>& vs) {
        for (const auto& v : vs) {
            if (v.node().isGroup()) {
                add(v.node().children);
                continue;
            }
            ctx.buildChild(e, v, index++, e.env);
            // The marks go on the element `buildChild` has just appended, after that call returns,
            // so they are there for layout but not yet while the child is being built.
            e.children.back().inStack = true;
            e.children.back().stackAxis = axis;
        }
    };
    // Only a starting guess: spliced groups can add more children than there are views, or fewer
    // when a group is empty.
    e.children.reserve(views.size());
    add(views);
}

class StackNode final : public Node {
  public:
    Axis axis = Axis::horizontal;
    std::optional<double> spacing;
    HAlign hAlign = HAlign::center;
    VAlign vAlign = VAlign::center;

    // Both vectors run parallel to the element's children, empty ones included, whose entries stay
    // zero. Callers can therefore index all three with the same `i`.
    struct Plan {
        std::vector<Size> sizes;
        std::vector<double> gaps; // gap before child i
    };

    bool isContainer() const override { return true; }
    void build(Element& e, BuildContext& ctx) const override { buildStackChildren(e, ctx, children, axis); }

    double along(Size s) const { return axis == Axis::horizontal ? s.width : s.height; }
    double across(Size s) const { return axis == Axis::horizontal ? s.height : s.width; }
    std::optional<double> along(ProposedSize p) const
    {
        return axis == Axis::horizontal ? p.width : p.height;
    }
    std::optional<double> across(ProposedSize p) const
    {
        return axis == Axis::horizontal ? p.height : p.width;
    }
    // Takes the main-axis length first and the cross length second, whatever the axis, so the
    // planning code needs no separate case for columns.
    ProposedSize make(std::optional<double> a, std::optional<double> c) const
    {
        return axis == Axis::horizontal ? ProposedSize{a, c} : ProposedSize{c, a};
    }
    Size makeSize(double a, double c) const { return axis == Axis::horizontal ? Size{a, c} : Size{c, a}; }

    // Decides the size of each child and the gap before it for the proposal `p`. Nothing forces
    // the sizes to add up to the offered length: a child may answer with more than its offer, and
    // the stack then overflows.
    Plan plan(Element& e, ProposedSize p, LayoutContext& ctx) const
    {
        Plan out;
        const std::size_t n = e.children.size();
        out.sizes.assign(n, Size{});
        out.gaps.assign(n, 0);
        int prev = -1;
        double totalGap = 0;
        for (std::size_t i = 0; i < n; ++i) {
            // `prev` is not moved on for an empty child, so A, empty, B gets a single gap, placed
            // before B.
            if (e.children[i].node->isEmpty())
                continue;
            if (prev >= 0) {
                const bool nearSpacer =
                    e.children[i].node->isSpacer() || e.children[std::size_t(prev)].node->isSpacer();
                // An explicit spacing applies next to spacers too. Only the default drops to zero
                // there, since the spacer already supplies the distance.
                out.gaps[i] = spacing ? *spacing : (nearSpacer ? 0 : defaultSpacing);
                totalGap += out.gaps[i];
            }
            prev = int(i);
        }
        const std::optional<double> cross = across(p);
        const std::optional<double> main = along(p);
        // Without a main length there is nothing to divide, so each child reports its ideal size
        // and priorities play no part.
        if (!main) {
            for (std::size_t i = 0; i < n; ++i)
                if (!e.children[i].node->isEmpty())
                    out.sizes[i] = ctx.sizeThatFits(e.children[i], make(std::nullopt, cross));
            return out;
        }
        // Offer the space to the least flexible children first, highest layout
        // priority first; lower priorities are first promised their minimum.
        struct Item {
            std::size_t index;
            double minimum, flexibility, priority;
        };
        std::vector<Item> items;
        items.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            Element& c = e.children[i];
            if (c.node->isEmpty())
                continue;
            // Probing with nothing and then with unlimited space gives the range a child can
            // cover. A fixed view answers both alike and has flexibility 0. With the final offer
            // below, each child is measured three times per plan.
            const double mn = along(ctx.sizeThatFits(c, make(0.0, cross)));
            const double mx = along(ctx.sizeThatFits(c, make(inf, cross)));
            // Spacers take what the others leave: they are served last, after
            // every other view has had what it wants (their minimum is kept).
            const double priority =
                c.node->isSpacer() ? -std::numeric_limits<double>::infinity() : c.layoutPriority;
            items.push_back({i, mn, mx - mn, priority});
        }
        // The stable sort keeps children of equal priority and flexibility in their order in the
        // stack. Serving rigid children first matters because whatever they leave unused is shared
        // among those that can still stretch.
        std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
            if (a.priority != b.priority)
                return a.priority > b.priority;
            return a.flexibility < b.flexibility;
        });
        double available = *main - totalGap;
        std::size_t g = 0;
        while (g < items.size()) {
            std::size_t end = g;
            while (end < items.size() && items[end].priority == items[g].priority)
                ++end;
            // Each round serves one run of equal priority and holds back the minimums of all lower
            // ones. With 200 to share and no gaps, a stretchy child of priority 1 beside a
            // priority 0 child whose minimum is 40 is offered 160, and the other then gets the
            // remaining 40.
            double lowerMinimum = 0;
            for (std::size_t k = end; k < items.size(); ++k)
                lowerMinimum += items[k].minimum;
            double groupAvailable = available - lowerMinimum;
            for (std::size_t k = g; k < end; ++k) {
                // An equal share of what is left, worked out again after each answer. With 280 for
                // three children, the first is offered about 93; if it takes 50, the next is
                // offered 230 / 2 = 115. The clamp keeps offers from going negative once earlier
                // children or gaps have used too much.
                const double offer = std::max(0.0, groupAvailable / double(end - k));
                const Size s = ctx.sizeThatFits(e.children[items[k].index], make(offer, cross));
                out.sizes[items[k].index] = s;
                groupAvailable -= along(s);
                // `available` is reduced alongside the group's budget but without the reserved
                // minimums taken off, so the next priority finds its reserve still there.
                available -= along(s);
            }
            g = end;
        }
        return out;
    }

    bool baselineAligned() const
    {
        return axis == Axis::horizontal &&
               (vAlign == VAlign::firstTextBaseline || vAlign == VAlign::lastTextBaseline);
    }

    Size sizeThatFits(Element& e, ProposedSize p, LayoutContext& ctx) const override
    {
        const Plan pl = plan(e, p, ctx);
        double a = 0, c = 0;
        double ascent = 0, descent = 0;
        for (std::size_t i = 0; i < pl.sizes.size(); ++i) {
            if (e.children[i].node->isEmpty())
                continue;
            a += pl.gaps[i] + along(pl.sizes[i]);
            c = std::max(c, across(pl.sizes[i]));
            if (baselineAligned()) {
                const double b =
                    ctx.baseline(e.children[i], pl.sizes[i], vAlign == VAlign::firstTextBaseline);
                ascent = std::max(ascent, b);
                descent = std::max(descent, pl.sizes[i].height - b);
            }
        }
        // Aligned baselines can need more height than the tallest child. A child 20 high with its
        // baseline at 18 beside one 30 high with its baseline at 10 gives 18 + 20 = 38.
        if (baselineAligned())
            c = ascent + descent;
        return makeSize(a, c);
    }

    void place(Element& e, const Rect& r, LayoutContext& ctx) const override
    {
        // Plans for the rectangle actually granted, which may differ from the proposal the stack
        // was measured with.
        const Plan pl = plan(e, ProposedSize::of(r.size()), ctx);
        double ascent = 0;
        if (baselineAligned())
            for (std::size_t i = 0; i < pl.sizes.size(); ++i)
                if (!e.children[i].node->isEmpty())
                    ascent = std::max(ascent, ctx.baseline(e.children[i], pl.sizes[i],
                                                           vAlign == VAlign::firstTextBaseline));
        double cursor = axis == Axis::horizontal ? r.x : r.y;
        for (std::size_t i = 0; i < pl.sizes.size(); ++i) {
            Element& c = e.children[i];
            const Size s = pl.sizes[i];
            if (c.node->isEmpty()) {
                // Empty children still get a frame, of zero size at the cursor, and do not move
                // the cursor.
                ctx.place(c, {axis == Axis::horizontal ? cursor : r.x,
                              axis == Axis::horizontal ? r.y : cursor, 0, 0});
                continue;
            }
            cursor += pl.gaps[i];
            if (axis == Axis::horizontal) {
                double y = r.y;
                switch (vAlign) {
                case VAlign::top:
                    break;
                case VAlign::center:
                    // A child taller than the row gets a negative offset and sticks out equally
                    // above and below.
                    y = r.y + (r.height - s.height) / 2;
                    break;
                case VAlign::bottom:
                    y = r.maxY() - s.height;
                    break;
                case VAlign::firstTextBaseline:
                case VAlign::lastTextBaseline:
                    // Lowers each child until its baseline meets the deepest one. In a row with
                    // baselines at 18 and 10, the first child starts at the top and the second 8
                    // points lower.
                    y = r.y + ascent - ctx.baseline(c, s, vAlign == VAlign::firstTextBaseline);
                    break;
                }
                ctx.place(c, {cursor, y, s.width, s.height});
                cursor += s.width;
            } else {
                double x = r.x;
                switch (hAlign) {
                case HAlign::leading:
                    break;
                case HAlign::center:
                    x = r.x + (r.width - s.width) / 2;
                    break;
                case HAlign::trailing:
                    x = r.maxX() - s.width;
                    break;
                }
                ctx.place(c, {x, cursor, s.width, s.height});
                cursor += s.height;
            }
        }
    }

    double baseline(Element& e, Size s, bool first, LayoutContext& ctx) const override
    {
        if (e.children.empty())
            return s.height;
        if (axis == Axis::horizontal) {
            // The baseline of the first (or last) child that has text, else the bottom.
            const Plan pl = plan(e, ProposedSize::of(s), ctx);
            for (std::size_t i = 0; i < e.children.size(); ++i) {
                if (e.children[i].node->isEmpty() || e.children[i].node->isSpacer())
                    continue;
                const double ch = pl.sizes[i].height;
                double y = 0;
                switch (vAlign) {
                case VAlign::top:
                    y = 0;
                    break;
                case VAlign::bottom:
                    y = s.height - ch;
                    break;
                default:
                    y = (s.height - ch) / 2;
                    break;
                }
                return y + ctx.baseline(e.children[i], pl.sizes[i], first);
            }
            return s.height;
        }
        // Walks down the column with the same gaps and heights as `place`. For the first baseline
        // it stops at the first child that is neither empty nor a spacer; for the last it keeps
        // overwriting `result`. A column of nothing but spacers and empty views falls back to its
        // bottom edge.
        const Plan pl = plan(e, ProposedSize::of(s), ctx);
        double y = 0;
        std::optional<double> result;
        for (std::size_t i = 0; i < e.children.size(); ++i) {
            if (e.children[i].node->isEmpty())
                continue;
            y += pl.gaps[i];
            if (!e.children[i].node->isSpacer()) {
                const double b = y + ctx.baseline(e.children[i], pl.sizes[i], first);
                if (first)
                    return b;
                result = b;
            }
            y += pl.sizes[i].height;
        }
        return result.value_or(s.height);
    }
};

class ZStackNode final : public Node {
  public:
    Alignment alignment;
    bool isContainer() const override { return true; }
    Size sizeThatFits(Element& e, ProposedSize p, LayoutContext& ctx) const override
    {
        Size s{};
        for (auto& c : e.children) {
            const Size cs = ctx.sizeThatFits(c, p);
            s = {std::max(s.width, cs.width), std::max(s.height, cs.height)};
        }
        return s;
    }
    void place(Element& e, const Rect& r, LayoutContext& ctx) const override;
};

} // namespace

// Sizes are kept as given, never stretched or trimmed: a 40 wide child trailing in a 100 wide
// container starts at 60, and one larger than the container overhangs it. The text baseline
// alignments are treated as centre, since a bare size carries no baseline.
Rect alignedRect(const Rect& container, Size s, Alignment a)
{
    double x = container.x, y = container.y;
    switch (a.horizontal) {
    case HAlign::leading:
        break;
    case HAlign::center:
        x += (container.width - s.width) / 2;
        break;
    case HAlign::trailing:
        x += container.width - s.width;
        break;
    }
    switch (a.vertical) {
    case VAlign::top:
        break;
    case VAlign::bottom:
        y += container.height - s.height;
        break;
    default:
        y += (container.height - s.height) / 2;
        break;
    }
    return {x, y, s.width, s.height};
}

void ZStackNode::place(Element& e, const Rect& r, LayoutContext& ctx) const
{
    // Each child is measured again against the full rectangle, independently of its siblings, so
    // children may overlap.
    for (auto& c : e.children)
        ctx.place(c, alignedRect(r, ctx.sizeThatFits(c, ProposedSize::of(r.size())), alignment));
}

// Takes both alignments, but placement reads only the one across the axis. The callers below pass
// centre for the other, where it has no effect.
static View stack(Axis axis, std::vector<View> children, std::optional<double> spacing, HAlign h, VAlign v)
{
    auto n = std::make_shared<StackNode>();
    n->axis = axis;
    n->spacing = spacing;
    n->hAlign = h;
    n->vAlign = v;
    n->children = std::move(children);
    return View(std::move(n));
}

View HStack(std::vector<View> children, std::optional<double> spacing, VAlign alignment)
{
    return stack(Axis::horizontal, std::move(children), spacing, HAlign::center, alignment);
}
View HStack(VAlign alignment, std::optional<double> spacing, std::vector<View> children)
{
    return HStack(std::move(children), spacing, alignment);
}
View VStack(std::vector<View> children, std::optional<double> spacing, HAlign alignment)
{
    return stack(Axis::vertical, std::move(children), spacing, alignment, VAlign::center);
}
View VStack(HAlign alignment, std::optional<double> spacing, std::vector<View> children)
{
    return VStack(std::move(children), spacing, alignment);
}
View ZStack(std::vector<View> children, Alignment alignment)
{
    auto n = std::make_shared<ZStackNode>();
    n->alignment = alignment;
    n->children = std::move(children);
    return View(std::move(n));
}
View Spacer(std::optional<double> minLength)
{
    return View(std::make_shared<SpacerNode>(minLength));
}
View EmptyView()
{
    return View(std::make_shared<EmptyNode>());
}
View Group(std::vector<View> children)
{
    auto n = std::make_shared<GroupNode>();
    n->children = std::move(children);
    return View(std::move(n));
}

// A default view holds an empty node, so `node()` has something to refer to and stacks skip the
// view like any other empty one.
View::View() : node_(std::make_shared<EmptyNode>())
{
}

} // namespace kit
