#pragma once

#include "kit/foundation/Signal.hpp"

#include <string_view>

namespace kit {

/// What the system tells the application about itself and the user's presence.
enum class SystemEvent {
    willSleep,        ///< the machine is about to suspend
    didWake,          ///< the machine resumed
    sessionDidResign, ///< the user switched to another session
    sessionDidBecome, ///< the user came back to this session
    screensDidSleep,  ///< the displays went dark (no lock)
    screensDidWake,   ///< the displays came back
    screenLocked,     ///< the screen locker took over
    screenUnlocked,   ///< the screen locker let go
    willTerminate,    ///< the application is about to end
};

std::string_view toString(SystemEvent event);

/// Where system events come from: the desktop session on Linux, injection in tests and headless runs.
/// `events` is emitted on the main thread.
///
/// Suspend waits for the application: from start, and again after each wake, the source holds a sleep
/// delay (logind's "delay" inhibitor). On `willSleep` the application saves, then calls
/// `sleepPreparationFinished()` once that save is on disk, which lets the machine go.
class SystemEventSource {
  public:
    virtual ~SystemEventSource() = default;

    Signal<SystemEvent> events;

    /// The work for the pending suspend is done; release the sleep delay, if one is held.
    virtual void sleepPreparationFinished() {}
};

} // namespace kit
