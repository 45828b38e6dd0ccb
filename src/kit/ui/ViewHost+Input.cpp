// Pointer and keyboard routing: hit testing front to back, pressed state,
// hover tracking, focus, shortcuts and popover dismissal.
#include "kit/ui/ViewHost.hpp"

#include <algorithm>

namespace kit {

// Collects the path from e down to the front-most element under p, root first, and returns whether
// anything was hit. On failure the chain is left as it was on entry. An element joins the chain
// when it or a descendant is hit, so a plain container appears as an ancestor of its child.
bool ViewHost::hitTest(const Element& e, Point p, std::vector<const Element*>& chain)
{
    // The point is moved into the element's undrawn coordinates, since frames are laid out without
    // the transform. An element drawn 10 to the right turns x = 25 into 15 for itself and its
    // children. A transform with no inverse leaves nothing to hit.
    const Transform t = e.node->drawTransform(e, *this);
    if (!t.isIdentity()) {
        auto inv = t.inverted();
        if (!inv)
            return false;
        p = inv->apply(p);
    }
    if (e.node->blocksHitTesting(e))
        return false;
    // Without clipping, the search goes on outside the frame, because children may stick out of it
    // and still be hit there.
    if (e.node->clipsContent() && !e.frame.contains(p))
        return false;
    chain.push_back(&e);
    // Last child first, so of two overlapping siblings the later one wins. The index is tested
    // before it is decremented, which keeps the unsigned counter from wrapping on an empty list.
    for (std::size_t i = e.children.size(); i-- > 0;)
        if (e.node->showsChild(e, i) && hitTest(e.children[i], p, chain))
            return true;
    if (e.node->hitsSelf(e, p))
        return true;
    chain.pop_back();
    return false;
}

// Returns the hit path, outermost element first; callers that want the innermost walk it in
// reverse. The pointers refer to the current element tree, so use them at once and keep keys for
// later events.
std::vector<const Element*> ViewHost::hitChain(Point p)
{
    ensureUpToDate();
    std::vector<const Element*> chain;
    for (auto it = popovers_.rbegin(); it != popovers_.rend(); ++it) {
        // A popover whose body holds the point ends the search even if nothing in it is hit. The
        // chain is then empty and the content behind gets nothing.
        if ((*it)->body.contains(p)) {
            hitTest((*it)->root, p, chain);
            return chain;
        }
    }
    if (const Element* r = inputRoot())
        hitTest(*r, p, chain);
    return chain;
}

// Settles from one hit chain which element is pressed, which takes focus and which follows the
// drag. Only keys are kept for the later move and release events.
void ViewHost::pointerPressed(Point p, int clickCount)
{
    ensureUpToDate();
    if (!popovers_.empty()) {
        bool inside = false;
        for (const auto& pop : popovers_)
            inside = inside || pop->body.contains(p);
        if (!inside) {
            // A click outside closes the popovers and goes no further.
            auto open = std::move(popovers_);
            // The list is emptied before the setters run, and the loop walks a local copy, so a
            // setter that reaches back into the host finds no popovers open.
            popovers_.clear();
            for (auto& pop : open)
                if (pop->binding.set)
                    pop->binding.set(false);
            invalidate();
            return;
        }
    }
    const auto chain = hitChain(p);
    std::uint64_t pressed = 0, focus = 0;
    const Element* tracker = nullptr;
    // A press focuses what takes text or keys itself: a field, a control, a list pressed on its own
    // ground. A press on a button belongs to the button: the list or column around it takes no focus
    // from it.
    bool onButton = false;
    // Innermost first, so the deepest candidate wins each role. The test for onButton comes after
    // the focus test, so it holds back only the scrollable elements around a button, not the
    // button itself.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!pressed && (*it)->node->isPressable(**it))
            pressed = (*it)->key;
        if (!focus && (*it)->node->isFocusable() && (*it)->env->isEnabled &&
            !(onButton && (*it)->node->isScrollable()))
            focus = (*it)->key;
        if ((*it)->node->isPressable(**it))
            onButton = true;
        // A tracker counts only when no pressable element has been met yet. One inside a button
        // gets the drag along with the press; one around a button gets nothing.
        if (!tracker && !pressed && (*it)->node->tracksPointer(**it) && (*it)->env->isEnabled)
            tracker = *it;
    }
    // With no candidate the key is 0, so a press on empty ground clears the focus.
    setFocus(focus);
    showFocusRing(false); // rings are for the keyboard's focus
    trackedKey_ = pressed;
    showPressed(pressed);
    pointerTarget_ = tracker ? tracker->key : 0;
    if (tracker)
        tracker->node->pointerDown(*tracker, p, clickCount, *this);
}

