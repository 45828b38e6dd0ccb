#pragma once

#include <functional>

namespace velmora {

/// What the model asks of the return notifications. This base is the inert stand-in until the
/// companion subsystem exists: it answers at once and cancels nothing.
class ReturnNotifications {
  public:
    virtual ~ReturnNotifications() = default;

    virtual void restoreEnabledPreference(bool /*enabled*/, std::function<void()> done) { done(); }
    virtual void cancelPending(bool /*preservingDue*/) {}
};

} // namespace velmora
