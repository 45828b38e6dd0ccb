#pragma once

#include "kit/ui/Environment.hpp"

#include <functional>
#include <string>

namespace kit {

// A button of an alert or confirmation dialog. Return presses the first
// plain button, Escape the cancel button; a destructive one is drawn red.
struct AlertButton {
    enum class Role { normal, cancel, destructive };
    std::string title;
    Role role = Role::normal;
    std::function<void()> action;
};

// The action that closes the sheet a view is shown in (nothing outside one).
std::function<void()> dismissAction(const EnvironmentValues& env);

} // namespace kit
