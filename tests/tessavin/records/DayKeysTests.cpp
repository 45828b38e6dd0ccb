#include "RecordTestSupport.hpp"

#include "tessavin/records/DayKeys.hpp"
#include "tessavin/records/SessionSettings.hpp"
#include "tessavin/records/SessionSnapshot.hpp"

#include <gtest/gtest.h>

using namespace tessavin;
using records_test::calendarIn;
using records_test::local;

namespace {

TEST(DayKeys, DayStartHourDecidesWhichDayAnInstantBelongsTo)
{
    const kit::Calendar calendar = calendarIn("Europe/Berlin");
    struct Row {
        int hour, minute, dayStart;
        const char* key;
    } rows[] = {
        {3, 30, 4, "2024-05-01"},  {4, 0, 4, "2024-05-02"},  {0, 0, 0, "2024-05-02"},
        {23, 59, 0, "2024-05-02"}, {5, 59, 6, "2024-05-01"}, {6, 0, 6, "2024-05-02"},
    };
    for (const Row& row : rows) {
        const kit::Date t = local(calendar, 2024, 5, 2, row.hour, row.minute);
        EXPECT_EQ(dayKeys::logicalKey(t, calendar, row.dayStart), row.key)
            << row.hour << ":" << row.minute << " with day start " << row.dayStart;
    }
    EXPECT_EQ(SessionSnapshot::key(local(calendar, 2024, 5, 2, 3, 30), calendar), "2024-05-02");
}

TEST(DayKeys, BoundaryParsesLeniently)
{
    const kit::Calendar calendar = calendarIn("Europe/Berlin");
    const kit::Date fourOClock = local(calendar, 2024, 5, 2, 4);
    EXPECT_EQ(dayKeys::boundary("2024-05-02", calendar, 4), fourOClock);
    EXPECT_EQ(dayKeys::boundary("2024-5-2", calendar, 4), fourOClock);
    EXPECT_EQ(dayKeys::boundary("-2024--05-02-", calendar, 4), fourOClock); // empty fields dropped
    EXPECT_EQ(dayKeys::boundary("2024-05-x-02", calendar, 4), fourOClock);  // non-numbers dropped
    for (const char* bad : {"", "2024-05", "2024-05-02-07", "abc", "2024-05-2x"})
        EXPECT_FALSE(dayKeys::boundary(bad, calendar, 4).has_value()) << bad;
}

// A damaged record may carry a key whose numbers no calendar can place; every day question then
// answers "none" or 0 instead of naming some unrelated day or throwing.
TEST(DayKeys, KeysBeyondTheCalendarHaveNoBoundary)
{
    const kit::Calendar calendar = calendarIn("Europe/Berlin");
    // Within its range the calendar carries months and days over, as it does for any date.
    EXPECT_EQ(dayKeys::boundary("2024-13-01", calendar, 4), dayKeys::boundary("2025-01-01", calendar, 4));
    EXPECT_EQ(dayKeys::keyBefore("2024-05-32", calendar, 4), "2024-05-31");
    for (const char* key : {"2147483647-12-31", "2147483647-2147483647-2147483647", "+2147483647-01-01"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(dayKeys::boundary(key, calendar, 4), std::nullopt);
        EXPECT_EQ(dayKeys::keyBefore(key, calendar, 4), std::nullopt);

        SessionSnapshot snapshot(local(calendar, 2024, 5, 2, 9), calendar, SessionSettings(40, 8, 4));
        const DailyTask task{kit::UUID::fromRandomWords(1, 2), "t", false, std::nullopt, false,
                             local(calendar, 2024, 5, 1, 9)};
        snapshot.dayKey = key;
        EXPECT_EQ(snapshot.carriedDays(task, calendar), 0);
        EXPECT_EQ(snapshot.weekFacts(calendar), WeekFacts{});
        const MomentumSummary momentum = snapshot.momentum(local(calendar, 2024, 5, 2, 9), calendar);
        ASSERT_EQ(momentum.days.size(), 14u);
        EXPECT_EQ(momentum.days.back().dayKey, "2024-05-02");
    }
}

TEST(DayKeys, DayBeforeCrossesMonthsYearsAndLeapDays)
{
    const kit::Calendar calendar = calendarIn("Europe/Berlin");
    EXPECT_EQ(dayKeys::keyBefore("2024-03-01", calendar, 4), "2024-02-29");
    EXPECT_EQ(dayKeys::keyBefore("2023-03-01", calendar, 4), "2023-02-28");
    EXPECT_EQ(dayKeys::keyBefore("2025-01-01", calendar, 0), "2024-12-31");
    EXPECT_FALSE(dayKeys::keyBefore("not a key", calendar, 4).has_value());
}

// On the days the clocks change, the day key, the boundary and the day before must describe the
// same days: an instant belongs to day k exactly when boundary(k) <= t < boundary(next of k).
TEST(DayKeys, KeyBoundaryAndDayBeforeAgreeOnDaylightSavingDays)
{
    struct Row {
        const char* zone;
        const char* before;
        const char* day; // its clocks change
        const char* after;
    } rows[] = {
        {"Europe/Berlin", "2024-03-30", "2024-03-31", "2024-04-01"},
        {"Europe/Berlin", "2024-10-26", "2024-10-27", "2024-10-28"},
        {"America/New_York", "2024-03-09", "2024-03-10", "2024-03-11"},
        {"America/New_York", "2024-11-02", "2024-11-03", "2024-11-04"},
        {"America/Santiago", "2024-09-07", "2024-09-08", "2024-09-09"}, // midnight is skipped
    };
    for (const Row& row : rows) {
        const kit::Calendar calendar = calendarIn(row.zone);
        for (int dayStart = 0; dayStart <= 6; ++dayStart) {
            SCOPED_TRACE(std::string(row.zone) + " " + row.day + " h=" + std::to_string(dayStart));
            const kit::Date begins = dayKeys::boundary(row.day, calendar, dayStart).value();
            const kit::Date ends = dayKeys::boundary(row.after, calendar, dayStart).value();
            EXPECT_EQ(dayKeys::keyBefore(row.day, calendar, dayStart), row.before);
            EXPECT_EQ(dayKeys::keyBefore(row.after, calendar, dayStart), row.day);
            // Every quarter hour from 20 hours before the day to 20 hours after it.
            for (kit::Date t = begins.addingTimeInterval(-72000); t < ends.addingTimeInterval(72000);
                 t = t.addingTimeInterval(900)) {
                const std::string expected = t < begins ? row.before : t < ends ? row.day : row.after;
                ASSERT_EQ(dayKeys::logicalKey(t, calendar, dayStart), expected) << "at " << t.seconds;
            }
        }
    }
}

// The instant that shifting by the hour misplaced: 04:30 on the spring day in Berlin is after the
// 04:00 boundary, and 03:30 on the autumn day is before it.
TEST(DayKeys, HourAfterSpringBoundaryAndHourBeforeAutumnBoundary)
{
    const kit::Calendar calendar = calendarIn("Europe/Berlin");
    EXPECT_EQ(dayKeys::logicalKey(local(calendar, 2024, 3, 31, 4, 30), calendar, 4), "2024-03-31");
    EXPECT_EQ(dayKeys::logicalKey(local(calendar, 2024, 10, 27, 3, 30), calendar, 4), "2024-10-26");
    EXPECT_EQ(dayKeys::keyBefore("2024-10-27", calendar, 4), "2024-10-26");
    EXPECT_EQ(dayKeys::keyBefore("2024-10-28", calendar, 4), "2024-10-27");
}

TEST(DayKeys, DayStartIsTheBoundaryOfTheLogicalDay)
{
    const kit::Calendar calendar = calendarIn("Europe/Berlin");
    const SessionSettings settings(40, 8, 4);
    EXPECT_EQ(settings.dayStart(local(calendar, 2024, 5, 2, 3, 59), calendar),
              local(calendar, 2024, 5, 1, 4));
    EXPECT_EQ(settings.dayStart(local(calendar, 2024, 5, 2, 4, 0), calendar), local(calendar, 2024, 5, 2, 4));
}

} // namespace
