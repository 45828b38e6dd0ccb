#pragma once

#include <string>

namespace kit {

/// The one kind of notification an application registers: its identifier and its single action, shown
/// with `actionTitle` and reported back with `actionIdentifier`.
struct NotificationCategory {
    std::string identifier;
    std::string actionIdentifier;
    std::string actionTitle;

    friend bool operator==(const NotificationCategory&, const NotificationCategory&) = default;
};

} // namespace kit
