#pragma once

#include <string>

namespace kit {

/// What the user did with a shown notification: opened it (the default action), chose the category's
/// action, or dismissed it.
struct NotificationResponse {
    static constexpr const char* defaultAction = "default";
    static constexpr const char* dismissAction = "dismiss";

    std::string requestIdentifier;
    std::string actionIdentifier;

    bool isDismissal() const { return actionIdentifier == dismissAction; }

    friend bool operator==(const NotificationResponse&, const NotificationResponse&) = default;
};

} // namespace kit
