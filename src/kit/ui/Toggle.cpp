// Toggles and steppers: a switch or checkbox bound to a flag, and a number
// stepped up and down within its range.
#include "kit/ui/Button.hpp"
#include "kit/ui/Controls.hpp"
#include "kit/ui/FocusRing.hpp"
#include "kit/ui/Node.hpp"
#include "kit/ui/ViewHost.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/SymbolImage.hpp"
#include "kit/ui/Text.hpp"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace kit {
namespace {

// The switch and the box keep their colours (the accent shows the state); under the pointer a light
// edge rings them, and held down the switch's knob stretches towards where it will go and the box
// fills faintly.
View switchLook(bool on, const ButtonConfiguration& c)
{
    const Shape capsule = Shape::capsule();
    const View track = capsule.fill(on ? Paint(c.accent) : Paint(Color::white(c.isPressed ? 0.22 : 0.16)));
    return ZStack({c.isHovered ? track.overlay(capsule.strokeBorder(Color::white(0.55), 1)) : track,
                   capsule.fill(Color::white(0.95)).frame(c.isPressed ? 21 : 16, 16).padding(2)},
                  on ? Alignment::trailing() : Alignment::leading())
        .frame(38, 20);
}

View checkboxLook(bool on, const ButtonConfiguration& c)
{
    const Shape box = Shape::roundedRectangle(4, CornerStyle::continuous);
    const View edge = box.strokeBorder(Color::white(on ? 0.55 : 0.75), 1);
    View ground =
        on ? box.fill(c.accent)
           : box.fill(Color::white(c.isPressed ? 0.16 : 0)).overlay(box.strokeBorder(Color::white(0.45), 1));
    if (c.isHovered || c.isPressed)
        ground = ground.overlay(edge);
    return ZStack({ground,
                   on ? SymbolImage("checkmark").foregroundColor(Color::white()).frame(11, 11) : EmptyView()})
        .frame(16, 16);
}

// Takes focus so Space flips the flag, and rings the control while focused.
class ToggleKeysNode final : public ModifierNode {
  public:
    ToggleKeysNode(View c, Binding<bool> b) : ModifierNode(std::move(c)), isOn(std::move(b)) {}
    Binding<bool> isOn;
    bool isFocusable() const override { return bool(isOn.set); }
    bool joinsTabOrder(const Element&) const override { return true; }
    bool handleKey(const Element& e, const KeyEvent& k, ViewHost&) const override
    {
        if (!e.env->isEnabled || k.key != Key::space || !isOn.set || !isOn.get)
            return false;
        isOn.set(!isOn.get());
        return true;
    }
    void draw(const Element& e, DrawContext& ctx) const override
    {
        ctx.drawChildren(e);
        drawFocusRing(e, ctx, 5);
    }
};

// Gives the stepper's number to tools that read and set it as one. A value
// set this way moves by whole steps from where it is, clamped to the range,
// as that many presses of one arrow would.
class StepperValueNode final : public ModifierNode {
  public:
    StepperValueNode(View c, Binding<double> b, double lo, double hi, double by)
        : ModifierNode(std::move(c)), value(std::move(b)), minimum(lo), maximum(hi), step(by)
    {
    }
    Binding<double> value;
    double minimum;
    double maximum;
    double step;
    void describe(const Element& e, ViewInfo& info) const override
    {
        if (info.numeric)
            return;
        const double now = value.get ? value.get() : minimum;
        ViewInfo::Numeric n{now, minimum, maximum, std::max(step, 0.0), {}};
        if (value.get && value.set && e.env->isEnabled)
            n.adjust = [value = value, lo = minimum, hi = maximum, by = n.step](double target) {
                if (!std::isfinite(target))
                    return;
                const double from = value.get();
                const double to = by > 0 ? from + std::round((target - from) / by) * by : target;
                const double clamped = std::max(lo, std::min(to, hi));
                if (clamped != from)
                    value.set(clamped);
            };
        info.numeric = std::move(n);
    }
};

std::string formatted(double v)
{
    std::ostringstream out;
    out << (std::abs(v - std::round(v)) < 1e-9 ? std::round(v) : v);
    return out.str();
}

} // namespace

View Toggle(View label, Binding<bool> isOn, ToggleStyle style)
{
    const bool on = isOn.get ? isOn.get() : false;
    const bool isSwitch = style == ToggleStyle::switchStyle;
    // The whole row takes the click, and shows the pointer over it and its press on the switch or box.
    View pressable = PressableLook(
        [on, isSwitch, label](const ButtonConfiguration& c) {
            const View look = isSwitch ? switchLook(on, c) : checkboxLook(on, c);
            return (isSwitch ? HStack({label, Spacer(8), look}, 8) : HStack({look, label}, 7))
                .contentShape(Shape::rectangle());
        },
        [isOn] {
            if (isOn.set && isOn.get)
                isOn.set(!isOn.get());
        });
    return dimmedWhenDisabled(View(std::make_shared<ToggleKeysNode>(std::move(pressable), isOn)))
        .accessibilityRole(Role::toggle)
        .accessibilityValue(on ? "1" : "0");
}

View Toggle(std::string title, Binding<bool> isOn, ToggleStyle style)
{
    return Toggle(Text(std::move(title)), std::move(isOn), style);
}

View Stepper(View label, Binding<double> value, double minimum, double maximum, double step)
{
    const double now = value.get ? value.get() : minimum;
    const auto by = [value, minimum, maximum](double delta) {
        return [value, minimum, maximum, delta] {
            if (value.get && value.set)
                value.set(std::clamp(value.get() + delta, minimum, maximum));
        };
    };
    // An arrow lights under the pointer and more while held; at the end of the range it fades, as it
    // does nothing there.
    const auto arrow = [](const char* symbol, const char* name, std::function<void()> action, bool enabled) {
        return Button(SymbolImage(symbol).frame(9, 9).frame(20, 12), std::move(action))
            .buttonStyle([enabled](const ButtonConfiguration& c) {
                return c.label
                    .background(Shape::roundedRectangle(3), Color::white(c.isPressed   ? 0.22
                                                                         : c.isHovered ? 0.12
                                                                                       : 0))
                    .opacity(enabled ? 1 : 0.35);
            })
            .accessibilityLabel(name)
            .disabled(!enabled);
    };
    const View arrows = VStack({arrow("chevron.up", "+", by(step), now < maximum),
                                arrow("chevron.down", "−", by(-step), now > minimum)},
                               2)
                            .padding(2)
                            .background(Shape::roundedRectangle(5), Color::white(0.1));
    const View stepper = dimmedWhenDisabled(HStack({label, Spacer(8), arrows}, 8))
                             .accessibilityRole(Role::stepper)
                             .accessibilityValue(formatted(now));
    return View(std::make_shared<StepperValueNode>(stepper, std::move(value), minimum, maximum, step));
}

} // namespace kit