const Element* ViewHost::pointerTargetElement() const
{
    return pointerTarget_ ? findElement(pointerTarget_) : nullptr;
}

// Sets which button looks pressed, 0 for none. This is apart from trackedKey_, which remembers the
// button that went down even while the pointer is elsewhere.
void ViewHost::showPressed(std::uint64_t key)
{
    if (key == pressedKey_)
        return;
    // Only the buttons whose look changes are built again.
    if (pressedKey_)
        invalidateElement(pressedKey_);
    pressedKey_ = key;
    if (key)
        invalidateElement(key);
}

bool ViewHost::chainHolds(Point p, std::uint64_t key)
{
    const auto chain = hitChain(p);
    return std::any_of(chain.begin(), chain.end(), [key](const Element* e) { return e->key == key; });
}

// The innermost element that takes secondary clicks gets it, and the ones around it are not asked.
void ViewHost::secondaryPressed(Point p)
{
    ensureUpToDate();
    const auto chain = hitChain(p);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if ((*it)->node->takesSecondaryClick(**it)) {
            (*it)->node->secondaryClick(**it, p, *this);
            return;
        }
}

void ViewHost::pointerReleased(Point p)
{
    // The drag's target hears of the release wherever the pointer is, before any button acts.
    if (const Element* t = pointerTargetElement())
        t->node->pointerUp(*t, p, *this);
    pointerTarget_ = 0;
    if (!trackedKey_)
        return;
    const std::uint64_t pressed = trackedKey_;
    const auto chain = hitChain(p);
    // Both press states are cleared before the action runs, so an action that reenters the host
    // finds no press pending.
    trackedKey_ = 0;
    showPressed(0);
    for (const Element* e : chain) {
        // The button acts only if it is still under the pointer and still pressable. If key 7 went
        // down, a release over the chain 1, 4, 7 activates it; over 1, 9 nothing happens.
        if (e->key == pressed && e->node->isPressable(*e)) {
            // The flag is copied to a local because the action may destroy this host, after which
            // no member can be read.
            const auto alive = alive_;
            e->node->activate(*e, *this);
            // An action may change anything the root reads, published or not:
            // the whole tree is built again (unless it closed this host's window).
            if (*alive)
                invalidate();
            return;
        }
    }
}

// Compares the elements now under the pointer with hovered_ and reports the differences. With {3,
// 5} before and {5, 8} now, 3 is told it was left, 8 that it was entered, and 5 hears only the new
// location if it tracks one. When inside is false the new set is empty, so all of them are left.
void ViewHost::updateHover(Point p, bool inside)
{
    ensureUpToDate();
    std::set<std::uint64_t> now;
    std::vector<const Element*> entered;
    std::function<void(const Element&, Point)> walk = [&](const Element& e, Point q) {
        const Transform t = e.node->drawTransform(e, *this);
        if (!t.isIdentity()) {
            auto inv = t.inverted();
            if (!inv)
                return;
            q = inv->apply(q);
        }
        if (e.node->blocksHitTesting(e))
            return;
        // The walk goes on after a match, so nested elements can be hovered together, unlike a hit
        // chain's single path.
        if (e.node->tracksHover() && e.frame.contains(q)) {
            now.insert(e.key);
            if (!hovered_.count(e.key))
                entered.push_back(&e);
        }
        for (const auto& c : e.children)
            walk(c, q);
    };
    if (inside) {
        bool inPopover = false;
        for (const auto& pop : popovers_)
            if (pop->body.contains(p)) {
                walk(pop->root, p);
                inPopover = true;
            }
        if (!inPopover && inputRoot())
            walk(*inputRoot(), p);
    }
    std::vector<std::uint64_t> left;
    for (auto k : hovered_)
        if (!now.count(k))
            left.push_back(k);
    hovered_ = now;
    // Leaving is reported before entering. An element that has gone from the tree since is
    // skipped, and one that tracks the location gets an empty one as its last.
    for (auto k : left)
        if (const Element* e = findElement(k)) {
            if (e->node->showsHover(*e))
                invalidateElement(k);
            e->node->hoverChanged(*e, false);
            if (e->node->tracksHoverLocation())
                e->node->hoverMoved(*e, std::nullopt);
        }
    for (const Element* e : entered) {
        if (e->node->showsHover(*e))
            invalidateElement(e->key);
        e->node->hoverChanged(*e, true);
    }
    for (auto k : hovered_)
        if (const Element* e = findElement(k); e && e->node->tracksHoverLocation())
            e->node->hoverMoved(*e, p);
}

