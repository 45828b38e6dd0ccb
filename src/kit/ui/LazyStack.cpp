#include "kit/ui/LazyStack.hpp"

#include "kit/ui/Node.hpp"
#include "kit/ui/ViewHost.hpp"

#include <algorithm>
#include <cmath>

namespace kit {
namespace {

// The cells built last time: [first, end).
struct BuiltRange {
    std::size_t first = 0;
    std::size_t end = 0;
};

struct LazyData final : ElementData {
    std::size_t first = 0;
};

class LazyStackNode final : public Node {
  public:
    LazyStackNode(Axis a, std::size_t n, double length, std::function<View(std::size_t)> c, double s,
                  std::size_t m)
        : axis(a), count(n), cellLength(std::max(0.0, length)), cell(std::move(c)), spacing(s), margin(m)
    {
    }
    Axis axis;
    std::size_t count;
    double cellLength;
    std::function<View(std::size_t)> cell;
    double spacing;
    std::size_t margin;

    bool isContainer() const override { return true; }
    double pitch() const { return cellLength + spacing; }
    double totalLength() const { return count == 0 ? 0 : double(count) * pitch() - spacing; }

    BuiltRange& range(const Element& e, ViewHost& host) const
    {
        // Before the first layout: as many cells as a window's height would show.
        return host.stateSlot<BuiltRange>(hashCombine(e.key, hashString("lazy")), [this, &host] {
            const double room = axis == Axis::vertical ? host.size().height : host.size().width;
            const auto shown = std::size_t(std::ceil(room / std::max(1.0, pitch()))) + margin;
            return BuiltRange{0, std::min(count, shown)};
        });
    }
    void build(Element& e, BuildContext& ctx) const override
    {
        BuiltRange& r = range(e, ctx.host);
        r.end = std::min(r.end, count);
        r.first = std::min(r.first, r.end);
        auto data = std::make_unique<LazyData>();
        data->first = r.first;
        e.data = std::move(data);
        e.children.reserve(r.end - r.first);
        for (std::size_t i = r.first; i < r.end; ++i)
            ctx.buildChild(e, cell(i), i, e.env);
    }
    Size sizeThatFits(Element& e, ProposedSize p, LayoutContext& ctx) const override
    {
        double cross = 0;
        const ProposedSize offer =
            axis == Axis::vertical ? ProposedSize{p.width, cellLength} : ProposedSize{cellLength, p.height};
        for (auto& c : e.children) {
            const Size s = ctx.sizeThatFits(c, offer);
            cross = std::max(cross, axis == Axis::vertical ? s.width : s.height);
        }
        if (axis == Axis::vertical)
            return {p.width && std::isfinite(*p.width) ? *p.width : cross, totalLength()};
        return {totalLength(), p.height && std::isfinite(*p.height) ? *p.height : cross};
    }
    void place(Element& e, const Rect& r, LayoutContext& ctx) const override
    {
        const std::size_t first = static_cast<const LazyData&>(*e.data).first;
        for (std::size_t i = 0; i < e.children.size(); ++i) {
            const double at = double(first + i) * pitch();
            const Rect slot = axis == Axis::vertical ? Rect{r.x, r.y + at, r.width, cellLength}
                                                     : Rect{r.x + at, r.y, cellLength, r.height};
            ctx.place(e.children[i], slot);
        }
        requestCellsInView(e, r, ctx);
    }
    // The cells the visible part needs; when some were not built, the next
    // round of the same update builds them.
    void requestCellsInView(const Element& e, const Rect& r, LayoutContext& ctx) const
    {
        const Rect visible = r.intersected(
            ctx.visibleBounds.value_or(Rect{0, 0, ctx.host.size().width, ctx.host.size().height}));
        const bool vertical = axis == Axis::vertical;
        const double from = vertical ? visible.y - r.y : visible.x - r.x;
        const double to = from + (vertical ? visible.height : visible.width);
        std::size_t needFirst = 0, needEnd = 0;
        if (!visible.isEmpty() && pitch() > 0) {
            needFirst = std::size_t(std::max(0.0, std::floor(from / pitch())));
            needEnd = std::min(count, std::size_t(std::ceil(to / pitch())) + 1);
        }
        BuiltRange& built = range(e, ctx.host);
        const bool covered = needFirst >= built.first && needEnd <= built.end;
        const bool tooMany = built.end - built.first > (needEnd - needFirst) + 2 * margin + 2;
        if (covered && !tooMany)
            return;
        built.first = needFirst > margin ? needFirst - margin : 0;
        built.end = std::min(count, needEnd + margin);
        ctx.host.invalidate();
    }
};

} // namespace

View LazyStack(Axis axis, std::size_t count, double cellLength, std::function<View(std::size_t)> cell,
               double spacing, std::size_t margin)
{
    return View(std::make_shared<LazyStackNode>(axis, count, cellLength, std::move(cell), spacing, margin));
}

} // namespace kit
