/*
 * Converts between year-month-day and a count of days from 1970-01-01 in integer arithmetic that
 * also runs at compile time. Both directions use years that begin in March, which puts the leap
 * day last, and group them into 400-year eras of 146097 days; 719468 is the distance from
 * 0000-03-01 to 1970-01-01.
 */
#pragma once

#include <cstdint>

/// Day arithmetic of the proleptic Gregorian calendar, independent of any zone.
namespace kit::civil {

/// Days from 1970-01-01 to year-month-day (month 1 … 12, day 1 … 31).
constexpr std::int64_t daysFromCivil(std::int64_t year, int month, int day)
{
    // 2001-01-01 becomes March-based year 2000, day 306: era 5, yearOfEra 0, so 5 * 146097 + 306 -
    // 719468 = 11323.
    year -= month <= 2;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

struct YearMonthDay {
    std::int64_t year;
    int month;
    int day;
};

constexpr YearMonthDay civilFromDays(std::int64_t days)
{
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t mp = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    // mp counts months from March: 0 is March, 10 is January of the following year.
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {yearOfEra + era * 400 + (month <= 2), month, day};
}

constexpr bool isLeapYear(std::int64_t year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

constexpr int daysInMonth(std::int64_t year, int month)
{
    // The month must be 1 … 12; it indexes the table unchecked.
    constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : lengths[month - 1];
}

/// Floor division, for splitting seconds into days on both sides of 1970.
constexpr std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    // C++ division truncates toward zero: -1 / 86400 gives 0, lowered here to -1.
    const std::int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

static_assert(daysFromCivil(1970, 1, 1) == 0);
static_assert(daysFromCivil(2001, 1, 1) == 11323);
static_assert(civilFromDays(11323).year == 2001);

} // namespace kit::civil
