/*
 * Checks the ISO 8601 text functions against Date values, which count seconds from
 * 2001-01-01T00:00:00Z and may carry a fraction. Formatting is tested down to the whole second,
 * parsing on accepted and refused texts, and the two together on a round trip. The parsers answer
 * a refused text with an empty optional, so the tests assert that a result is present before
 * reading through it. The full-date and compact-time functions also take a time zone, because
 * their texts carry none.
 */
#include "kit/foundation/Iso8601.hpp"

#include <cmath>
#include <gtest/gtest.h>

namespace {

using namespace kit;

// EXPECT_TRUE records a failure without leaving the function; an ASSERT cannot be used here
// because the function returns a value. An unknown name fails the test, and the caller carries on
// in UTC.
TimeZone namedZone(const char* name)
{
    auto z = TimeZone::named(name);
    EXPECT_TRUE(z.has_value()) << name;
    return z.value_or(TimeZone::utc());
}

TEST(Iso8601, FormatsWholeSecondsDroppingTheFractionTowardThePast)
{
    struct Case {
        double seconds;
        const char* text;
    };
    // The year 2000 has 366 days, or 31622400 seconds, so -31622401 falls one second before it, in
    // 1999. The value 252423993599.5 lies within the last second of year 9999, where dropping the
    // fraction is enough.
    const Case cases[] = {
        {0, "2001-01-01T00:00:00Z"},
        {0.999, "2001-01-01T00:00:00Z"},
        {-0.001, "2000-12-31T23:59:59Z"}, // before the reference date floor still goes to the past
        {-31622401, "1999-12-31T23:59:59Z"},
        {758622600, "2025-01-15T08:30:00Z"},
        {758622600.75, "2025-01-15T08:30:00Z"},
        {252423993599.5, "9999-12-31T23:59:59Z"},
        {1e300, "9999-12-31T23:59:59Z"}, // clamped into four-digit years
        {-1e300, "0001-01-01T00:00:00Z"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(iso8601::formatDateTime(Date{c.seconds}), c.text) << c.seconds;
    }
}

TEST(Iso8601, ParsesZuluOffsetsAndFractions)
{
    struct Case {
        const char* text;
        double seconds;
    };
    // Removing the offset gives UTC: 09:30 at +01:00 and 03:00 at -05:30 are both 08:30Z. The leap
    // day lies 307 days before the reference date, and 307 * 86400 = 26524800. The fraction .5 is
    // exact in binary, so EXPECT_EQ can compare it.
    const Case cases[] = {
        {"2025-01-15T08:30:00Z", 758622600},
        {"2025-01-15T09:30:00+01:00", 758622600},
        {"2025-01-15T03:00:00-05:30", 758622600},
        {"2025-01-15T08:30:00.5Z", 758622600.5},
        {"2025-01-15T08:30:00.000Z", 758622600},
        {"2000-02-29T00:00:00Z", -26524800},
        {"2001-01-01T00:00:00Z", 0},
    };
    for (const Case& c : cases) {
        auto date = iso8601::parseDateTime(c.text);
        ASSERT_TRUE(date.has_value()) << c.text;
        EXPECT_EQ(date->seconds, c.seconds) << c.text;
    }
}

TEST(Iso8601, RejectsMalformedDateTimes)
{
    // A well-shaped text is still refused when a field is out of range, including hour 24, second
    // 60 and year 0000.
    const char* cases[] = {
        "",
        "2025-01-15",
        "2025-01-15T08:30:00",  // no zone
        "2025-01-15 08:30:00Z", // space instead of T
        "2025-01-15t08:30:00z",
        "2025-1-15T08:30:00Z",
        "2025-13-01T00:00:00Z",
        "2025-02-29T00:00:00Z", // not a leap year
        "2025-01-32T00:00:00Z",
        "2025-01-15T24:00:00Z",
        "2025-01-15T08:60:00Z",
        "2025-01-15T08:30:60Z",
        "2025-01-15T08:30:00.Z",
        "2025-01-15T08:30:00+0100",
        "2025-01-15T08:30:00+24:00",
        "2025-01-15T08:30:00Z ",
        "0000-01-01T00:00:00Z",
        "+2025-01-15T08:30:00Z",
        "2025-01-15T08:30:00ZZ",
    };
    for (const char* text : cases) {
        EXPECT_FALSE(iso8601::parseDateTime(text).has_value()) << text;
    }
}

TEST(Iso8601, FormattedTextsReadBackAsTheWholeSecond)
{
    // Here -0.5 must come back as -1, where truncation would give 0. The last two values are the
    // first second of year 1 and the last second of year 9999, the ends of the range that
    // formatting clamps to.
    for (double seconds : {0.0, -0.5, 758622600.999, -63113904000.0, 252423993599.0}) {
        auto back = iso8601::parseDateTime(iso8601::formatDateTime(Date{seconds}));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->seconds, std::floor(seconds));
    }
}

TEST(Iso8601, FullDateFollowsTheZone)
{
    const Date lateUtc{758622600 - 9 * 3600}; // 2025-01-14T23:30:00Z
    EXPECT_EQ(iso8601::formatFullDate(lateUtc, TimeZone::utc()), "2025-01-14");
    // Berlin is at UTC+1 in January, so 23:30Z is already 00:30 on the 15th there, while New York
    // at UTC-5 is at 18:30 on the 14th.
    EXPECT_EQ(iso8601::formatFullDate(lateUtc, namedZone("Europe/Berlin")), "2025-01-15");
    EXPECT_EQ(iso8601::formatFullDate(lateUtc, namedZone("America/New_York")), "2025-01-14");

    // A full date reads as the start of that day in the given zone, so the UTC text shows the day
    // before.
    auto berlin = iso8601::parseFullDate("2025-01-15", namedZone("Europe/Berlin"));
    ASSERT_TRUE(berlin.has_value());
    EXPECT_EQ(iso8601::formatDateTime(*berlin), "2025-01-14T23:00:00Z");

    // Midnight did not exist there that day: the day starts at 01:00 local time.
    auto saoPaulo = iso8601::parseFullDate("2018-11-04", namedZone("America/Sao_Paulo"));
    ASSERT_TRUE(saoPaulo.has_value());
    // Clocks jumped from 00:00 at UTC-3 to 01:00 at UTC-2, which is one instant, 03:00Z.
    EXPECT_EQ(iso8601::formatDateTime(*saoPaulo), "2018-11-04T03:00:00Z");

    for (const char* bad : {"2025-1-15", "20250115", "2025-02-30", "2025-01-15T00:00:00Z", "2025-01-15 "}) {
        EXPECT_FALSE(iso8601::parseFullDate(bad, TimeZone::utc()).has_value()) << bad;
    }
}

TEST(Iso8601, BasicFormWithoutSeparators)
{
    EXPECT_EQ(iso8601::formatBasicDateTime(Date{758622600.9}), "20250115T083000Z");
    auto date = iso8601::parseBasicDateTime("20250115T083000Z");
    ASSERT_TRUE(date.has_value());
    EXPECT_EQ(date->seconds, 758622600);
    for (const char* bad :
         {"20250115T083000", "2025-01-15T08:30:00Z", "20250115T083000z", "20251315T083000Z"}) {
        EXPECT_FALSE(iso8601::parseBasicDateTime(bad).has_value()) << bad;
    }
}

TEST(Iso8601, DateWithCompactTimeIsLocal)
{
    const TimeZone berlin = namedZone("Europe/Berlin");
    EXPECT_EQ(iso8601::formatDateWithCompactTime(Date{758622600.5}, berlin), "2025-01-15T093000");
    EXPECT_EQ(iso8601::formatDateWithCompactTime(Date{758622600}, TimeZone::utc()), "2025-01-15T083000");
    // The parser needs the same zone as the formatter to get the instant back: 09:30 in Berlin is
    // 08:30Z.
    auto date = iso8601::parseDateWithCompactTime("2025-01-15T093000", berlin);
    ASSERT_TRUE(date.has_value());
    EXPECT_EQ(date->seconds, 758622600);
    for (const char* bad : {"2025-01-15T09:30:00", "20250115T093000", "2025-01-15T093000Z"}) {
        EXPECT_FALSE(iso8601::parseDateWithCompactTime(bad, berlin).has_value()) << bad;
    }
}

} // namespace
