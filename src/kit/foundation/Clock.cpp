#include "kit/foundation/Clock.hpp"

#include <time.h>

namespace kit {

namespace {
double readClock(clockid_t id)
{
    timespec ts{};
    clock_gettime(id, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}
} // namespace

Date SystemWallClock::now() const
{
    return Date::fromUnixTime(readClock(CLOCK_REALTIME));
}

const SystemWallClock& SystemWallClock::shared()
{
    static const SystemWallClock clock;
    return clock;
}

// CLOCK_MONOTONIC, not CLOCK_BOOTTIME: time spent suspended must not count as uptime.
double SystemUptimeClock::uptime() const
{
    return readClock(CLOCK_MONOTONIC);
}

const SystemUptimeClock& SystemUptimeClock::shared()
{
    static const SystemUptimeClock clock;
    return clock;
}

} // namespace kit
