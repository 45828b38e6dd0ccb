#include "kit/ui/LazyStack.hpp"

#include "kit/ui/LazyStackMetrics.hpp"
#include "kit/ui/Node.hpp"
#include "kit/ui/ViewHost.hpp"

#include <algorithm>
#include <cmath>

namespace kit {
namespace {

// What a lazy stack keeps from one build and layout to the next.
struct LazyState {
    // The cells built: [first, end), and one more outside them that a scroll
    // to it asked for, until it comes into view.
    std::size_t first = 0;
    std::size_t end = 0;
    std::optional<std::size_t> pinned;
    LazyStackMetrics metrics;
    // The length across the axis the measurements hold for; unset before any.
    std::optional<std::optional<double>> measuredAcross;
    // The first measured cell in view when the stack was last placed, and where it began then.
    std::size_t anchor = 0;
    double anchorStart = 0;
};

struct LazyData final : ElementData {
    std::vector<std::size_t> indices; // of the built cells, in the order of the children
};

// Whether the cell's view carries the identity, on itself or on one of the
// modifiers around its content.
bool carriesId(const View& view, const std::string& id)
{
    for (const Node* n = &view.node();; n = &n->children.front().node()) {
        if (const std::string* own = n->explicitId(); own && *own == id)
            return true;
        if (n->children.size() != 1)
            return false;
    }
}

class LazyStackNode final : public Node {
  public:
    LazyStackNode(Axis a, std::size_t n, std::function<View(std::size_t)> c, LazyStackOptions o)
        : axis(a), count(n), cell(std::move(c)), options(o)
    {
    }
    Axis axis;
    std::size_t count;
    std::function<View(std::size_t)> cell;
    LazyStackOptions options;

    bool isContainer() const override { return true; }

    void build(Element& e, BuildContext& ctx) const override
    {
        LazyState& s = state(e, ctx.host);
        s.end = std::min(s.end, count);
        s.first = std::min(s.first, s.end);
        if (s.pinned && *s.pinned >= count)
            s.pinned.reset();
        auto data = std::make_unique<LazyData>();
        for (std::size_t i = s.first; i < s.end; ++i)
            data->indices.push_back(i);
        if (s.pinned && (*s.pinned < s.first || *s.pinned >= s.end))
            data->indices.push_back(*s.pinned);
        e.children.reserve(data->indices.size());
        for (const std::size_t i : data->indices)
            ctx.buildChild(e, cell(i), i, e.env);
        e.data = std::move(data);
    }

    Size sizeThatFits(Element& e, ProposedSize p, LayoutContext& ctx) const override
    {
        LazyState& s = state(e, ctx.host);
        const std::optional<double> offered = acrossOf(p);
        if (!s.measuredAcross)
            s.measuredAcross = offered;
        // Measurements are kept for one length across (the one the stack is
        // placed at); a probe at another length only corrects the estimate.
        const bool measuring = *s.measuredAcross == offered;
        double widest = 0, correction = 0;
        const auto& indices = indicesOf(e);
        for (std::size_t k = 0; k < e.children.size(); ++k) {
            const Size cs = ctx.sizeThatFits(e.children[k], cellOffer(offered));
            widest = std::max(widest, across(cs));
            if (measuring)
                s.metrics.setMeasured(indices[k], along(cs));
            else
                correction += along(cs) - s.metrics.length(indices[k]);
        }
        const double length = s.metrics.totalLength() + correction;
        const double acrossLength = offered && std::isfinite(*offered) ? *offered : widest;
        return vertical() ? Size{acrossLength, length} : Size{length, acrossLength};
    }

    void place(Element& e, const Rect& r, LayoutContext& ctx) const override
    {
        LazyState& s = state(e, ctx.host);
        const std::optional<double> acrossNow = vertical() ? r.width : r.height;
        if (s.measuredAcross != acrossNow)
            measureAgain(e, acrossNow, s, ctx);
        keepWhatShowsStill(s, ctx);
        const auto& indices = indicesOf(e);
        for (std::size_t k = 0; k < e.children.size(); ++k) {
            const Size cs = ctx.sizeThatFits(e.children[k], cellOffer(acrossNow));
            const double at = s.metrics.start(indices[k]);
            const Rect slot = vertical() ? Rect{r.x, r.y + at, r.width, cs.height}
                                         : Rect{r.x + at, r.y, cs.width, r.height};
            ctx.place(e.children[k], alignedRect(slot, cs, options.alignment));
        }
        requestCellsInView(e, r, s, ctx);
    }

    bool buildChildWithId(const Element& e, const std::string& id, ViewHost& host) const override
    {
        for (std::size_t i = 0; i < count; ++i) {
            if (!carriesId(cell(i), id))
                continue;
            state(e, host).pinned = i;
            host.invalidateElement(e.key);
            return true;
        }
        return false;
    }