void ViewHost::pointerMoved(Point p)
{
    pointer_ = p;
    // A pressed control looks pressed only while the pointer is over it; it
    // still takes the release, which acts only inside.
    if (trackedKey_)
        showPressed(chainHolds(p, trackedKey_) ? trackedKey_ : 0);
    if (const Element* t = pointerTargetElement())
        t->node->pointerDragged(*t, p, *this);
    updateHover(p, true);
    updateCursor();
}

void ViewHost::pointerExited()
{
    pointer_.reset();
    updateHover({}, false);
    updateCursor();
}

// Innermost first, each element may consume the wheel itself; otherwise the first scrollable one
// takes it and the event ends there, without passing to an outer scroll view.
void ViewHost::scrolled(Point p, double dx, double dy, bool precise)
{
    const auto chain = hitChain(p);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if ((*it)->node->wheel(**it, dx, dy, precise, *this))
            return;
        if ((*it)->node->isScrollable()) {
            (*it)->node->scroll(**it, dx, dy, *this);
            return;
        }
    }
}

void ViewHost::magnified(Point p, double amount)
{
    const auto chain = hitChain(p);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if ((*it)->node->magnify(**it, amount, *this))
            return;
}

// Lists who may handle a key, in the order they are asked. With a focus it is the focused element
// and its ancestors. Without one it is at most a single element, the first in the input root that
// takes keys unfocused.
std::vector<const Element*> ViewHost::keyResponders() const
{
    std::vector<const Element*> path;
    std::function<bool(const Element&)> walk = [&](const Element& e) {
        path.push_back(&e);
        if (e.key == focusedKey_)
            return true;
        for (const auto& c : e.children)
            if (walk(c))
                return true;
        // Undoing the push on a failed branch leaves just the ancestors of the focused element, or
        // an empty path if it is not in this tree.
        path.pop_back();
        return false;
    };
    std::function<const Element*(const Element&)> firstUnfocused = [&](const Element& e) -> const Element* {
        if (e.node->takesKeysUnfocused())
            return &e;
        for (const auto& c : e.children)
            if (const Element* f = firstUnfocused(c))
                return f;
        return nullptr;
    };
    if (focusedKey_) {
        for (const auto& p : popovers_)
            if (walk(p->root))
                break;
        if (path.empty() && inputRoot())
            walk(*inputRoot());
    } else if (inputRoot()) {
        if (const Element* f = firstUnfocused(*inputRoot()))
            path.push_back(f);
    }
    // Innermost first: the focused view, then the views around it.
    std::reverse(path.begin(), path.end());
    return path;
}

