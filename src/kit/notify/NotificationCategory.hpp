#pragma once

#include <string>

namespace kit {

/// The one kind of notification an application registers: its identifier and its single action, shown
/// with `actionTitle` and reported back with `actionIdentifier`.
struct NotificationCategory {
    std::string identifier;
    std::string actionIdentifier;
    std::string actionTitle;
    /// What a click on the notification itself is called where the server lists it beside the action (a
    /// context menu, a reader); it must differ from `actionTitle`, or the server shows one entry twice.
    std::string openTitle;

    friend bool operator==(const NotificationCategory&, const NotificationCategory&) = default;
};

} // namespace kit
