#pragma once
// Days that the pause and reset scenarios start from: a Berlin morning with a round at work or at rest.
#include "EngineHarness.hpp"

#include <limits>

namespace engine_test::scenes {

inline constexpr const char* berlin = "Europe/Berlin";
inline const kit::Calendar cal = calendarIn(berlin);
inline const kit::Date morning = local(cal, 2024, 5, 14, 9);
inline constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
inline constexpr double infinite = std::numeric_limits<double>::infinity();

/// A 40-minute round `seconds` into its work.
inline Day dayWorking(double seconds)
{
    Day day(berlin, morning);
    day.start("Write");
    day.run(seconds);
    return day;
}

/// A 10-minute round `seconds` into its 8-minute rest.
inline Day dayInRest(double seconds)
{
    Day day(berlin, morning);
    day.start("Write", 10);
    EXPECT_TRUE(day.runUntil([&] { return day.phase() == SessionPhase::resting; }));
    day.run(seconds);
    return day;
}

} // namespace engine_test::scenes
