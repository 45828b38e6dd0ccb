#pragma once

#include "kit/ui/Geometry.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace kit {

enum class Role {
    none,
    group,
    text,
    image,
    button,
    textField,
    scrollView,
    popover,
    toggle,
    slider,
    stepper,
    picker,
    progress,
    link,
    menu,
    sheet,
    alert
};

// How a view marked as one accessibility element treats the views inside it:
// `contain` lists them as its children, `combine` folds their labels and values
// into its own and lists none, `ignore` lists none and says only what its own
// modifiers say.
enum class AccessibilityChildren { contain, combine, ignore };

// What a query learns of a placed view.
struct ViewInfo {
    std::uint64_t key = 0;
    Role role = Role::none;
    std::string identifier;
    std::string label; // accessibility label, or the texts inside
    std::string text;  // the texts inside, joined by a space
    std::string value;
    std::string hint;
    std::string help; // tooltip
    Rect frame;       // window points, with offsets and scales applied
    bool enabled = true;
    double opacity = 1; // presented, multiplied down the tree
    unsigned traits = 0;
    // The listed view this one sits in (a group, a list, a sheet, a control
    // around a nested one); 0 when it sits in the window itself. Listing order
    // is the tree's order: a view comes before everything listed inside it.
    std::uint64_t parent = 0;
    // The view that takes keyboard focus on this one's behalf (itself or a
    // modifier just inside it); 0 when it takes none.
    std::uint64_t focusKey = 0;
    // Set by `accessibilityElement`; read while the listing is collected.
    std::optional<AccessibilityChildren> elementChildren;
};

} // namespace kit
