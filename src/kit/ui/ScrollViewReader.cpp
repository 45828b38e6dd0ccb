#include "kit/ui/ScrollViewReader.hpp"

#include "kit/ui/Component.hpp"
#include "kit/ui/Node.hpp"
#include "kit/ui/ViewHost.hpp"

namespace kit {
namespace {

// Finds the view with the identity, noting the scrollable views on the way
// down, innermost last.
bool findWithScrollers(const Element& e, const std::string& id, std::vector<const Element*>& scrollers,
                       const Element*& found)
{
    const std::string* own = e.node->explicitId();
    if (own && *own == id) {
        found = &e;
        return true;
    }
    if (e.node->isScrollable())
        scrollers.push_back(&e);
    for (const auto& c : e.children)
        if (findWithScrollers(c, id, scrollers, found))
            return true;
    if (e.node->isScrollable())
        scrollers.pop_back();
    return false;
}

} // namespace

bool ScrollViewProxy::scrollTo(const std::string& id, std::optional<UnitPoint> anchor) const
{
    return host_ && host_->scrollTo(key_, id, anchor);
}

View ScrollViewReader(std::function<View(ScrollViewProxy)> content)
{
    return Component("ScrollViewReader", [content](ViewContext& ctx) {
        return content(ScrollViewProxy(&ctx.host(), ctx.key()));
    });
}

bool ViewHost::scrollTo(std::uint64_t within, const std::string& id, std::optional<UnitPoint> anchor)
{
    ensureUpToDate();
    const Element* reader = findElement(within);
    if (!reader)
        return false;
    std::vector<const Element*> scrollers;
    const Element* target = nullptr;
    if (!findWithScrollers(*reader, id, scrollers, target) || scrollers.empty())
        return target != nullptr;
    // The innermost scroll view brings the target in; the outer ones then
    // bring in the inner one.
    Rect wanted = target->frame;
    for (auto it = scrollers.rbegin(); it != scrollers.rend(); ++it) {
        (*it)->node->scrollToReveal(**it, wanted, anchor, *this);
        wanted = (*it)->frame;
    }
    return true;
}

} // namespace kit
