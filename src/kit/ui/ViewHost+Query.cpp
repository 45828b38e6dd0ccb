// Inspection: the placed views as a flat list of described elements, and the
// actions tests and the acceptance mode take on them.
#include "kit/ui/ViewHost.hpp"

namespace kit {
namespace {

void collectTexts(const Element& e, std::string& out, std::string& firstLabel)
{
    if (e.node->hidesFromAccessibility())
        return;
    if (const std::string* t = e.node->textContent(e)) {
        if (!out.empty())
            out += ' ';
        out += *t;
    }
    if (firstLabel.empty()) {
        ViewInfo i;
        e.node->describe(e, i);
        firstLabel = i.label;
    }
    for (const auto& c : e.children)
        collectTexts(c, out, firstLabel);
}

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

bool isControl(Role role)
{
    return role != Role::none && role != Role::text && role != Role::image && !holdsViews(role);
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
        if (role == Role::none && isControl(i.role))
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
    collectTexts(e, v.text, firstLabel);
    if (v.label.empty())
        v.label = v.text.empty() ? firstLabel : v.text;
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
    out.push_back(std::move(around));
    for (auto& v : content)
        out.push_back(std::move(v));
}

} // namespace

void ViewHost::collectInfo(const Element& e, const Transform& t, double opacity, std::vector<ViewInfo>& out,
                           std::uint64_t parent, ViewInfo* pending, bool enabled)
{
    if (e.node->hidesFromAccessibility())
        return;
    ViewInfo local;
    ViewInfo& info = pending ? *pending : local;
    e.node->describe(e, info);
    opacity *= e.node->presentedOpacity(e, *this);
    enabled = enabled && e.env->isEnabled;
    const Transform childT = e.node->drawTransform(e, *this).then(t);
    const Role role = e.node->role();
    const bool modifier = e.children.size() == 1 && !e.node->isContainer();
    const bool marked = info.elementChildren.has_value();
    const bool named = !info.identifier.empty() || !info.label.empty();
    if (role == Role::none && modifier) {
        // What a modifier says belongs to the view below.
        collectInfo(e.children.front(), childT, opacity, out, parent, &info, enabled);
        return;
    }
    if (role == Role::none && !marked && !named) {
        for (const auto& c : e.children)
            collectInfo(c, childT, opacity, out, parent, nullptr, enabled);
        return;
    }
    ViewInfo v = info;
    v.elementChildren.reset();
    v.key = e.key;
    v.role = role == Role::none ? Role::group : role;
    v.frame = t.mapBounds(e.frame);
    v.opacity = opacity;
    v.enabled = enabled && v.enabled;
    v.parent = parent;
    v.focusKey = focusKeyOf(e);
    const auto children = info.elementChildren.value_or(AccessibilityChildren::contain);
    if (children == AccessibilityChildren::combine) {
        std::vector<ViewInfo> inner;
        for (const auto& c : e.children)
            collectInfo(c, childT, opacity, inner, e.key, nullptr, enabled);
        std::string firstLabel;
        collectTexts(e, v.text, firstLabel);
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
            collectTexts(e, v.text, unused);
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
    for (const auto& c : e.children)
        collectInfo(c, childT, opacity, out, e.key, nullptr, enabled);
}

std::vector<ViewInfo> ViewHost::inspect()
{
    ensureUpToDate();
    std::vector<ViewInfo> out;
    if (root_)
        collectInfo(*root_, {}, 1, out, 0, nullptr, true);
    const auto present = [&](const Element& root, Role role, Rect body) {
        ViewInfo v;
        v.key = root.key;
        v.role = role;
        v.frame = body;
        std::vector<ViewInfo> content;
        collectInfo(root, {}, 1, content, root.key, nullptr, true);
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

} // namespace kit
