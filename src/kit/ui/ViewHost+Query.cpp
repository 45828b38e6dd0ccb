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

} // namespace

void ViewHost::collectInfo(const Element& e, const Transform& t, double opacity, std::vector<ViewInfo>& out,
                           ViewInfo* pending, bool enabled)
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
    const bool container = (e.node->isContainer() || e.children.size() != 1) && role == Role::none;
    if (role != Role::none || (container && (!info.identifier.empty() || !info.label.empty()))) {
        ViewInfo v = info;
        v.key = e.key;
        v.role = role == Role::none ? Role::group : role;
        v.frame = t.mapBounds(e.frame);
        v.opacity = opacity;
        v.enabled = enabled && v.enabled;
        std::string firstLabel;
        if (role != Role::group && role != Role::scrollView && role != Role::popover) {
            collectTexts(e, v.text, firstLabel);
            if (v.label.empty())
                v.label = v.text.empty() ? firstLabel : v.text;
            out.push_back(std::move(v));
            if (role == Role::text || role == Role::textField || role == Role::image)
                return;
            // A button's label is part of the button; only nested controls are listed.
            for (const auto& c : e.children)
                collectInfo(c, childT, opacity, out, nullptr, enabled);
            return;
        }
        out.push_back(std::move(v));
        for (const auto& c : e.children)
            collectInfo(c, childT, opacity, out, nullptr, enabled);
        return;
    }
    if (e.children.size() == 1 && !e.node->isContainer()) {
        // A modifier: what it says belongs to the view below.
        collectInfo(e.children.front(), childT, opacity, out, &info, enabled);
        return;
    }
    for (const auto& c : e.children)
        collectInfo(c, childT, opacity, out, nullptr, enabled);
}

std::vector<ViewInfo> ViewHost::inspect()
{
    ensureUpToDate();
    std::vector<ViewInfo> out;
    if (root_)
        collectInfo(*root_, {}, 1, out, nullptr, true);
    for (const auto& m : modals_) {
        ViewInfo v;
        v.key = m->root.key;
        v.role = m->isAlert ? Role::alert : Role::sheet;
        v.frame = m->body;
        out.push_back(v);
        collectInfo(m->root, {}, 1, out, nullptr, true);
    }
    for (const auto& p : popovers_) {
        ViewInfo v;
        v.key = p->root.key;
        v.role = Role::popover;
        v.frame = p->body;
        out.push_back(v);
        collectInfo(p->root, {}, 1, out, nullptr, true);
    }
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
