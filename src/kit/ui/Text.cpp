/*
 * Turns a string into a leaf view that measures, places and draws itself. Building an element
 * freezes its style and paint from the environment; sizing, placing and baseline queries then
 * share one small cache of shaped layouts held in the element's data. Placing also keeps the
 * layout for the final frame, and drawing uses that one, so an element must be built and placed
 * before it shows anything.
 */
#include "kit/ui/Text.hpp"

#include "kit/ui/AnimatedPaint.hpp"
#include "kit/ui/Canvas.hpp"
#include "kit/ui/Node.hpp"
#include "kit/ui/ViewHost.hpp"

#include <array>
#include <cmath>

namespace kit {
namespace {

struct TextData final : ElementData {
    TextStyle style;
    Paint paint;
    struct Entry {
        std::optional<double> w, h;
        std::shared_ptr<const TextLayout> layout;
    };
    // A ring of recent layouts, keyed by proposed size alone: each build makes fresh data, so text
    // and style do not change under an entry. A null layout marks an unused slot.
    std::array<Entry, 6> entries{};
    int next = 0;
    std::shared_ptr<const TextLayout> placed;
};

// Infinite and NaN bounds become absent, which the engine reads as no limit. This also gives them
// one cache key; a NaN would not equal itself and would miss each time.
std::optional<double> finite(std::optional<double> v)
{
    if (v && !std::isfinite(*v))
        return std::nullopt;
    return v;
}

class TextNode final : public Node {
  public:
    explicit TextNode(std::string t) : text(std::move(t)) {}
    std::string text;

    Role role() const override { return Role::text; }
    bool isDrawingLeaf() const override { return true; }
    const std::string* textContent(const Element&) const override { return &text; }
    const TextLayout* placedText(const Element& e) const override
    {
        return e.data ? static_cast<const TextData&>(*e.data).placed.get() : nullptr;
    }

    void build(Element& e, BuildContext& ctx) const override
    {
        auto d = std::make_unique<TextData>();
        const EnvironmentValues& env = *e.env;
        d->style.font = env.font;
        d->style.tracking = env.tracking;
        d->style.lineSpacing = env.lineSpacing;
        d->style.lineLimit = env.lineLimit;
        d->style.minimumLines = 0;
        d->style.minimumScaleFactor = env.minimumScaleFactor;
        d->style.alignment = env.multilineTextAlignment;
        d->style.underline = env.underline;
        d->paint = env.foregroundPaint();
        animatePaint(e, ctx.host, d->paint);
        e.data = std::move(d);
    }

    static std::shared_ptr<const TextLayout> layout(const Element& e, const std::string& text,
                                                    std::optional<double> w, std::optional<double> h,
                                                    LayoutContext& ctx)
    {
        auto& d = static_cast<TextData&>(*e.data);
        w = finite(w);
        h = finite(h);
        for (const auto& en : d.entries)
            if (en.layout && en.w == w && en.h == h)
                return en.layout;
        auto l = ctx.text.layout(text, d.style, w, h);
        // Overwrites the oldest slot: next runs 0 to 5 and wraps, so a seventh distinct size
        // replaces the first.
        d.entries[std::size_t(d.next)] = {w, h, l};
        d.next = (d.next + 1) % int(d.entries.size());
        return l;
    }

    Size sizeThatFits(Element& e, ProposedSize p, LayoutContext& ctx) const override
    {
        return layout(e, text, p.width, p.height, ctx)->size;
    }
    void place(Element& e, const Rect& r, LayoutContext& ctx) const override
    {
        // Holds its own share, so later measuring that pushes this layout out of the ring cannot
        // free what draw needs.
        static_cast<TextData&>(*e.data).placed = layout(e, text, r.width, r.height, ctx);
    }
    double baseline(Element& e, Size s, bool first, LayoutContext& ctx) const override
    {
        auto l = layout(e, text, s.width, s.height, ctx);
        return first ? l->firstBaseline : l->lastBaseline;
    }
    bool hitsSelf(const Element& e, Point p) const override { return e.frame.contains(p); }
    void draw(const Element& e, DrawContext& ctx) const override
    {
        const auto& d = static_cast<const TextData&>(*e.data);
        if (!d.placed)
            return;
        const auto moving = movingPaint(e, ctx.host, d.paint);
        ctx.canvas.drawText(*d.placed, e.frame.origin(), moving ? *moving : d.paint, e.frame);
    }
};

} // namespace

View Text(std::string text)
{
    return View(std::make_shared<TextNode>(std::move(text)));
}

} // namespace kit
