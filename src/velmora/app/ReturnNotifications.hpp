#pragma once

#include "kit/foundation/Published.hpp"

#include <functional>
#include <string>

namespace velmora {

/// What the model asks of the return notifications. This base is the inert stand-in until the
/// companion subsystem exists: it answers at once, is never granted and cancels nothing.
class ReturnNotifications {
  public:
    /// The answer to a user's request to turn notifications on. A request overtaken by a later switch
    /// (another request or a turn-off) is `superseded`: its answer no longer speaks for the user.
    enum class PermissionAnswer { granted, denied, superseded };
    /// What a return notification calls the user back for.
    enum class Kind { workEnded, restEnded, stillPaused };

    virtual ~ReturnNotifications() = default;

    /// Whether return notifications are on; the settings sheet shows it through the model.
    kit::Published<bool> isEnabled{false, kit::Published<bool>::Notify::onlyOnChange};
    /// The Chinese source text of the settings sheet's status line.
    kit::Published<std::string> status{"通知未开启", kit::Published<std::string>::Notify::onlyOnChange};

    virtual void restoreEnabledPreference(bool /*enabled*/, std::function<void()> done) { done(); }
    /// Removes the pending return notifications; with `preservingDue`, those already due stay.
    virtual void cancelPending(bool /*preservingDue*/) {}
    /// Hands one notification of the kind to the desktop, replacing its earlier one; nothing while
    /// notifications are off or the delay is not finite; waits at least a second.
    virtual void schedule(Kind /*kind*/, double /*after*/) {}
    /// Removes the kind's pending and delivered notifications.
    virtual void withdraw(Kind /*kind*/) {}
    /// Asks the desktop's notification service; answers later on the main thread.
    virtual void enableFromUserAction(std::function<void(PermissionAnswer)> done)
    {
        done(PermissionAnswer::denied);
    }
    /// Turns the notifications off at once: overtakes any pending request, removes every pending and
    /// delivered return notification.
    virtual void disable() {}
    /// Removes every pending and shown return notification.
    virtual void cancelAll() {}
};

} // namespace velmora
