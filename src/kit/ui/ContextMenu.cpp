#include "kit/ui/ContextMenu.hpp"

#include "kit/ui/Component.hpp"
#include "kit/ui/Shape.hpp"
#include "kit/ui/MenuList.hpp"
#include "kit/ui/Node.hpp"

namespace kit {
namespace {

// Takes the secondary click and reports where it landed inside the view.
class ContextClickNode final : public ModifierNode {
  public:
    ContextClickNode(View c, std::function<void(Point)> a) : ModifierNode(std::move(c)), opened(std::move(a))
    {
    }
    std::function<void(Point)> opened;
    bool takesSecondaryClick(const Element& e) const override { return e.env->isEnabled; }
    // The menu belongs to the whole area, not only to the parts that draw.
    bool hitsSelf(const Element& e, Point p) const override { return e.frame.contains(p); }
    void secondaryClick(const Element& e, Point p, ViewHost&) const override
    {
        opened({p.x - e.frame.x, p.y - e.frame.y});
    }
};

} // namespace

View ContextMenu(View content, std::vector<MenuItem> items)
{
    return Component("ContextMenu", [content, items](ViewContext& ctx) {
        auto open = ctx.state<bool>("open", false);
        auto at = ctx.state<Point>("at", Point{});
        const Point p = at.get();
        // A point-sized anchor under the click, so the menu opens where the user clicked.
        View anchor = Shape::rectangle()
                          .fill(Color::clear())
                          .frame(1, 1)
                          .popover(open.binding(), Edge::top, menuItemList(items, open))
                          .padding(EdgeInsets{p.y, p.x, 0, 0})
                          .allowsHitTesting(false);
        View clickable = View(std::make_shared<ContextClickNode>(content, [open, at](Point local) {
            at.set(local);
            open.set(true);
        }));
        return clickable.overlay(anchor, Alignment::topLeading());
    });
}

} // namespace kit
