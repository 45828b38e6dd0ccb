// Keyboard focus: Tab order, focus bindings and the view keys go to.
#include "kit/ui/ViewHost.hpp"

#include <algorithm>

namespace kit {
namespace {

// Walks parents before children, so Tab follows tree order. A view that blocks hit testing or is
// disabled ends the walk there, leaving out its whole subtree.
void collectFocusable(const Element& e, std::vector<std::uint64_t>& out)
{
    if (e.node->blocksHitTesting(e) || !e.env->isEnabled)
        return;
    if (e.node->isFocusable() && e.node->joinsTabOrder(e))
        out.push_back(e.key);
    for (const auto& c : e.children)
        collectFocusable(c, out);
}

// Depth-first search for the first match. Unlike `collectFocusable`, it asks neither about hit
// testing nor about Tab order, and it still looks inside a disabled view.
const Element* firstEnabledFocusable(const Element& e)
{
    if (e.node->isFocusable() && e.env->isEnabled)
        return &e;
    for (const auto& c : e.children)
        if (const Element* f = firstEnabledFocusable(c))
            return f;
    return nullptr;
}

bool holds(const Element& e, std::uint64_t key)
{
    if (e.key == key)
        return true;
    for (const auto& c : e.children)
        if (holds(c, key))
            return true;
    return false;
}

} // namespace

// Key 0 stands for no focus. Setting the key already held does nothing, so observers and bindings
// hear only of real moves.
void ViewHost::setFocus(std::uint64_t key)
{
    if (focusedKey_ == key)
        return;
    if (focusObserver_.willMove) {
        // This copy shares ownership of the flag, so it can still be read if `willMove` destroys
        // the host; once it is false, no member may be touched.
        const auto alive = alive_;
        focusObserver_.willMove();
        if (!*alive)
            return;
    }
    focusedKey_ = key;
    needsPaint_ = true;
    invalidate();
    // Must follow the assignment above, because `focusWithin` compares against `focusedKey_`.
    reportFocus();
    if (focusObserver_.moved)
        focusObserver_.moved();
}

bool ViewHost::focusWithin(std::uint64_t ancestor) const
{
    if (!focusedKey_)
        return false;
    const Element* a = findElement(ancestor);
    return a && holds(*a, focusedKey_);
}

void ViewHost::reportFocus()
{
    // Iterates over a copy, since a binding's setter runs caller code that could change the list.
    const auto watches = focusWatches_;
    for (const auto& w : watches) {
        const bool inside = focusWithin(w.key);
        if (w.binding.get && w.binding.set && w.binding.get() != inside)
            w.binding.set(inside);
    }
}

// Tab moves between the views that take typing (text fields and editors);
// buttons and other controls are skipped.
bool ViewHost::moveFocus(bool forward)
{
    ensureUpToDate();
    std::vector<std::uint64_t> order;
    for (const auto& p : popovers_)
        collectFocusable(p->root, order);
    // The window's own views join the order only when no popover offers a stop, so Tab stays
    // within open popovers.
    if (order.empty() && inputRoot())
        collectFocusable(*inputRoot(), order);
    if (order.empty())
        return false;
    const auto it = std::find(order.begin(), order.end(), focusedKey_);
    std::size_t next;
    if (it == order.end())
        next = forward ? 0 : order.size() - 1;
    else {
        const std::size_t i = std::size_t(it - order.begin());
        // Wraps at both ends: with three views, going back from index 0 gives (0 + 3 - 1) % 3 = 2.
        // Adding the size first keeps the unsigned value from underflowing.
        next = forward ? (i + 1) % order.size() : (i + order.size() - 1) % order.size();
    }
    setFocus(order[next]);
    showFocusRing(true);
    return true;
}

void ViewHost::showFocusRing(bool shown)
{
    if (focusRingShown_ == shown)
        return;
    focusRingShown_ = shown;
    if (focusedKey_)
        invalidate();
}

void ViewHost::focusFirstIn(std::uint64_t ancestor)
{
    if (focusWithin(ancestor))
        return;
    if (const Element* a = findElement(ancestor))
        if (const Element* f = firstEnabledFocusable(*a))
            setFocus(f->key);
}

void ViewHost::resignFocusIn(std::uint64_t ancestor)
{
    if (focusWithin(ancestor))
        setFocus(0);
}

void ViewHost::holdFocus(std::uint64_t key, bool take)
{
    // Only the first call for a key records the previous focus; a later one would otherwise
    // remember the holder itself.
    const bool appearing = !focusHolds_.count(key);
    if (appearing)
        focusHolds_[key] = focusedKey_;
    noteAppear(key, {}, [this, key, alive = std::weak_ptr<bool>(alive_)] {
        if (const auto held = alive.lock(); held && *held)
            releaseFocus(key);
    });
    if (appearing && take)
        queueAfterBuild([this, key, alive = std::weak_ptr<bool>(alive_)] {
            // The host or the hold may be gone by the time this queued step runs, so both are
            // checked again.
            if (const auto held = alive.lock(); held && *held && focusHolds_.count(key))
                setFocus(key);
        });
}

void ViewHost::releaseFocus(std::uint64_t key)
{
    const auto it = focusHolds_.find(key);
    if (it == focusHolds_.end())
        return;
    const std::uint64_t previous = it->second;
    // Erased before `setFocus` runs its callbacks, so a nested release of the same key finds
    // nothing to do.
    focusHolds_.erase(it);
    // A view that took the focus meanwhile and is still in the window keeps it.
    if (focusedKey_ != key && focusedElement())
        return;
    setFocus(previous && findElement(previous) ? previous : 0);
}

// What an input method reads around the caret of the focused field; it is
// told again whenever focus or the caret moves (see the desktop layer).
std::optional<SurroundingText> ViewHost::textInputSurrounding() const
{
    const Element* f = focusedElement();
    if (!f || !f->node->acceptsText(*f))
        return std::nullopt;
    return f->node->surroundingText(*f, const_cast<ViewHost&>(*this));
}

} // namespace kit
