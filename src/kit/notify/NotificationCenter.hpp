#pragma once

#include "kit/foundation/Signal.hpp"
#include "kit/notify/NotificationCategory.hpp"
#include "kit/notify/NotificationRequest.hpp"
#include "kit/notify/NotificationResponse.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kit {

/// Whether the desktop shows this application's notifications.
enum class NotificationAuthorization { notDetermined, denied, authorized };

/// The desktop's notification centre as an application sees it: it keeps the requests still waiting for
/// their moment, shows them when due, remembers the ones shown in this run, and reports what the user did
/// with them. Every answer arrives later on the main thread, never inside the call that asked.
class NotificationCenter {
  public:
    using ErrorText = std::optional<std::string>;

    virtual ~NotificationCenter() = default;

    /// The current permission, without asking the user.
    virtual void authorization(std::function<void(NotificationAuthorization)> done) = 0;
    /// Asks for permission (where the desktop has a prompt); `granted`, or an error text when asking failed.
    virtual void requestAuthorization(std::function<void(bool granted, ErrorText error)> done) = 0;
    /// Replaces the application's category with this one.
    virtual void setCategory(NotificationCategory category) = 0;
    /// Keeps the request until its delay has passed, then shows it; a request with the identifier of a
    /// waiting one replaces it. `done` tells whether the centre took it.
    virtual void add(NotificationRequest request, std::function<void(ErrorText error)> done) = 0;
    virtual void removePending(const std::vector<std::string>& identifiers) = 0;
    virtual void pendingIdentifiers(std::function<void(std::vector<std::string>)> done) = 0;
    /// Withdraws shown notifications, and those handed to the desktop that it has not yet confirmed.
    virtual void removeDelivered(const std::vector<std::string>& identifiers) = 0;
    /// The notifications shown, or handed to the desktop to show, and not withdrawn or closed since.
    virtual void deliveredIdentifiers(std::function<void(std::vector<std::string>)> done) = 0;

    /// Taps, actions and dismissals of this application's shown notifications, on the main thread.
    Signal<NotificationResponse> responses;
};

} // namespace kit
