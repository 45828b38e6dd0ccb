/*
 * Gives the current time from the system clock but measures waits on the steady clock, so setting
 * the wall time does not stretch or shorten a wait.
 */
#include "tessavin/keepsake/SystemKeepsakeClock.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace tessavin {

kit::Date SystemKeepsakeClock::now()
{
    using namespace std::chrono;
    const double unixSeconds = duration<double>(system_clock::now().time_since_epoch()).count();
    return kit::Date::fromUnixTime(unixSeconds);
}

void SystemKeepsakeClock::wait(double seconds, const std::atomic<bool>& cancelled)
{
    using namespace std::chrono;
    // NaN and infinity must be turned away before the conversion to clock ticks below.
    if (!std::isfinite(seconds) || seconds <= 0) {
        return;
    }
    constexpr auto slice = milliseconds(50);
    const auto end = steady_clock::now() + duration_cast<steady_clock::duration>(duration<double>(seconds));
    while (!cancelled.load()) {
        const auto remaining = end - steady_clock::now();
        if (remaining <= steady_clock::duration::zero()) {
            return;
        }
        // Sleeping in slices lets the flag be seen between them: 120 ms becomes about 50, 50 and
        // 20.
        std::this_thread::sleep_for(std::min<steady_clock::duration>(remaining, slice));
    }
}

} // namespace tessavin
