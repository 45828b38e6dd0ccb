#pragma once
// What the engine scenarios share: a Berlin morning, the days they start from (a round at work, at rest
// or returning), and the small records they fill in. One copy, so scenarios compiled together agree.
#include "EngineHarness.hpp"

#include "tessavin/records/DailyTask.hpp"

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

/// A 10-minute round run through its rest to its return.
inline Day dayReturning()
{
    Day day = dayInRest(0);
    EXPECT_TRUE(day.runUntil([&] { return day.phase() == SessionPhase::returning; }));
    return day;
}

/// The seconds a round is credited with: its work and its rest.
inline double credited(const WorkSessionRecord& round)
{
    return round.workSeconds + round.restSeconds;
}

/// A task of the day with a fresh id.
inline tessavin::DailyTask task(const char* title, bool done, bool important = false)
{
    tessavin::DailyTask t;
    t.id = kit::UUID::random();
    t.title = title;
    t.isComplete = done;
    t.isImportant = important;
    return t;
}

} // namespace engine_test::scenes
