/*
 * Checks that the manual clock moves wall time and uptime separately, and that the system clocks
 * give plausible readings.
 */
#include "kit/foundation/Clock.hpp"
#include "support/doubles/ManualClock.hpp"

#include <ctime>
#include <gtest/gtest.h>

namespace {

using namespace kit;

TEST(Clock, ManualClockMovesAwakeAndAsleep)
{
    // Wall time runs 1000 + 10 + 3600 = 4610, while uptime stops at 50 + 10 = 60.
    ManualClock clock(Date{1000}, 50);
    const WallClock& wall = clock;
    const UptimeClock& up = clock;
    clock.advance(10);
    EXPECT_EQ(wall.now(), Date{1010});
    EXPECT_EQ(up.uptime(), 60);
    // While the machine sleeps the wall clock moves and uptime does not.
    clock.passWhileMachineAsleep(3600);
    EXPECT_EQ(wall.now(), Date{4610});
    EXPECT_EQ(up.uptime(), 60);
    clock.setNow(Date{5});
    clock.setUptime(7);
    EXPECT_EQ(wall.now(), Date{5});
    EXPECT_EQ(up.uptime(), 7);
}

TEST(Clock, SystemClocksReadTheMachine)
{
    const double unixNow = static_cast<double>(std::time(nullptr));
    // The tolerance absorbs the whole-second truncation of std::time and the delay between the two
    // readings.
    EXPECT_NEAR(SystemWallClock::shared().now().unixTime(), unixNow, 5);
    const double a = SystemUptimeClock::shared().uptime();
    const double b = SystemUptimeClock::shared().uptime();
    EXPECT_GT(a, 0);
    EXPECT_GE(b, a);
}

} // namespace
