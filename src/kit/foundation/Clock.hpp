#pragma once

#include "kit/foundation/Date.hpp"

namespace kit {

/// The wall clock: the current date, which the user or the network may set back or forward.
class WallClock {
  public:
    virtual ~WallClock() = default;
    virtual Date now() const = 0;
};

/// Seconds of system uptime: never goes back, and stops while the machine sleeps.
class UptimeClock {
  public:
    virtual ~UptimeClock() = default;
    virtual double uptime() const = 0;
};

/// The system clock (CLOCK_REALTIME).
class SystemWallClock final : public WallClock {
  public:
    Date now() const override;
    static const SystemWallClock& shared();
};

/// CLOCK_MONOTONIC in seconds, which does not advance during suspend.
class SystemUptimeClock final : public UptimeClock {
  public:
    double uptime() const override;
    static const SystemUptimeClock& shared();
};

} // namespace kit
