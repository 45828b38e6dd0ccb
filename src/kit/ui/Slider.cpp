// A slider: a track with a knob, set by clicking or dragging along it, or with
// the arrow keys (one step), Page Up/Down (a tenth) and Home/End while focused.
#include "kit/ui/Canvas.hpp"
#include "kit/ui/Controls.hpp"
#include "kit/ui/FocusRing.hpp"
#include "kit/ui/Node.hpp"
#include "kit/ui/ViewHost.hpp"

#include <algorithm>
#include <cmath>

namespace kit {
namespace {

constexpr double knobSize = 16;

// The value a slider takes nearest to `v`: on its steps, within its range.
double snapped(const SliderOptions& o, double v)
{
    if (o.step && *o.step > 0)
        v = o.minimum + std::round((v - o.minimum) / *o.step) * *o.step;
    return std::max(o.minimum, std::min(v, o.maximum));
}

// One whole adjustment, told to the owner as an edit that begins and ends
// around it; the binding hears only of a real change.
void adjustOnce(const Binding<double>& value, const SliderOptions& o, double target)
{
    if (o.onEditingChanged)
        o.onEditingChanged(true);
    if (target != (value.get ? value.get() : o.minimum))
        value.set(target);
    if (o.onEditingChanged)
        o.onEditingChanged(false);
}

class SliderNode final : public Node {
  public:
    SliderNode(Binding<double> v, SliderOptions o) : value(std::move(v)), options(std::move(o)) {}
    Binding<double> value;
    SliderOptions options;

    Role role() const override { return Role::slider; }
    bool isDrawingLeaf() const override { return true; }
    bool tracksPointer(const Element& e) const override { return e.env->isEnabled && bool(value.set); }
    bool hitsSelf(const Element& e, Point p) const override { return e.frame.contains(p); }
    bool tracksHover() const override { return true; }
    bool showsHover(const Element& e) const override { return tracksPointer(e); }
    bool isFocusable() const override { return bool(value.set); }
    bool joinsTabOrder(const Element&) const override { return true; }
    bool handleKey(const Element& e, const KeyEvent& k, ViewHost&) const override
    {
        if (!e.env->isEnabled || !value.set)
            return false;
        const std::optional<double> target = keyTarget(k.key);
        if (!target)
            return false;
        adjustOnce(value, options, std::clamp(*target, options.minimum, options.maximum));
        return true;
    }
    // Where a key moves the value: a step (or a twentieth of the range without one).
    std::optional<double> keyTarget(Key key) const
    {
        const double span = options.maximum - options.minimum;
        const double step = options.step && *options.step > 0 ? *options.step : span / 20;
        const double page = std::max(step, options.step ? std::round(span / 10 / step) * step : span / 10);
        switch (key) {
        case Key::left:
        case Key::down:
            return current() - step;
        case Key::right:
        case Key::up:
            return current() + step;
        case Key::pageDown:
            return current() - page;
        case Key::pageUp:
            return current() + page;
        case Key::home:
            return options.minimum;
        case Key::end:
            return options.maximum;
        default:
            return std::nullopt;
        }
    }
    void describe(const Element& e, ViewInfo& info) const override
    {
        if (info.value.empty())
            info.value = std::to_string(current());
        if (info.numeric)
            return;
        ViewInfo::Numeric n{current(), options.minimum, options.maximum, options.step.value_or(0), {}};
        if (n.step < 0)
            n.step = 0;
        if (value.set && e.env->isEnabled)
            n.adjust = [value = value, options = options](double target) {
                if (std::isfinite(target))
                    adjustOnce(value, options, snapped(options, target));
            };
        info.numeric = std::move(n);
    }
    Size sizeThatFits(Element&, ProposedSize p, LayoutContext&) const override
    {
        const double w = p.width && std::isfinite(*p.width) ? *p.width : 160;
        return {std::max(w, knobSize * 2), 20};
    }

    double current() const { return value.get ? value.get() : options.minimum; }
    double fraction() const
    {
        const double span = options.maximum - options.minimum;
        return span > 0 ? std::clamp((current() - options.minimum) / span, 0.0, 1.0) : 0;
    }
    // The value under a point of the track, snapped to the step.
    double valueAt(const Element& e, Point p) const
    {
        const double usable = std::max(1.0, e.frame.width - knobSize);
        const double f = std::clamp((p.x - e.frame.x - knobSize / 2) / usable, 0.0, 1.0);
        return snapped(options, options.minimum + f * (options.maximum - options.minimum));
    }
    void pointerDown(const Element& e, Point p, int, ViewHost& host) const override
    {
        host.invalidateElement(e.key); // the knob shows it is held
        if (options.onEditingChanged)
            options.onEditingChanged(true);
        set(valueAt(e, p));
    }
    void pointerDragged(const Element& e, Point p, ViewHost&) const override { set(valueAt(e, p)); }
    void pointerUp(const Element& e, Point, ViewHost& host) const override
    {
        host.invalidateElement(e.key);
        if (options.onEditingChanged)
            options.onEditingChanged(false);
    }
    void set(double v) const
    {
        if (v != current())
            value.set(v);
    }
    void draw(const Element& e, DrawContext& ctx) const override
    {
        const Rect f = e.frame;
        const double y = f.midY();
        const Rect track{f.x + knobSize / 2, y - 2, f.width - knobSize, 4};
        const double x = track.x + track.width * fraction();
        const double alpha = e.env->isEnabled ? 1 : disabledOpacity;
        ctx.canvas.fill(Path::roundedRect(track, 2, false), Color::white(0.16 * alpha), f);
        ctx.canvas.fill(Path::roundedRect({track.x, track.y, x - track.x, track.height}, 2, false),
                        e.env->accentColor().opacity(alpha), f);
        // Under the pointer a halo rings the knob, deeper while the knob is held (kept inside the frame,
        // which is all a repaint of the slider covers).
        const bool held = ctx.host.isPointerTarget(e.key);
        if (held || (tracksPointer(e) && ctx.host.isHovered(e.key))) {
            const double halo = f.height;
            ctx.canvas.save();
            ctx.canvas.clipRect(f);
            ctx.canvas.fill(Path::ellipse({x - halo / 2, y - halo / 2, halo, halo}),
                            e.env->accentColor().opacity(held ? 0.5 : 0.3), f);
            ctx.canvas.restore();
        }
        ctx.canvas.fill(Path::ellipse({x - knobSize / 2, y - knobSize / 2, knobSize, knobSize}),
                        Color::white(0.95 * alpha), f);
        drawFocusRing(e, ctx, f.height / 2);
    }
};

} // namespace

View Slider(Binding<double> value, SliderOptions options)
{
    return View(std::make_shared<SliderNode>(std::move(value), std::move(options)));
}

} // namespace kit