  private:
    bool vertical() const { return axis == Axis::vertical; }
    double along(Size s) const { return vertical() ? s.height : s.width; }
    double across(Size s) const { return vertical() ? s.width : s.height; }
    std::optional<double> acrossOf(ProposedSize p) const { return vertical() ? p.width : p.height; }
    // A cell is offered the stack's length across and takes the length along it that it needs.
    ProposedSize cellOffer(std::optional<double> acrossLength) const
    {
        return vertical() ? ProposedSize{acrossLength, std::nullopt}
                          : ProposedSize{std::nullopt, acrossLength};
    }
    static const std::vector<std::size_t>& indicesOf(const Element& e)
    {
        return static_cast<const LazyData&>(*e.data).indices;
    }

    LazyState& state(const Element& e, ViewHost& host) const
    {
        LazyState& s = host.stateSlot<LazyState>(hashCombine(e.key, hashString("lazy")), [this, &host] {
            // Before the first layout: as many cells as the window's length would show.
            LazyState fresh;
            const double room = vertical() ? host.size().height : host.size().width;
            const double pitch = std::max(1.0, options.estimatedLength + options.spacing);
            fresh.end = std::min(count, std::size_t(std::ceil(room / pitch)) + options.overscan);
            return fresh;
        });
        s.metrics.resize(count);
        s.metrics.setLayout(options.estimatedLength, options.spacing);
        return s;
    }

    // Placed at another length across than the cells were measured at (a
    // resized window): measure the built ones again at this one, and lay the
    // stack out again for the length that gives.
    void measureAgain(Element& e, std::optional<double> acrossNow, LazyState& s, LayoutContext& ctx) const
    {
        s.measuredAcross = acrossNow;
        s.metrics.forgetMeasurements();
        const auto& indices = indicesOf(e);
        for (std::size_t k = 0; k < e.children.size(); ++k)
            s.metrics.setMeasured(indices[k], along(ctx.sizeThatFits(e.children[k], cellOffer(acrossNow))));
        ctx.host.invalidateElement(e.key);
    }

    // Cells measured since the last placement moved the first cell in view
    // (those above it came out longer or shorter than estimated): the scroll
    // view around moves by as much, so what was on screen stays where it was.
    void keepWhatShowsStill(const LazyState& s, LayoutContext& ctx) const
    {
        if (!ctx.scrollAdjustment || ctx.scrollAdjustment->axis != axis)
            return;
        const double moved = s.metrics.start(s.anchor) - s.anchorStart;
        if (std::abs(moved) > 1e-6)
            ctx.scrollAdjustment->delta += moved;
    }

    // The cell that holds what shows still: the first one in view that was
    // measured (and so drawn where it is), as cells not built yet may still move.
    static std::size_t firstMeasured(const LazyStackMetrics& metrics, std::size_t first, std::size_t end)
    {
        for (std::size_t i = first; i < end; ++i)
            if (metrics.isMeasured(i))
                return i;
        return first;
    }

    // Notes the cell that holds what shows still, and has the cells the visible part needs
    // built by the next round of the same update when some were not.
    void requestCellsInView(const Element& e, const Rect& r, LazyState& s, LayoutContext& ctx) const
    {
        const Rect shown =
            ctx.visibleBounds.value_or(Rect{0, 0, ctx.host.size().width, ctx.host.size().height});
        const Rect visible = r.intersected(shown);
        std::size_t needFirst = 0, needEnd = 0;
        if (count > 0 && !visible.isEmpty()) {
            const double from = vertical() ? visible.y - r.y : visible.x - r.x;
            const double to = from + (vertical() ? visible.height : visible.width);
            needFirst = s.metrics.indexAt(from);
            needEnd = std::min(count, s.metrics.indexAt(to) + 1);
            s.anchor = firstMeasured(s.metrics, needFirst, needEnd);
        } else {
            // Out of view: what shows lies before the stack (nothing measured
            // here moves it) or after it (all of it moves with the stack's length).
            const bool shownAfter = vertical() ? shown.y >= r.maxY() : shown.x >= r.maxX();
            s.anchor = shownAfter ? count : 0;
            // The cells kept are those next to what shows: the last ones when it lies after the stack.
            if (shownAfter)
                needFirst = needEnd = count;
        }
        s.anchorStart = s.metrics.start(s.anchor);
        if (s.pinned && *s.pinned >= needFirst && *s.pinned < needEnd)
            s.pinned.reset();
        const bool covered = needFirst >= s.first && needEnd <= s.end;
        const bool tooMany = s.end - s.first > (needEnd - needFirst) + 2 * options.overscan + 2;
        if (covered && !tooMany)
            return;
        s.first = needFirst > options.overscan ? needFirst - options.overscan : 0;
        s.end = std::min(count, needEnd + options.overscan);
        ctx.host.invalidateElement(e.key);
    }
};

} // namespace

View LazyStack(Axis axis, std::size_t count, std::function<View(std::size_t)> cell, LazyStackOptions options)
{
    return View(std::make_shared<LazyStackNode>(axis, count, std::move(cell), options));
}

} // namespace kit
