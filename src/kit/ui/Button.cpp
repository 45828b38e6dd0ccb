/*
 * Builds pressable views whose look is a function of their state. On each build the node gathers
 * press, hover, enabled state and accent into a configuration, and a style turns that into the
 * child view. The style comes from the node itself, else from the environment, else from the
 * automatic default. Activation runs the stored action and does not involve the style.
 */
#include "kit/ui/Button.hpp"

#include "kit/ui/Component.hpp"
#include "kit/ui/Node.hpp"
#include "kit/ui/Stack.hpp"
#include "kit/ui/Text.hpp"
#include "kit/ui/ViewHost.hpp"

namespace kit {
namespace {

const EnvironmentKey<std::shared_ptr<const ButtonStyle>> buttonStyleKey{};

// A pressable view built from its state: the pointer over it, its press, whether it is enabled. A
// button lists itself as one; a control's own pressable part (a switch's row) lists nothing itself.
class ButtonNode final : public Node {
  public:
    ButtonNode(View l, std::function<void()> a, std::shared_ptr<const ButtonStyle> s = nullptr)
        : label(std::move(l)), action(std::move(a)), ownLook(std::move(s))
    {
    }
    View label;
    std::function<void()> action;
    std::shared_ptr<const ButtonStyle> ownLook; // set: a control's part, drawn only by it

    Role role() const override { return ownLook ? Role::none : Role::button; }
    bool isPressable(const Element& e) const override { return e.env->isEnabled; }
    bool tracksHover() const override { return true; }
    bool showsHover(const Element&) const override { return true; }
    void activate(const Element& e, ViewHost&) const override
    {
        // Tests the enabled state again at the moment of the call, and skips an empty action,
        // which would throw if called.
        if (e.env->isEnabled && action)
            action();
    }
    void describe(const Element& e, ViewInfo& info) const override
    {
        if (ownLook)
            return;
        // Combined with the earlier value, so an element already marked disabled stays so.
        info.enabled = info.enabled && e.env->isEnabled;
        info.traits |= unsigned(AccessibilityTrait::button);
    }
    void build(Element& e, BuildContext& ctx) const override
    {
        // Zero means no press is held. While key 7 is pressed, a button with key 9 under the
        // pointer does not count as hovered, but button 7 still can.
        const std::uint64_t pressed = ctx.host.pressedKey();
        ButtonConfiguration config{label, pressed == e.key, e.env->isEnabled,
                                   e.env->isEnabled && ctx.host.isHovered(e.key) &&
                                       (!pressed || pressed == e.key),
                                   e.env->accentColor()};
        const auto& style = ownLook ? ownLook : e.env->get(buttonStyleKey);
        View body = style ? (*style)(config) : AutomaticButtonStyle()(config);
        ctx.buildChild(e, body, 0, e.env);
    }
};

} // namespace

View Button(View label, std::function<void()> action)
{
    return View(std::make_shared<ButtonNode>(std::move(label), std::move(action)));
}

View Button(std::string title, std::function<void()> action)
{
    return Button(Text(std::move(title)), std::move(action));
}

View PressableLook(ButtonStyle look, std::function<void()> action)
{
    // The non-null look is what marks the node as a control's part, giving it no role and no
    // description.
    return View(std::make_shared<ButtonNode>(EmptyView(), std::move(action),
                                             std::make_shared<const ButtonStyle>(std::move(look))));
}

View dimmedWhenDisabled(View content)
{
    // A component delays the check until the environment is known. Opacity is applied in both
    // states, so the view keeps the same structure when it is enabled or disabled.
    return Component("DimmedWhenDisabled", [content](ViewContext& ctx) {
        return content.opacity(ctx.environment().isEnabled ? 1 : disabledOpacity);
    });
}

ButtonStyle PlainButtonStyle()
{
    return [](const ButtonConfiguration& c) {
        // Disabled is tested first, so it wins over a press.
        return c.label.opacity(!c.isEnabled ? disabledOpacity : c.isPressed ? 0.7 : 1);
    };
}

ButtonStyle AutomaticButtonStyle()
{
    return [](const ButtonConfiguration& c) {
        // A pressed button is usually hovered too, so the press is tested first and gives 0.22
        // rather than 0.17.
        return c.label.padding(10, 4)
            .background(Shape::roundedRectangle(6, CornerStyle::continuous),
                        Color::white(c.isPressed   ? 0.22
                                     : c.isHovered ? 0.17
                                                   : 0.12))
            .opacity(c.isEnabled ? 1 : 0.5);
    };
}

ButtonStyle BorderedProminentButtonStyle()
{
    return [](const ButtonConfiguration& c) {
        // Hover moves each component 15% towards white, so a red of 0.2 becomes 0.32 with alpha
        // kept. A press instead cuts alpha to three quarters, letting what lies behind show
        // through.
        return c.label.foregroundColor(Color::white())
            .padding(10, 4)
            .background(Shape::roundedRectangle(6, CornerStyle::continuous),
                        c.isPressed   ? c.accent.opacity(0.75)
                        : c.isHovered ? c.accent.mixed(Color::white(), 0.15)
                                      : c.accent)
            .opacity(c.isEnabled ? 1 : 0.5);
    };
}

View View::buttonStyle(ButtonStyle style) const
{
    // Shared, so the environments this transform changes hold a pointer to one style instead of
    // copies of the function.
    auto shared = std::make_shared<const ButtonStyle>(std::move(style));
    return transformEnvironment([shared](EnvironmentValues& env) { env.set(buttonStyleKey, shared); });
}

} // namespace kit