// Offers the key in a fixed order: responders, Tab, Escape for a popover, shortcuts, then the line
// break. Each step runs only if the ones before left the key unused, so a field can keep Tab or
// Escape for itself.
bool ViewHost::keyPressed(const KeyEvent& event)
{
    ensureUpToDate();
    for (const Element* e : keyResponders())
        if (e->node->handleKey(*e, event, *this))
            return true;
    // Shift moves the focus backwards. With command, option or control held, Tab goes on to the
    // shortcuts.
    if (event.key == Key::tab && !event.modifiers.command && !event.modifiers.option &&
        !event.modifiers.control)
        if (moveFocus(!event.modifiers.shift))
            return true;
    // Closes one popover per key press, the front-most. The entry is not removed here; the binding
    // is set to false and the host invalidated.
    if (event.key == Key::escape && !popovers_.empty()) {
        auto& pop = popovers_.back();
        if (pop->binding.set)
            pop->binding.set(false);
        invalidate();
        return true;
    }
    // Shortcuts of enabled controls, front-most (popovers) first.
    const Element* target = nullptr;
    std::function<void(const Element&)> walk = [&](const Element& e) {
        if (target)
            return;
        // The shortcut may sit on an element around the button, so the first pressable element at
        // or below it is the target. If there is none, the search goes on through the children.
        if (const KeyboardShortcut* s = e.node->shortcut(); s && s->matches(event) && e.env->isEnabled) {
            std::function<const Element*(const Element&)> pressable =
                [&](const Element& x) -> const Element* {
                if (x.node->isPressable(x))
                    return &x;
                for (const auto& c : x.children)
                    if (const Element* r = pressable(c))
                        return r;
                return nullptr;
            };
            target = pressable(e);
            if (target)
                return;
        }
        for (std::size_t i = 0; i < e.children.size(); ++i)
            if (e.node->showsChild(e, i))
                walk(e.children[i]);
    };
    for (auto it = popovers_.rbegin(); it != popovers_.rend() && !target; ++it)
        walk((*it)->root);
    if (!target && inputRoot())
        walk(*inputRoot());
    if (!target) {
        // A multi-line field leaves Return to the default button; where none takes it, the field
        // breaks the line after all, as Alt+Return would.
        const Element* f = focusedElement();
        // Reached when no shortcut matched. Holding option or command rules out the retry below.
        if (event.key != Key::enter || event.modifiers.option || event.modifiers.command || !f ||
            !f->node->acceptsText(*f))
            return false;
        KeyEvent lineBreak = event;
        lineBreak.modifiers.option = true;
        return f->node->handleKey(*f, lineBreak, *this);
    }
    const auto alive = alive_;
    target->node->activate(*target, *this);
    // As after a click: what the action changed shows on the next frame, unless it closed this host's window.
    if (*alive)
        invalidate();
    return true;
}

bool ViewHost::keyReleased(const KeyEvent& event)
{
    ensureUpToDate();
    for (const Element* e : keyResponders())
        if (e->node->handleKeyUp(*e, event, *this))
            return true;
    return false;
}

bool ViewHost::insertText(const std::string& text)
{
    ensureUpToDate();
    const Element* f = focusedElement();
    if (!f || !f->node->acceptsText(*f))
        return false;
    f->node->insertText(*f, text, *this);
    return true;
}

void ViewHost::setMarkedText(const std::string& text, int cursorBytes)
{
    ensureUpToDate();
    if (const Element* f = focusedElement(); f && f->node->acceptsText(*f))
        f->node->setMarkedText(*f, text, cursorBytes, *this);
}

bool ViewHost::acceptsTextInput() const
{
    const Element* f = focusedElement();
    return f && f->node->acceptsText(*f);
}

Rect ViewHost::textInputCaretRect() const
{
    // Without a focused element the rectangle is empty. The cast is needed because caretRect takes
    // a non-const host.
    const Element* f = focusedElement();
    return f ? f->node->caretRect(*f, const_cast<ViewHost&>(*this)) : Rect{};
}

std::optional<std::string> ViewHost::tooltipAt(Point p)
{
    const auto chain = hitChain(p);
    // The innermost help text wins, so a button's own tooltip hides that of the panel around it.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        ViewInfo info;
        (*it)->node->describe(**it, info);
        if (!info.help.empty())
            return info.help;
    }
    return std::nullopt;
}

} // namespace kit
