#pragma once

#include "kit/desktop/RunningApplication.hpp"
#include "kit/foundation/Signal.hpp"

#include <optional>
#include <vector>

namespace kit {

/// The other applications on the desktop: which one is in front, which have windows, hiding and bringing
/// one forward. Reading may happen on any thread; `activated` is emitted on the main thread.
class Workspace {
  public:
    virtual ~Workspace() = default;

    virtual std::optional<RunningApplication> frontmostApplication() const = 0;
    /// Applications with at least one window, each process once.
    virtual std::vector<RunningApplication> runningApplications() const = 0;
    /// Hides every window of the process; false when the desktop did not accept it.
    virtual bool hide(int processID) = 0;
    virtual void activate(int processID) = 0;
    /// Whether the process still runs.
    virtual bool isRunning(int processID) const = 0;
    virtual int ownProcessID() const = 0;

    /// Another application came to the front.
    Signal<> activated;
};

} // namespace kit
