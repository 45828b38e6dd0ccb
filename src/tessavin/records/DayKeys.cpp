#include "tessavin/records/DayKeys.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <vector>

namespace tessavin::dayKeys {
namespace {

/// A decimal integer with an optional leading "+"; none for anything else or on overflow.
std::optional<int> decimal(std::string_view field)
{
    if (!field.empty() && field.front() == '+')
        field.remove_prefix(1);
    if (field.empty())
        return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (error != std::errc() || end != field.data() + field.size())
        return std::nullopt;
    return value;
}

/// None when the calendar cannot form the date: a key read from a damaged file may name a year or a
/// day far outside anything a calendar holds, and the day questions must still answer.
std::optional<kit::Date> startOfLogicalDay(const YearMonthDay& date, const kit::Calendar& calendar,
                                           int dayStartHour)
{
    // The calendar carries a month or day past its end into the next ones ("2024-13-01" is a
    // January), but numbers this large overflow its arithmetic and would name some unrelated day.
    constexpr int largest = 1'000'000;
    if (std::abs(date.year) > largest || std::abs(date.month) > largest || std::abs(date.day) > largest)
        return std::nullopt;
    kit::DateComponents components;
    components.year = date.year;
    components.month = date.month;
    components.day = date.day;
    components.hour = dayStartHour;
    try {
        const kit::Date start = calendar.date(components);
        if (!std::isfinite(start.seconds))
            return std::nullopt;
        return start;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

YearMonthDay dateOf(const kit::DateComponents& components)
{
    return YearMonthDay{components.year, components.month, components.day};
}

} // namespace

std::string format(const YearMonthDay& date)
{
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", date.year, date.month, date.day);
    return buffer;
}

std::optional<YearMonthDay> parse(std::string_view key)
{
    std::vector<int> numbers;
    std::size_t start = 0;
    while (start <= key.size()) {
        std::size_t end = key.find('-', start);
        if (end == std::string_view::npos)
            end = key.size();
        if (const std::optional<int> number = decimal(key.substr(start, end - start)))
            numbers.push_back(*number);
        start = end + 1;
    }
    if (numbers.size() != 3)
        return std::nullopt;
    return YearMonthDay{numbers[0], numbers[1], numbers[2]};
}

std::string calendarKey(kit::Date date, const kit::Calendar& calendar)
{
    return format(dateOf(calendar.components(date)));
}

std::string logicalKey(kit::Date date, const kit::Calendar& calendar, int dayStartHour)
{
    // The logical day begins at the wall-clock hour h of its date. Moving the instant back by
    // h × 3600 s is not the same thing on a day whose clocks change before hour h: an instant
    // between the boundary and one hour after it would fall into the day before (spring), or one
    // just before the boundary into the new day (autumn). So compare with the boundary itself.
    const YearMonthDay date0 = dateOf(calendar.components(date));
    const std::optional<kit::Date> start = startOfLogicalDay(date0, calendar, dayStartHour);
    if (!start) // far outside the calendar's range: shifting by the hour is all that is left
        return calendarKey(date.addingTimeInterval(-3600.0 * dayStartHour), calendar);
    if (date >= *start)
        return format(date0);
    kit::DateComponents noonBefore;
    noonBefore.year = date0.year;
    noonBefore.month = date0.month;
    noonBefore.day = date0.day - 1;
    noonBefore.hour = 12;
    try {
        return format(dateOf(calendar.components(calendar.date(noonBefore))));
    } catch (const std::exception&) {
        return calendarKey(date.addingTimeInterval(-3600.0 * dayStartHour), calendar);
    }
}

std::optional<kit::Date> boundary(std::string_view key, const kit::Calendar& calendar, int dayStartHour)
{
    const std::optional<YearMonthDay> date = parse(key);
    if (!date)
        return std::nullopt;
    return startOfLogicalDay(*date, calendar, dayStartHour);
}

std::optional<std::string> keyBefore(std::string_view key, const kit::Calendar& calendar, int dayStartHour)
{
    const std::optional<kit::Date> start = boundary(key, calendar, dayStartHour);
    if (!start)
        return std::nullopt;
    return logicalKey(start->addingTimeInterval(-1), calendar, dayStartHour);
}

} // namespace tessavin::dayKeys
