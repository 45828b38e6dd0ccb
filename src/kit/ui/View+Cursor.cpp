// The pointer's look over views: set by a modifier, found at a point through
// the views under it, and told to the desktop when it changes.
#include "kit/ui/Node.hpp"
#include "kit/ui/View.hpp"
#include "kit/ui/ViewHost.hpp"

namespace kit {
namespace {

class PointerStyleNode final : public ModifierNode {
  public:
    PointerStyleNode(View c, CursorShape s) : ModifierNode(std::move(c)), shape(s) {}
    CursorShape shape;
    std::optional<CursorShape> cursor(const Element&) const override { return shape; }
    bool hitsSelf(const Element& e, Point p) const override { return e.frame.contains(p); }
};

} // namespace

View View::pointerStyle(CursorShape shape) const
{
    return View(std::make_shared<PointerStyleNode>(*this, shape));
}

CursorShape ViewHost::cursorAt(Point p)
{
    const auto chain = hitChain(p);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (const std::optional<CursorShape> shape = (*it)->node->cursor(**it))
            return *shape;
    return CursorShape::arrow;
}

void ViewHost::updateCursor()
{
    const CursorShape now = pointer_ ? cursorAt(*pointer_) : CursorShape::arrow;
    if (now == cursor_)
        return;
    cursor_ = now;
    if (cursorObserver_)
        cursorObserver_(now);
}

} // namespace kit
