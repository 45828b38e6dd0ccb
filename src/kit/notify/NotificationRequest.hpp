#pragma once

#include <string>

namespace kit {

/// A local notification to show once, `delay` seconds of uptime after it is added.
struct NotificationRequest {
    std::string identifier;
    std::string title;
    std::string body;
    std::string categoryIdentifier;
    double delay = 0;

    friend bool operator==(const NotificationRequest&, const NotificationRequest&) = default;
};

} // namespace kit
