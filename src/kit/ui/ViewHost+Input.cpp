// Pointer and keyboard routing: hit testing front to back, pressed state,
// hover tracking, focus, shortcuts and popover dismissal.
#include "kit/ui/ViewHost.hpp"

namespace kit {

bool ViewHost::hitTest(const Element& e, Point p, std::vector<const Element*>& chain)
{
    const Transform t = e.node->drawTransform(e, *this);
    if (!t.isIdentity()) {
        auto inv = t.inverted();
        if (!inv)
            return false;
        p = inv->apply(p);
    }
    if (e.node->blocksHitTesting(e))
        return false;
    if (e.node->clipsContent() && !e.frame.contains(p))
        return false;
    chain.push_back(&e);
    for (auto it = e.children.rbegin(); it != e.children.rend(); ++it)
        if (hitTest(*it, p, chain))
            return true;
    if (e.node->hitsSelf(e, p))
        return true;
    chain.pop_back();
    return false;
}

std::vector<const Element*> ViewHost::hitChain(Point p)
{
    ensureUpToDate();
    std::vector<const Element*> chain;
    for (auto it = popovers_.rbegin(); it != popovers_.rend(); ++it) {
        if ((*it)->body.contains(p)) {
            hitTest((*it)->root, p, chain);
            return chain;
        }
    }
    if (root_)
        hitTest(*root_, p, chain);
    return chain;
}

void ViewHost::pointerPressed(Point p)
{
    ensureUpToDate();
    if (!popovers_.empty()) {
        bool inside = false;
        for (const auto& pop : popovers_)
            inside = inside || pop->body.contains(p);
        if (!inside) {
            // A click outside closes the popovers and goes no further.
            auto open = std::move(popovers_);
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
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!pressed && (*it)->node->isPressable(**it))
            pressed = (*it)->key;
        if (!focus && (*it)->node->isFocusable() && (*it)->env->isEnabled)
            focus = (*it)->key;
    }
    setFocus(focus);
    if (pressed != pressedKey_) {
        pressedKey_ = pressed;
        invalidate();
    }
}

void ViewHost::pointerReleased(Point p)
{
    if (!pressedKey_)
        return;
    const std::uint64_t pressed = pressedKey_;
    const auto chain = hitChain(p);
    pressedKey_ = 0;
    invalidate();
    for (const Element* e : chain) {
        if (e->key == pressed && e->node->isPressable(*e)) {
            e->node->activate(*e, *this);
            return;
        }
    }
}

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
        if (!inPopover && root_)
            walk(*root_, p);
    }
    std::vector<std::uint64_t> left;
    for (auto k : hovered_)
        if (!now.count(k))
            left.push_back(k);
    hovered_ = now;
    for (auto k : left)
        if (const Element* e = findElement(k))
            e->node->hoverChanged(*e, false);
    for (const Element* e : entered)
        e->node->hoverChanged(*e, true);
}

void ViewHost::pointerMoved(Point p)
{
    pointer_ = p;
    updateHover(p, true);
}

void ViewHost::pointerExited()
{
    pointer_.reset();
    updateHover({}, false);
}

void ViewHost::scrolled(Point p, double dx, double dy)
{
    const auto chain = hitChain(p);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if ((*it)->node->isScrollable()) {
            (*it)->node->scroll(**it, dx, dy, *this);
            return;
        }
}

bool ViewHost::keyPressed(const KeyEvent& event)
{
    ensureUpToDate();
    if (focusedKey_)
        if (const Element* f = findElement(focusedKey_))
            if (f->node->handleKey(*f, event, *this))
                return true;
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
        for (const auto& c : e.children)
            walk(c);
    };
    for (auto it = popovers_.rbegin(); it != popovers_.rend() && !target; ++it)
        walk((*it)->root);
    if (!target && root_)
        walk(*root_);
    if (!target)
        return false;
    target->node->activate(*target, *this);
    return true;
}

std::optional<std::string> ViewHost::tooltipAt(Point p)
{
    const auto chain = hitChain(p);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        ViewInfo info;
        (*it)->node->describe(**it, info);
        if (!info.help.empty())
            return info.help;
    }
    return std::nullopt;
}

} // namespace kit
