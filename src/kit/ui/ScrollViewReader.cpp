#include "kit/ui/ScrollViewReader.hpp"

#include "kit/ui/Component.hpp"
#include "kit/ui/Node.hpp"
#include "kit/ui/ScrollGlide.hpp"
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

// Asks the lazy stacks inside `e` for the cell with the identity.
bool buildLazyCellWithId(const Element& e, const std::string& id, ViewHost& host)
{
    if (e.node->buildChildWithId(e, id, host))
        return true;
    for (const auto& c : e.children)
        if (buildLazyCellWithId(c, id, host))
            return true;
    return false;
}

// The innermost scroll view brings the target in; the outer ones then bring
// in the inner one.
void revealThroughScrollers(const Element& target, const std::vector<const Element*>& scrollers,
                            std::optional<UnitPoint> anchor, ViewHost& host)
{
    Rect wanted = target.frame;
    for (auto it = scrollers.rbegin(); it != scrollers.rend(); ++it) {
        (*it)->node->scrollToReveal(**it, wanted, anchor, host);
        wanted = (*it)->frame;
    }
}

} // namespace

bool ScrollViewProxy::scrollTo(const std::string& id, std::optional<UnitPoint> anchor) const
{
    // A button's action usually holds both the proxy and the id. Scrolling brings the host up to date, which
    // may rebuild that button and free its action mid-call: the host works from copies.
    ViewHost* const host = host_;
    const std::uint64_t key = key_;
    const std::string target = id;
    return host && host->scrollTo(key, target, anchor);
}

bool ScrollViewProxy::scrollTo(const std::string& id, std::optional<UnitPoint> anchor,
                               std::optional<Animation> animation) const
{
    ViewHost* const host = host_;
    if (!host)
        return false;
    bool found = false;
    const ScrollViewProxy self = *this; // the action holding this proxy may be freed by the scroll
    host->withAnimation(animation, [&] { found = self.scrollTo(id, anchor); });
    return found;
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
    if (!findWithScrollers(*reader, id, scrollers, target)) {
        // A cell a lazy stack has not built: built now, then found like any other.
        if (!buildLazyCellWithId(*reader, id, *this))
            return false;
        ensureUpToDate();
        if (!(reader = findElement(within)) || !findWithScrollers(*reader, id, scrollers, target))
            return false;
    }
    // Bringing a lazy stack's cell in builds and measures its neighbours,
    // which may move it: bring it in again until it stays where it was brought.
    std::optional<Rect> before;
    for (int round = 0; round < 4 && !scrollers.empty(); ++round) {
        if (before && target->frame == *before)
            break;
        before = target->frame;
        revealThroughScrollers(*target, scrollers, anchor, *this);
        // A glide goes on toward the view itself, wherever the cells measured on its way move it.
        if (transactionAnimation() && anchor)
            aimScrollGlide(*scrollers.back(), target->key, *anchor, *this);
        ensureUpToDate();
        scrollers.clear();
        target = nullptr;
        if (!(reader = findElement(within)) || !findWithScrollers(*reader, id, scrollers, target))
            break;
    }
    return true;
}

} // namespace kit
