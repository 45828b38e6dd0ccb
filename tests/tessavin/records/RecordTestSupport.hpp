#pragma once

#include "kit/foundation/Calendar.hpp"
#include "kit/foundation/Json.hpp"
#include "kit/foundation/TimeZone.hpp"
#include "kit/foundation/Uuid.hpp"
#include "tessavin/records/DailyTask.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace records_test {

inline kit::Calendar calendarIn(const char* zone, int firstWeekday = 1)
{
    return kit::Calendar(kit::TimeZone::named(zone).value(), firstWeekday);
}

/// Wall-clock time in the calendar's zone.
inline kit::Date local(const kit::Calendar& calendar, int year, int month, int day, int hour = 0,
                       int minute = 0, int second = 0)
{
    kit::DateComponents c;
    c.year = year;
    c.month = month;
    c.day = day;
    c.hour = hour;
    c.minute = minute;
    c.second = second;
    return calendar.date(c);
}

/// The zone most record tests live in; weeks begin on Sunday.
inline const kit::Calendar berlin = calendarIn("Europe/Berlin");

inline kit::UUID uuid(std::uint64_t n)
{
    return kit::UUID::fromRandomWords(n, n * 7919 + 1);
}

/// A task titled "task" whose id is `uuid(id)`.
inline tessavin::DailyTask task(std::uint64_t id, bool important, bool complete,
                                std::optional<kit::Date> createdAt = std::nullopt)
{
    return tessavin::DailyTask{uuid(id), "task", complete, std::nullopt, important, createdAt};
}

/// Writes a value and reads it back through the JSON text, as a file would.
template <class T> T roundTrip(const T& value)
{
    return kit::fromJson<T>(kit::parseJson(kit::encodeJson(kit::toJson(value))));
}

} // namespace records_test
