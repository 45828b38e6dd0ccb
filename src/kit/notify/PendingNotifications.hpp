#pragma once

#include "kit/notify/NotificationRequest.hpp"

#include <optional>
#include <string>
#include <vector>

namespace kit {

/// The requests still waiting for their moment, each with the uptime at which it is due. The desktop's
/// notification service shows at once and cannot schedule, so the centre keeps this list itself.
class PendingNotifications {
  public:
    struct Entry {
        NotificationRequest request;
        double dueAt = 0;
    };

    /// Adds the request, due `request.delay` seconds after `now`; replaces a waiting one of the same
    /// identifier.
    void add(NotificationRequest request, double now);
    void remove(const std::vector<std::string>& identifiers);
    /// Removes and returns the entries due at `now`, earliest first.
    std::vector<NotificationRequest> takeDue(double now);
    /// The uptime of the earliest entry, none when nothing waits.
    std::optional<double> nextDue() const;
    std::vector<std::string> identifiers() const;
    bool empty() const { return entries_.empty(); }

  private:
    std::vector<Entry> entries_;
};

} // namespace kit
