#pragma once

#include "kit/ui/View.hpp"

#include <functional>
#include <string>

namespace kit {

// What a button style sees: the caller's label and the button's state.
struct ButtonConfiguration {
    View label;
    bool isPressed = false;
    bool isEnabled = true;
    // The pointer is over the button (and no other button's press is held).
    bool isHovered = false;
    // The accent the environment sets (`View::tint`), for styles that use it.
    Color accent = EnvironmentValues::defaultAccentColor();
};

// A control that runs `action` when clicked (pressed and released inside) or
// when its keyboard shortcut is typed. Its look comes from the environment's
// button style; `View::buttonStyle` sets it.
View Button(View label, std::function<void()> action);
View Button(std::string title, std::function<void()> action);

// A view worked as a button is (clicked, pressed and released inside) but not listed as one: the
// control around it says what it is. `look` draws it in the button's state, its own label empty.
View PressableLook(ButtonStyle look, std::function<void()> action);

// The content at `disabledOpacity` wherever the environment disables it, as it is otherwise.
View dimmedWhenDisabled(View content);

// The label as it stands, no chrome, dimmed a little while pressed.
ButtonStyle PlainButtonStyle();
// A small rounded chrome, the kit's default.
ButtonStyle AutomaticButtonStyle();
// The same chrome filled with the accent under a white label: the action a
// view wants taken.
ButtonStyle BorderedProminentButtonStyle();

} // namespace kit
