#pragma once

#include "kit/ui/Geometry.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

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
    std::string help;        // tooltip
    std::string placeholder; // a text field's prompt, shown while it is empty
    Rect frame;              // window points, with offsets and scales applied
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
    // A control whose value is a number (a slider, a stepper, a progress bar
    // that knows how far it is) gives it here as well as in `value`, so tools
    // can read it as a number and set it.
    struct Numeric {
        double current = 0;
        double minimum = 0;
        double maximum = 0;
        double step = 0; // the smallest change the control makes; 0 when it moves freely
        // Moves the control to the nearest value it takes to `target`, the way
        // a person's adjustment does; empty when the value is only shown.
        std::function<void(double target)> adjust;
    };
    std::optional<Numeric> numeric;
    // Actions a tool offers by their names, beside the control's own press or
    // steps: what a person does to the view some other way (a click on a card
    // that puts it away), said in words.
    struct NamedAction {
        std::string name;
        std::function<void()> perform;
    };
    std::vector<NamedAction> actions;
};

} // namespace kit
