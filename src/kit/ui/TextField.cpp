#include "kit/ui/TextField.hpp"

#include "kit/ui/Canvas.hpp"
#include "kit/ui/Node.hpp"
#include "kit/ui/ViewHost.hpp"

#include <cmath>

namespace kit {
namespace {

struct FieldData final : ElementData {
    TextStyle style;
    Paint paint;
    Paint placeholderPaint;
    std::string text;
    std::shared_ptr<const TextLayout> placed;
};

void removeLastCharacter(std::string& s)
{
    if (s.empty())
        return;
    std::size_t i = s.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
        --i;
    s.erase(i);
}

class TextFieldNode final : public Node {
  public:
    TextFieldNode(std::string p, Binding<std::string> b, Axis a)
        : placeholder(std::move(p)), binding(std::move(b)), axis(a)
    {
    }
    std::string placeholder;
    Binding<std::string> binding;
    Axis axis;

    Role role() const override { return Role::textField; }
    bool isDrawingLeaf() const override { return true; }
    bool isFocusable() const override { return true; }
    bool hitsSelf(const Element& e, Point p) const override { return e.frame.contains(p); }
    void describe(const Element& e, ViewInfo& info) const override
    {
        const auto& d = static_cast<const FieldData&>(*e.data);
        if (info.value.empty())
            info.value = d.text;
        if (info.label.empty())
            info.label = placeholder;
    }

    void build(Element& e, BuildContext&) const override
    {
        auto d = std::make_unique<FieldData>();
        const auto& env = *e.env;
        d->style.font = env.font;
        d->style.lineSpacing = env.lineSpacing;
        d->style.tracking = env.tracking;
        d->style.alignment = env.multilineTextAlignment;
        if (axis == Axis::horizontal) {
            d->style.lineLimit = 1;
        } else {
            d->style.lineLimit = env.lineLimit;
            d->style.minimumLines = env.lineLimitMinimum;
        }
        d->paint = env.foregroundPaint();
        d->placeholderPaint = env.colorScheme == ColorScheme::dark ? Color::white(0.25) : Color::black(0.25);
        d->text = binding.get ? binding.get() : std::string{};
        e.data = std::move(d);
    }

    std::shared_ptr<const TextLayout> layout(const Element& e, std::optional<double> w,
                                             LayoutContext& ctx) const
    {
        const auto& d = static_cast<const FieldData&>(*e.data);
        const std::string& shown = d.text.empty() ? placeholder : d.text;
        if (w && !std::isfinite(*w))
            w.reset();
        return ctx.text.layout(shown.empty() ? std::string(" ") : shown, d.style,
                               axis == Axis::vertical ? w : std::nullopt, std::nullopt);
    }
    Size sizeThatFits(Element& e, ProposedSize p, LayoutContext& ctx) const override
    {
        auto l = layout(e, p.width, ctx);
        double w = p.width && std::isfinite(*p.width) ? *p.width : std::max(l->size.width, 100.0);
        return {w, l->size.height};
    }
    void place(Element& e, const Rect& r, LayoutContext& ctx) const override
    {
        static_cast<FieldData&>(*e.data).placed = layout(e, r.width, ctx);
    }
    double baseline(Element& e, Size s, bool first, LayoutContext& ctx) const override
    {
        auto l = layout(e, s.width, ctx);
        return first ? l->firstBaseline : l->lastBaseline;
    }
    void draw(const Element& e, DrawContext& ctx) const override
    {
        const auto& d = static_cast<const FieldData&>(*e.data);
        if (!d.placed)
            return;
        ctx.canvas.save();
        ctx.canvas.clipRect(e.frame.insetBy(-2, -2));
        ctx.canvas.drawText(*d.placed, e.frame.origin(), d.text.empty() ? d.placeholderPaint : d.paint,
                            e.frame);
        if (ctx.host.focusedKey() == e.key) {
            // The caret after the last character.
            const double x = e.frame.x + (d.text.empty() ? 0 : d.placed->lastLineWidth) + 1;
            const double lineH = d.placed->size.height / std::max(1, d.placed->lineCount);
            const double y = e.frame.y + (d.text.empty() ? 0 : d.placed->lastBaseline - lineH * 0.8);
            ctx.canvas.fill(Path::rect({x, y, 1, lineH}), d.paint, e.frame);
        }
        ctx.canvas.restore();
    }
    bool handleKey(const Element& e, const KeyEvent& k, ViewHost&) const override
    {
        if (!e.env->isEnabled || !binding.set)
            return false;
        std::string t = binding.get ? binding.get() : std::string{};
        switch (k.key) {
        case Key::character:
            if (k.modifiers.command || k.modifiers.control)
                return false;
            t += k.text;
            break;
        case Key::space:
            t += ' ';
            break;
        case Key::backspace:
            removeLastCharacter(t);
            break;
        case Key::enter:
            if (axis != Axis::vertical)
                return false;
            t += '\n';
            break;
        default:
            return false;
        }
        binding.set(t);
        return true;
    }
};

} // namespace

View TextField(std::string placeholder, Binding<std::string> text, Axis axis)
{
    return View(std::make_shared<TextFieldNode>(std::move(placeholder), std::move(text), axis));
}

} // namespace kit
