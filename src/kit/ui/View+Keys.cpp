// Raw key handling: a view that takes key presses and releases (with the
// physical key and the repeat flag) while it or a view inside it has focus;
// and the wheel and pinch a view takes before the scroll views around it.
#include "kit/ui/Node.hpp"
#include "kit/ui/View.hpp"
#include "kit/ui/ViewHost.hpp"

namespace kit {
namespace {

class KeyPressNode final : public ModifierNode {
  public:
    KeyPressNode(View c, std::function<bool(const KeyEvent&)> d, std::function<bool(const KeyEvent&)> u)
        : ModifierNode(std::move(c)), down(std::move(d)), up(std::move(u))
    {
    }
    std::function<bool(const KeyEvent&)> down, up;
    bool isFocusable() const override { return true; }
    bool takesKeysUnfocused() const override { return true; }
    bool handleKey(const Element& e, const KeyEvent& k, ViewHost&) const override
    {
        return e.env->isEnabled && down && down(k);
    }
    bool handleKeyUp(const Element& e, const KeyEvent& k, ViewHost&) const override
    {
        return e.env->isEnabled && up && up(k);
    }
};

// Takes the wheel scrolls or pinches over it before any scroll view around it does.
class WheelNode final : public ModifierNode {
  public:
    WheelNode(View c, std::function<bool(double, double, bool)> w, std::function<void(double)> m)
        : ModifierNode(std::move(c)), scrolled(std::move(w)), magnified(std::move(m))
    {
    }
    std::function<bool(double, double, bool)> scrolled;
    std::function<void(double)> magnified;
    bool wheel(const Element& e, double dx, double dy, bool precise, ViewHost&) const override
    {
        return e.env->isEnabled && scrolled && scrolled(dx, dy, precise);
    }
    bool magnify(const Element& e, double amount, ViewHost&) const override
    {
        if (!e.env->isEnabled || !magnified)
            return false;
        magnified(amount);
        return true;
    }
};

// Keeps a caller's flag and the focus in step: true focuses the first view
// inside that takes focus; focus moving in or out sets the flag.
class FocusedNode final : public ModifierNode {
  public:
    FocusedNode(View c, Binding<bool> b) : ModifierNode(std::move(c)), binding(std::move(b)) {}
    Binding<bool> binding;
    void build(Element& e, BuildContext& ctx) const override
    {
        ModifierNode::build(e, ctx);
        ViewHost& host = ctx.host;
        host.watchFocus(e.key, binding);
        const bool wanted = binding.get && binding.get();
        const std::uint64_t key = e.key;
        host.queueAfterBuild([&host, key, wanted] {
            if (wanted)
                host.focusFirstIn(key);
            else
                host.resignFocusIn(key);
        });
    }
};

// Holds the window's focus while it shows; the host remembers and hands back.
class FocusHoldNode final : public ModifierNode {
  public:
    FocusHoldNode(View c, bool t) : ModifierNode(std::move(c)), take(t) {}
    bool take;
    bool isFocusable() const override { return take; }
    bool joinsTabOrder(const Element&) const override { return false; }
    void build(Element& e, BuildContext& ctx) const override
    {
        // Before the views inside are built: a field inside that asks for the focus takes it after this
        // view has noted where the focus was.
        ctx.host.holdFocus(e.key, take);
        ModifierNode::build(e, ctx);
    }
};

} // namespace

View View::focused(Binding<bool> isFocused) const
{
    return View(std::make_shared<FocusedNode>(*this, std::move(isFocused)));
}

View View::holdsFocus(bool take) const
{
    return View(std::make_shared<FocusHoldNode>(*this, take));
}

View View::onKeyPress(std::function<bool(const KeyEvent&)> down,
                      std::function<bool(const KeyEvent&)> up) const
{
    return View(std::make_shared<KeyPressNode>(*this, std::move(down), std::move(up)));
}

View View::onScrollWheel(std::function<bool(double dx, double dy, bool precise)> action) const
{
    return View(std::make_shared<WheelNode>(*this, std::move(action), nullptr));
}

View View::onMagnify(std::function<void(double amount)> action) const
{
    return View(std::make_shared<WheelNode>(*this, nullptr, std::move(action)));
}

} // namespace kit
