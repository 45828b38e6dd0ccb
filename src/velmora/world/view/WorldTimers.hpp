#pragma once

#include <functional>

namespace velmora {

// Timers on the main run loop for the ocean views and the power monitor. Injected so tests can fire them
// by hand at a chosen uptime instead of waiting.
class WorldTimers {
  public:
    using TimerId = long;
    virtual ~WorldTimers() = default;
    // Fires `fire` on the main thread after `seconds` (and every `seconds` after that when `repeats`).
    virtual TimerId schedule(double seconds, bool repeats, std::function<void()> fire) = 0;
    // Cancelling an unknown or finished timer does nothing.
    virtual void cancel(TimerId id) = 0;
    // Monotonic seconds; what the scheduled delays are counted in.
    virtual double uptime() const = 0;
};

} // namespace velmora
