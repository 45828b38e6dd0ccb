#pragma once

#include "kit/ui/Geometry.hpp"

#include <cstdint>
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
};

} // namespace kit
