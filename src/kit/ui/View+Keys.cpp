// Raw key handling: a view that takes key presses and releases (with the
// physical key and the repeat flag) while it or a view inside it has focus.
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

} // namespace

View View::focused(Binding<bool> isFocused) const
{
    return View(std::make_shared<FocusedNode>(*this, std::move(isFocused)));
}

View View::onKeyPress(std::function<bool(const KeyEvent&)> down,
                      std::function<bool(const KeyEvent&)> up) const
{
    return View(std::make_shared<KeyPressNode>(*this, std::move(down), std::move(up)));
}

} // namespace kit
