#pragma once

// How views read to a person and to assistive tools, shared by the view host's queries, its layout facts
// and the desktop backends' accessible trees.
#include "kit/ui/Node.hpp"
#include "kit/ui/ViewInfo.hpp"

#include <string>

namespace kit {

// The roles of views a person works or watches change: buttons, fields, toggles, sliders, steppers,
// pickers, progress, links and menus.
inline bool isControlRole(Role role)
{
    switch (role) {
    case Role::button:
    case Role::textField:
    case Role::toggle:
    case Role::slider:
    case Role::stepper:
    case Role::picker:
    case Role::progress:
    case Role::link:
    case Role::menu:
        return true;
    default:
        return false;
    }
}

// The texts of `e` and the views inside it that assistive tools are told of, in order, each after a space
// (appended to `out`); with `firstLabel`, the first label met too when it is still empty.
inline void gatherTexts(const Element& e, std::string& out, std::string* firstLabel = nullptr)
{
    if (e.node->hidesFromAccessibility())
        return;
    if (const std::string* t = e.node->textContent(e)) {
        if (!out.empty())
            out += ' ';
        out += *t;
    }
    if (firstLabel && firstLabel->empty()) {
        ViewInfo i;
        e.node->describe(e, i);
        *firstLabel = i.label;
    }
    for (const auto& c : e.children)
        gatherTexts(c, out, firstLabel);
}

} // namespace kit
