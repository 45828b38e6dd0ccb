#include "kit/ui/Button.hpp"

#include "kit/ui/Node.hpp"
#include "kit/ui/Text.hpp"
#include "kit/ui/ViewHost.hpp"

namespace kit {
namespace {

const EnvironmentKey<std::shared_ptr<const ButtonStyle>> buttonStyleKey{};

class ButtonNode final : public Node {
  public:
    ButtonNode(View l, std::function<void()> a) : label(std::move(l)), action(std::move(a)) {}
    View label;
    std::function<void()> action;

    Role role() const override { return Role::button; }
    bool isPressable(const Element& e) const override { return e.env->isEnabled; }
    void activate(const Element& e, ViewHost&) const override
    {
        if (e.env->isEnabled && action)
            action();
    }
    void describe(const Element& e, ViewInfo& info) const override
    {
        info.enabled = info.enabled && e.env->isEnabled;
        info.traits |= unsigned(AccessibilityTrait::button);
    }
    void build(Element& e, BuildContext& ctx) const override
    {
        ButtonConfiguration config{label, ctx.host.pressedKey() == e.key, e.env->isEnabled,
                                   e.env->accentColor()};
        const auto& style = e.env->get(buttonStyleKey);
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

ButtonStyle PlainButtonStyle()
{
    return [](const ButtonConfiguration& c) { return c.label.opacity(c.isPressed ? 0.7 : 1); };
}

ButtonStyle AutomaticButtonStyle()
{
    return [](const ButtonConfiguration& c) {
        return c.label.padding(10, 4)
            .background(Shape::roundedRectangle(6, CornerStyle::continuous),
                        Color::white(c.isPressed ? 0.2 : 0.12))
            .opacity(c.isEnabled ? 1 : 0.5);
    };
}

ButtonStyle BorderedProminentButtonStyle()
{
    return [](const ButtonConfiguration& c) {
        return c.label.foregroundColor(Color::white())
            .padding(10, 4)
            .background(Shape::roundedRectangle(6, CornerStyle::continuous),
                        c.isPressed ? c.accent.opacity(0.75) : c.accent)
            .opacity(c.isEnabled ? 1 : 0.5);
    };
}

View View::buttonStyle(ButtonStyle style) const
{
    auto shared = std::make_shared<const ButtonStyle>(std::move(style));
    return transformEnvironment([shared](EnvironmentValues& env) { env.set(buttonStyleKey, shared); });
}

} // namespace kit
