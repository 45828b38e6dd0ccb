// Behaviour modifiers: taps, hover, hit testing, tooltips, shortcuts, life
// cycle callbacks, animations, popovers and explicit identity.
#include "kit/ui/Node.hpp"
#include "kit/ui/View.hpp"
#include "kit/ui/ViewHost.hpp"

namespace kit {
namespace {

// Attaches behaviour to a view by wrapping it in one small node per modifier, each overriding just
// the hooks it needs. The tap, hover and hit testing nodes answer queries and run their callback
// when the event arrives. The appear, change and popover nodes instead act in build, after their
// content is built, and the animation node acts when the environment is modified. These report to
// the ViewHost under a key taken from the element, and the nodes themselves keep no earlier value
// to compare with.
class TapNode final : public ModifierNode {
  public:
    TapNode(View c, std::function<void()> a) : ModifierNode(std::move(c)), action(std::move(a)) {}
    std::function<void()> action;
    // Being disabled is checked only here; activate does not test isEnabled again, so a caller
    // must ask this first.
    bool isPressable(const Element& e) const override { return e.env->isEnabled; }
    void activate(const Element&, ViewHost&) const override
    {
        // An empty action makes the tap do nothing, though isPressable still reports the view as
        // pressable.
        if (action)
            action();
    }
};

class HoverNode final : public ModifierNode {
  public:
    HoverNode(View c, std::function<void(bool)> a) : ModifierNode(std::move(c)), action(std::move(a)) {}
    std::function<void(bool)> action;
    bool tracksHover() const override { return true; }
    void hoverChanged(const Element&, bool inside) const override
    {
        if (action)
            action(inside);
    }
};

class ContentShapeNode final : public ModifierNode {
  public:
    ContentShapeNode(View c, Shape s) : ModifierNode(std::move(c)), shape(std::move(s)) {}
    Shape shape;
    // The path is made from the element's frame on each test, so the hit area follows the layout.
    // The point must be in the same coordinates as e.frame.
    bool hitsSelf(const Element& e, Point p) const override { return shape.path(e.frame).contains(p); }
};

class HitTestingNode final : public ModifierNode {
  public:
    HitTestingNode(View c, bool on) : ModifierNode(std::move(c)), enabled(on) {}
    bool enabled;
    // The flag is inverted between modifier and hook: allowsHitTesting(false) makes this return
    // true.
    bool blocksHitTesting(const Element&) const override { return !enabled; }
};

class HelpNode final : public ModifierNode {
  public:
    HelpNode(View c, std::string t) : ModifierNode(std::move(c)), text(std::move(t)) {}
    std::string text;
    void describe(const Element&, ViewInfo& info) const override
    {
        // Fills the text only while it is empty, so among nested help modifiers the first one
        // asked to describe itself wins.
        if (info.help.empty())
            info.help = text;
    }
};

class ShortcutNode final : public ModifierNode {
  public:
    ShortcutNode(View c, KeyboardShortcut s) : ModifierNode(std::move(c)), key(std::move(s)) {}
    KeyboardShortcut key;
    // The pointer leads into this node, so it is valid only as long as the node lives.
    const KeyboardShortcut* shortcut() const override { return &key; }
};

class AppearNode final : public ModifierNode {
  public:
    AppearNode(View c, std::function<void()> appear, std::function<void()> disappear)
        : ModifierNode(std::move(c)), onAppear(std::move(appear)), onDisappear(std::move(disappear))
    {
    }
    std::function<void()> onAppear, onDisappear;
    void build(Element& e, BuildContext& ctx) const override
    {
        ModifierNode::build(e, ctx);
        // Runs after the content is built, so appear callbacks of views inside are noted before
        // this one. Nodes made by onAppear or onDisappear pass an empty function for the other
        // callback.
        ctx.host.noteAppear(e.key, onAppear, onDisappear);
    }
};

class ChangeNode final : public ModifierNode {
  public:
    ChangeNode(View c, std::any v, std::function<bool(const std::any&, const std::any&)> eq,
               std::function<void(const std::any&, const std::any&)> a)
        : ModifierNode(std::move(c)), value(std::move(v)), equal(std::move(eq)), action(std::move(a))
    {
    }
    std::any value;
    std::function<bool(const std::any&, const std::any&)> equal;
    std::function<void(const std::any&, const std::any&)> action;
    void build(Element& e, BuildContext& ctx) const override
    {
        ModifierNode::build(e, ctx);
        std::any old;
        // The host compares value with the one it holds for this key, using equal, and hands back
        // the earlier one in old. A change from 3 to 5 thus ends in act(3, 5).
        if (ctx.host.noteChange(e.key, value, equal, &old)) {
            // The lambda takes copies instead of the node itself, because the node may be gone
            // when the queue runs. Waiting until the build is over lets the action change state
            // without disturbing the tree being built.
            auto act = action;
            auto now = value;
            ctx.host.queueAfterBuild([act, old, now] { act(old, now); });
        }
    }
};

class AnimationNode final : public ModifierNode {
  public:
    AnimationNode(View c, std::optional<Animation> a, std::any v,
                  std::function<bool(const std::any&, const std::any&)> eq)
        : ModifierNode(std::move(c)), animation(a), value(std::move(v)), equal(std::move(eq))
    {
    }
    std::optional<Animation> animation;
    std::any value;
    std::function<bool(const std::any&, const std::any&)> equal;
    bool changesEnvironment() const override { return true; }
    void modifyEnvironment(EnvironmentValues& env, Element& e, BuildContext& ctx) const override
    {
        std::any old;
        // The mixed-in constant keeps this record apart from one stored under the plain key, as
        // ChangeNode does. The animation is set only in a build where the value changed; otherwise
        // the inherited one stays. An empty animation is also written, which turns off an
        // inherited one for that change. The old value is not needed here.
        if (ctx.host.noteChange(hashCombine(e.key, 0xa11), value, equal, &old))
            env.animation = animation;
    }
};

class PopoverNode final : public ModifierNode {
  public:
    PopoverNode(View c, Binding<bool> b, Edge edge, View content, std::optional<Paint> bg)
        : ModifierNode(std::move(c)), binding(std::move(b)), edge(edge), content(std::move(content)),
          background(std::move(bg))
    {
    }
    Binding<bool> binding;
    Edge edge;
    View content;
    std::optional<Paint> background;
    void build(Element& e, BuildContext& ctx) const override
    {
        ModifierNode::build(e, ctx);
        // The popover is registered again in each build for which the binding reads true. A
        // binding without a getter counts as false.
        if (binding.get && binding.get())
            ctx.host.registerPopover(e, binding, edge, content, background);
    }
};

class IdNode final : public ModifierNode {
  public:
    IdNode(View c, std::string i) : ModifierNode(std::move(c)), identity(std::move(i)) {}
    std::string identity;
    const std::string* explicitId() const override { return &identity; }
};

} // namespace

View View::onTapGesture(std::function<void()> a) const
{
    return View(std::make_shared<TapNode>(*this, std::move(a)));
}
View View::onHover(std::function<void(bool)> a) const
{
    return View(std::make_shared<HoverNode>(*this, std::move(a)));
}
View View::contentShape(const Shape& s) const
{
    return View(std::make_shared<ContentShapeNode>(*this, s));
}
View View::allowsHitTesting(bool on) const
{
    return View(std::make_shared<HitTestingNode>(*this, on));
}
View View::help(std::string t) const
{
    return View(std::make_shared<HelpNode>(*this, std::move(t)));
}
View View::keyboardShortcut(KeyboardShortcut s) const
{
    return View(std::make_shared<ShortcutNode>(*this, std::move(s)));
}
View View::onAppear(std::function<void()> a) const
{
    return View(std::make_shared<AppearNode>(*this, std::move(a), nullptr));
}
View View::onDisappear(std::function<void()> a) const
{
    return View(std::make_shared<AppearNode>(*this, nullptr, std::move(a)));
}
View View::onChangeErased(std::any v, std::function<bool(const std::any&, const std::any&)> eq,
                          std::function<void(const std::any&, const std::any&)> a) const
{
    // The value's type is hidden in std::any, so eq and a must both expect the type that v holds.
    return View(std::make_shared<ChangeNode>(*this, std::move(v), std::move(eq), std::move(a)));
}
View View::animationErased(std::optional<Animation> anim, std::any v,
                           std::function<bool(const std::any&, const std::any&)> eq) const
{
    return View(std::make_shared<AnimationNode>(*this, anim, std::move(v), std::move(eq)));
}
View View::popover(Binding<bool> b, Edge edge, View content, std::optional<Paint> background) const
{
    return View(
        std::make_shared<PopoverNode>(*this, std::move(b), edge, std::move(content), std::move(background)));
}
View View::id(std::string identity) const
{
    return View(std::make_shared<IdNode>(*this, std::move(identity)));
}

} // namespace kit
