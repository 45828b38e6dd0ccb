#pragma once

#include "kit/foundation/Clock.hpp"
#include "kit/foundation/Date.hpp"

#include <atomic>

namespace kit {

/// A clock for tests: both readings are set by hand. Safe to read from other threads.
class ManualClock final : public WallClock, public UptimeClock {
  public:
    explicit ManualClock(Date now = Date{0}, double uptime = 0) : now_(now.seconds), uptime_(uptime) {}

    Date now() const override { return Date{now_.load()}; }
    double uptime() const override { return uptime_.load(); }

    void setNow(Date date) { now_.store(date.seconds); }
    void setUptime(double seconds) { uptime_.store(seconds); }
    /// Moves both clocks on by `seconds`, as time passing while the machine is awake.
    void advance(double seconds)
    {
        setNow(now().addingTimeInterval(seconds));
        setUptime(uptime() + seconds);
    }
    /// Moves the wall clock only, as time passing while the machine sleeps.
    void passWhileMachineAsleep(double seconds) { setNow(now().addingTimeInterval(seconds)); }

  private:
    std::atomic<double> now_;
    std::atomic<double> uptime_;
};

} // namespace kit
