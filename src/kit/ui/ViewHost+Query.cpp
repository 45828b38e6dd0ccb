// Inspection: the placed views as a flat list of described elements, and the
// actions tests and the acceptance mode take on them.
#include "kit/ui/ViewHost.hpp"

#include "kit/ui/AccessibleReading.hpp"

namespace kit {
namespace {

// The view that takes focus for a listed one: itself, or a modifier just inside it.
std::uint64_t focusKeyOf(const Element& e)
{
    for (const Element* at = &e;; at = &at->children.front()) {
        if (at->node->isFocusable())
            return at->key;
        if (at->children.size() != 1 || at->node->isContainer())
            return 0;
    }
}

// Roles that hold other listed views rather than being named by the texts inside.
bool holdsViews(Role role)
{
    return role == Role::group || role == Role::scrollView || role == Role::popover || role == Role::sheet ||
           role == Role::alert;
}

// A text listed inside a control that only carries the control's own label.
bool labelsItsParent(const ViewInfo& v, const std::vector<ViewInfo>& listed)
{
    for (const auto& p : listed)
        if (p.key == v.parent)
            return p.label == v.label;
    return false;
}

// Folds what a combined element holds into it: the labels in order (a
// control's own label once), the first value and number, and the role of the
// first control inside, else of an image when that is all it holds, else of text.
void combineInto(ViewInfo& v, const std::vector<ViewInfo>& inner, bool roleGiven)
{
    std::string labels;
    std::string value;
    const ViewInfo::Numeric* numeric = nullptr;
    Role role = Role::none;
    bool onlyImages = !inner.empty();
    for (const auto& i : inner) {
        v.traits |= i.traits;
        if (value.empty())
            value = i.value;
        if (!numeric && i.numeric)
            numeric = &*i.numeric;
        if (role == Role::none && isControlRole(i.role))
            role = i.role;
        onlyImages = onlyImages && i.role == Role::image;
        if (i.label.empty() || labelsItsParent(i, inner))
            continue;
        if (!labels.empty())
            labels += ", ";
        labels += i.label;
    }
    if (v.label.empty())
        v.label = labels;
    if (v.value.empty())
        v.value = value;
    if (!v.numeric && numeric)
        v.numeric = *numeric;
    if (!roleGiven)
        v.role = role != Role::none ? role : onlyImages ? Role::image : Role::text;
}

// Names a listed view after the texts inside it when no modifier named it.
void labelFromContent(const Element& e, ViewInfo& v)
{
    std::string firstLabel;
    gatherTexts(e, v.text, &firstLabel);
    if (v.label.empty())
        v.label = v.text.empty() ? firstLabel : v.text;
    // A control with nothing to read (an icon) is named by its tooltip.
    if (v.label.empty())
        v.label = v.help;
}

// A presented sheet, alert or popover is listed as one view around its
// content; when the content's root is listed itself, it is that view.
void listPresented(std::vector<ViewInfo>& out, ViewInfo around, std::vector<ViewInfo> content)
{
    if (!content.empty() && content.front().key == around.key) {
        const ViewInfo& root = content.front();
        around.identifier = root.identifier;
        around.label = root.label;
        around.text = root.text;
        around.value = root.value;
        around.hint = root.hint;
        around.help = root.help;
        around.traits = root.traits;
        content.erase(content.begin());
    }
    // A sheet or an alert without a name of its own is named by its heading, as its card reads.
    if (around.label.empty())
        for (const auto& v : content)
            if ((v.traits & unsigned(AccessibilityTrait::header)) != 0 && !v.label.empty()) {
                around.label = v.label;
                break;
            }
    out.push_back(std::move(around));
    for (auto& v : content)
        out.push_back(std::move(v));
}

// The views under a listed one that act when worked: what takes a press
// (buttons, tap gestures) and every button, enabled or not, so a disabled
// arrow keeps its place; never looking inside one.
void collectActors(const Element& e, std::vector<const Element*>& out)
{
    if (e.node->isPressable(e) || e.node->role() == Role::button) {
        out.push_back(&e);
        return;
    }
    for (const auto& c : e.children)
        collectActors(c, out);
}

const Element* firstWithRole(const Element& e, Role role)
{
    if (e.node->role() == role)
        return &e;
    for (const auto& c : e.children)
        if (const Element* found = firstWithRole(c, role))
            return found;
    return nullptr;
}

const Element* firstFocusable(const Element& e)
{
    if (e.node->isFocusable())
        return &e;
    for (const auto& c : e.children)
        if (const Element* found = firstFocusable(c))
            return found;
    return nullptr;
}

} // namespace

void ViewHost::collectInfo(const Element& e, const Transform& t, double opacity, std::vector<ViewInfo>& out,
                           std::uint64_t parent, ViewInfo* pending, bool enabled, const Rect& shown)
{
    if (e.node->hidesFromAccessibility())
        return;
    ViewInfo local;
    ViewInfo& info = pending ? *pending : local;
    e.node->describe(e, info);
    opacity *= e.node->presentedOpacity(e, *this);
    enabled = enabled && e.env->isEnabled;
    const Transform childT = e.node->drawTransform(e, *this).then(t);
    // What a clip or a scroll view holds shows only inside its frame.
    const Rect childShown = e.node->clipsContent() ? shown.intersected(childT.mapBounds(e.frame)) : shown;
    const Role role = e.node->role();
    const bool modifier = e.children.size() == 1 && !e.node->isContainer();
    const bool marked = info.elementChildren.has_value();
    const bool named = !info.identifier.empty() || !info.label.empty();
    if (role == Role::none && modifier) {
        // What a modifier says belongs to the view below.
        collectInfo(e.children.front(), childT, opacity, out, parent, &info, enabled, childShown);
        return;
    }
    if (role == Role::none && !marked && !named) {
        for (std::size_t i = 0; i < e.children.size(); ++i)
            if (e.node->showsChild(e, i))
                collectInfo(e.children[i], childT, opacity, out, parent, nullptr, enabled, childShown);
        return;
    }
    ViewInfo v = info;
    v.elementChildren.reset();
    v.key = e.key;
    v.role = role == Role::none ? Role::group : role;
    v.frame = t.mapBounds(e.frame);
    if (!shown.intersects(v.frame))
        offScreen_.insert(e.key);
    v.opacity = opacity;
    v.enabled = enabled && v.enabled;
    v.parent = parent;
    v.focusKey = focusKeyOf(e);
    const auto children = info.elementChildren.value_or(AccessibilityChildren::contain);
    if (children == AccessibilityChildren::combine) {
        std::vector<ViewInfo> inner;
        for (std::size_t i = 0; i < e.children.size(); ++i)
            if (e.node->showsChild(e, i))
                collectInfo(e.children[i], childT, opacity, inner, e.key, nullptr, enabled, childShown);
        std::string firstLabel;
        gatherTexts(e, v.text, &firstLabel);
        combineInto(v, inner, role != Role::none);
        out.push_back(std::move(v));
        return;
    }
    if (children == AccessibilityChildren::ignore) {
        // Only its own modifiers name a plain element; a control still reads its texts.
        if (role != Role::none && !holdsViews(role))
            labelFromContent(e, v);
        else {
            std::string unused;
            gatherTexts(e, v.text, &unused);
        }
        out.push_back(std::move(v));
        return;
    }
    const bool namedByContent = !holdsViews(role);
    if (namedByContent)
        labelFromContent(e, v);
    out.push_back(std::move(v));
    // A text field's or an image's content is its own; a control lists only
    // the controls nested in it, besides the texts that make its label.
    if (role == Role::text || role == Role::textField || role == Role::image)
        return;
    for (std::size_t i = 0; i < e.children.size(); ++i)
        if (e.node->showsChild(e, i))
            collectInfo(e.children[i], childT, opacity, out, e.key, nullptr, enabled, childShown);
}

std::vector<ViewInfo> ViewHost::inspect()
{
    ensureUpToDate();
    std::vector<ViewInfo> out;
    offScreen_.clear();
    const Rect window{0, 0, size_.width, size_.height};
    if (root_)
        collectInfo(*root_, {}, 1, out, 0, nullptr, true, window);
    const auto present = [&](const Element& root, Role role, Rect body) {
        ViewInfo v;
        v.key = root.key;
        v.role = role;
        v.frame = body;
        std::vector<ViewInfo> content;
        collectInfo(root, {}, 1, content, root.key, nullptr, true, window);
        listPresented(out, std::move(v), std::move(content));
    };
    for (const auto& m : modals_)
        present(m->root, m->isAlert ? Role::alert : Role::sheet, m->body);
    for (const auto& p : popovers_)
        present(p->root, Role::popover, p->body);
    return out;
}

std::vector<ViewInfo> ViewHost::findAll(const ViewQuery& q)
{
    std::vector<ViewInfo> out;
    for (auto& v : inspect()) {
        if (q.identifier && v.identifier != *q.identifier)
            continue;
        if (q.text && v.text != *q.text && v.label != *q.text)
            continue;
        if (q.role && v.role != *q.role)
            continue;
        out.push_back(std::move(v));
    }
    return out;
}

std::optional<ViewInfo> ViewHost::find(const ViewQuery& q)
{
    auto all = findAll(q);
    if (all.empty())
        return std::nullopt;
    return all.front();
}

bool ViewHost::press(const ViewInfo& view)
{
    const Point c = view.frame.center();
    pointerPressed(c);
    const bool hit = pressedKey_ != 0;
    update();
    pointerReleased(c);
    update();
    return hit;
}

void ViewHost::hover(const ViewInfo& view)
{
    pointerMoved(view.frame.center());
    update();
}

void ViewHost::unhover()
{
    pointerExited();
    update();
}

bool ViewHost::type(const ViewInfo& view, const std::string& text)
{
    ensureUpToDate();
    const Element* e = findElement(view.key);
    if (!e || !e->node->isFocusable())
        return false;
    setFocus(view.key);
    KeyEvent k;
    k.key = Key::character;
    k.text = text;
    const bool handled = keyPressed(k);
    update();
    return handled;
}

// A press is the one thing under the view that acts (a toggle's row, a
// button, a menu's opener); a view holding several (a segmented picker) has
// none of its own, its segments do. A step is a slider's (by its keys) or a
// stepper's arrow: the first steps up, the last down.
const Element* ViewHost::actionTarget(const Element& e, AccessibilityAction action) const
{
    if (action != AccessibilityAction::press)
        if (const Element* slider = firstWithRole(e, Role::slider))
            return firstFocusable(*slider);
    std::vector<const Element*> actors;
    collectActors(e, actors);
    if (action == AccessibilityAction::press)
        return actors.size() == 1 ? actors.front() : nullptr;
    if (actors.size() < 2)
        return nullptr;
    return action == AccessibilityAction::increment ? actors.front() : actors.back();
}

bool ViewHost::canPerform(std::uint64_t key, AccessibilityAction action)
{
    ensureUpToDate();
    const Element* e = findElement(key);
    if (!e || !e->env->isEnabled)
        return false;
    const Element* target = actionTarget(*e, action);
    return target && (target->node->isFocusable() || target->node->isPressable(*target));
}

bool ViewHost::perform(std::uint64_t key, AccessibilityAction action)
{
    if (!canPerform(key, action))
        return false;
    scrollIntoView(key);
    const Element* e = findElement(key);
    const Element* target = e ? actionTarget(*e, action) : nullptr;
    if (!target)
        return false;
    if (target->node->role() != Role::button && !target->node->isPressable(*target)) {
        // A slider steps by its own keys, as a person's arrow keys move it.
        setFocus(target->key);
        const bool moved =
            keyPressed(KeyEvent(action == AccessibilityAction::increment ? Key::up : Key::down));
        update();
        return moved;
    }
    if (!target->node->isPressable(*target))
        return false; // a disabled arrow at the end of its range
    const auto alive = alive_;
    target->node->activate(*target, *this);
    // As after a click: the action may change anything the root reads, unless it closed this host's window.
    if (*alive) {
        invalidate();
        update();
    }
    return true;
}

bool ViewHost::scrollIntoView(std::uint64_t key)
{
    ensureUpToDate();
    // Bringing a lazy stack's row in measures its neighbours, which may move
    // it: bring it in again until it stays where it was brought.
    for (int round = 0; round < 4; ++round) {
        const auto path = pathTo(key);
        if (path.empty())
            return false;
        const Rect before = path.back()->frame;
        Rect wanted = before;
        bool scrolled = false;
        // The innermost scroll view brings the view in; the outer ones then bring in the inner one.
        for (auto it = path.rbegin() + 1; it != path.rend(); ++it)
            if ((*it)->node->isScrollable()) {
                (*it)->node->scrollToReveal(**it, wanted, std::nullopt, *this);
                wanted = (*it)->frame;
                scrolled = true;
            }
        if (!scrolled)
            return true;
        ensureUpToDate();
        const auto after = pathTo(key);
        if (after.empty() || after.back()->frame == before)
            return !after.empty();
    }
    return true;
}

} // namespace kit
