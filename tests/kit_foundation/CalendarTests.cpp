#include "kit/foundation/Calendar.hpp"
#include "kit/foundation/Iso8601.hpp"

#include <gtest/gtest.h>

namespace {

using namespace kit;

Calendar calendarIn(const char* name, int firstWeekday = 1)
{
    auto zone = TimeZone::named(name);
    EXPECT_TRUE(zone.has_value()) << name;
    return Calendar(zone.value_or(TimeZone::utc()), firstWeekday);
}

Date utc(const char* text)
{
    auto date = iso8601::parseDateTime(text);
    EXPECT_TRUE(date.has_value()) << text;
    return date.value_or(Date{});
}

std::string text(Date date)
{
    return iso8601::formatDateTime(date);
}

TEST(Calendar, ComponentsInTheZone)
{
    const Calendar berlin = calendarIn("Europe/Berlin");
    EXPECT_EQ(berlin.components(utc("2025-01-15T08:30:59Z")), (DateComponents{2025, 1, 15, 9, 30, 59, 4}));
    EXPECT_EQ(berlin.components(utc("2025-07-15T22:30:00Z")), (DateComponents{2025, 7, 16, 0, 30, 0, 4}));
    // The fraction of a second goes toward the past, also before the reference date.
    const Calendar utcCalendar(TimeZone::utc());
    EXPECT_EQ(utcCalendar.components(Date{-0.25}), (DateComponents{2000, 12, 31, 23, 59, 59, 1}));
    EXPECT_EQ(utcCalendar.components(Date{0.75}), (DateComponents{2001, 1, 1, 0, 0, 0, 2}));
}

TEST(Calendar, WallClockTimesOnDaylightSavingDays)
{
    struct Case {
        const char* zone = nullptr;
        DateComponents wallClock;
        const char* expected = nullptr;
    };
    const Case cases[] = {
        // Ordinary times.
        {"Europe/Berlin", {2025, 1, 15, 9, 30, 0}, "2025-01-15T08:30:00Z"},
        // Skipped: 02:00 → 03:00; 02:30 moves forward by the hour to 03:30 CEST.
        {"Europe/Berlin", {2025, 3, 30, 2, 30, 0}, "2025-03-30T01:30:00Z"},
        // Repeated: 02:30 happens in CEST then in CET; the first occurrence wins.
        {"Europe/Berlin", {2025, 10, 26, 2, 30, 0}, "2025-10-26T00:30:00Z"},
        // Midnight skipped: 00:30 becomes 01:30 (UTC−2).
        {"America/Sao_Paulo", {2018, 11, 4, 0, 30, 0}, "2018-11-04T03:30:00Z"},
        // Fields out of range carry over.
        {"UTC", {2024, 13, 1, 0, 0, 0}, "2025-01-01T00:00:00Z"},
        {"UTC", {2025, 3, 0, 0, 0, 0}, "2025-02-28T00:00:00Z"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text(calendarIn(c.zone).date(c.wallClock)), c.expected) << c.zone << " " << c.expected;
    }
}

TEST(Calendar, StartOfDayIsTheFirstExistingMoment)
{
    struct Case {
        const char* zone;
        const char* moment;
        const char* start;
        int startHour;
    };
    const Case cases[] = {
        {"America/Sao_Paulo", "2018-11-04T15:00:00Z", "2018-11-04T03:00:00Z", 1}, // midnight did not exist
        {"America/Sao_Paulo", "2018-11-03T15:00:00Z", "2018-11-03T03:00:00Z", 0},
        {"Europe/Berlin", "2025-03-30T20:00:00Z", "2025-03-29T23:00:00Z", 0}, // 23-hour day
        {"Europe/Berlin", "2025-10-26T20:00:00Z", "2025-10-25T22:00:00Z", 0}, // 25-hour day
        {"UTC", "2025-01-15T00:00:00Z", "2025-01-15T00:00:00Z", 0},
        {"UTC", "2025-01-15T23:59:59Z", "2025-01-15T00:00:00Z", 0},
    };
    for (const Case& c : cases) {
        const Calendar calendar = calendarIn(c.zone);
        const Date start = calendar.startOfDay(utc(c.moment));
        EXPECT_EQ(text(start), c.start) << c.zone << " " << c.moment;
        EXPECT_EQ(calendar.components(start).hour, c.startHour) << c.zone << " " << c.moment;
    }
}

TEST(Calendar, AddingDaysKeepsWallClockTime)
{
    const Calendar berlin = calendarIn("Europe/Berlin");
    // Across the spring change the day has 23 hours, so noon to noon is 23 hours.
    const Date noon = utc("2025-03-29T11:00:00Z");
    EXPECT_EQ(text(berlin.addingDays(1, noon)), "2025-03-30T10:00:00Z");
    EXPECT_EQ(text(berlin.addingDays(-1, berlin.addingDays(1, noon))), text(noon));
    // Landing in the skipped hour moves forward by the gap.
    EXPECT_EQ(text(berlin.addingDays(1, utc("2025-03-29T01:30:00Z"))), "2025-03-30T01:30:00Z");
    // The fraction of the second is kept, and whole months are crossed.
    const Date withFraction{utc("2025-01-31T10:00:00Z").seconds + 0.25};
    EXPECT_EQ(berlin.addingDays(30, withFraction).seconds, utc("2025-03-02T10:00:00Z").seconds + 0.25);
    EXPECT_EQ(berlin.addingDays(0, withFraction), withFraction);
}

TEST(Calendar, StartOfWeekHonoursTheFirstWeekday)
{
    struct Case {
        int firstWeekday;
        const char* moment;
        const char* start;
    };
    // 2025-01-15 is a Wednesday; 2025-01-19 a Sunday. Times are Berlin local (UTC+1 in January).
    const Case cases[] = {
        {2, "2025-01-15T08:30:00Z", "2025-01-12T23:00:00Z"}, // Monday the 13th
        {1, "2025-01-15T08:30:00Z", "2025-01-11T23:00:00Z"}, // Sunday the 12th
        {2, "2025-01-19T12:00:00Z", "2025-01-12T23:00:00Z"}, // a Sunday belongs to the week begun Monday
        {1, "2025-01-19T12:00:00Z", "2025-01-18T23:00:00Z"},
        {2, "2025-01-12T23:00:00Z", "2025-01-12T23:00:00Z"}, // the first moment of a week is its start
        {4, "2025-01-15T08:30:00Z", "2025-01-14T23:00:00Z"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text(calendarIn("Europe/Berlin", c.firstWeekday).startOfWeek(utc(c.moment))), c.start)
            << c.firstWeekday << " " << c.moment;
    }
    // A week spanning the spring change starts at local midnight all the same.
    EXPECT_EQ(text(calendarIn("Europe/Berlin", 2).startOfWeek(utc("2025-03-30T20:00:00Z"))),
              "2025-03-23T23:00:00Z");
}

TEST(Calendar, DaysBetweenCountsCalendarDays)
{
    struct Case {
        const char* zone;
        const char* from;
        const char* to;
        int days;
    };
    const Case cases[] = {
        {"Europe/Berlin", "2025-03-29T23:00:00Z", "2025-03-30T22:00:00Z", 1}, // a 23-hour day is one day
        {"Europe/Berlin", "2025-03-29T22:30:00Z", "2025-03-30T22:10:00Z", 2}, // 23:30 Sat to 00:10 Mon
        {"Europe/Berlin", "2025-10-25T22:00:00Z", "2025-10-26T23:00:00Z", 1}, // a 25-hour day
        {"Europe/Berlin", "2025-01-15T22:59:59Z", "2025-01-15T23:00:00Z", 1}, // one second, across midnight
        {"UTC", "2025-01-15T22:59:59Z", "2025-01-15T23:00:00Z", 0},
        {"Europe/Berlin", "2025-03-30T12:00:00Z", "2025-03-01T12:00:00Z", -29},
        {"America/Sao_Paulo", "2018-11-03T12:00:00Z", "2018-11-05T12:00:00Z", 2},
        {"UTC", "2024-01-01T00:00:00Z", "2025-01-01T00:00:00Z", 366},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(calendarIn(c.zone).daysBetween(utc(c.from), utc(c.to)), c.days) << c.from << " → " << c.to;
    }
    const Calendar berlin = calendarIn("Europe/Berlin");
    EXPECT_TRUE(berlin.isDateInSameDay(utc("2025-01-14T23:00:00Z"), utc("2025-01-15T22:59:59Z")));
    EXPECT_FALSE(berlin.isDateInSameDay(utc("2025-01-14T22:59:59Z"), utc("2025-01-14T23:00:00Z")));
}

TEST(Calendar, CopiesAreIndependentValues)
{
    Calendar a = calendarIn("Europe/Berlin", 2);
    Calendar b = a;
    a = calendarIn("UTC");
    EXPECT_EQ(b.timeZone().identifier(), "Europe/Berlin");
    EXPECT_EQ(b.firstWeekday(), 2);
    EXPECT_EQ(b.components(utc("2025-01-15T08:30:00Z")).hour, 9);
    EXPECT_EQ(a.components(utc("2025-01-15T08:30:00Z")).hour, 8);
}

} // namespace
