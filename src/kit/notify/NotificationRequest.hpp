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
    /// Requests that share a non-empty tag tell of one thing: a later one takes the shown one's place
    /// instead of showing beside it.
    std::string tag = {};

    friend bool operator==(const NotificationRequest&, const NotificationRequest&) = default;
};

} // namespace kit
