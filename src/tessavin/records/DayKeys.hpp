#pragma once

#include "kit/foundation/Calendar.hpp"
#include "kit/foundation/Date.hpp"

#include <optional>
#include <string>
#include <string_view>

/// Day keys ("2024-05-02") and logical days.
///
/// A logical day with day-start hour h begins at the wall-clock hour h of its calendar date, in the
/// calendar's zone (a skipped or repeated hour resolved as the calendar resolves it). The day key of
/// an instant, the boundary of a day and the day before all follow this one definition, so they
/// agree on daylight-saving days too: an instant belongs to day k exactly when
/// boundary(k) <= instant < boundary(next day of k).
namespace tessavin::dayKeys {

struct YearMonthDay {
    int year = 0;
    int month = 0;
    int day = 0;

    friend bool operator==(const YearMonthDay&, const YearMonthDay&) = default;
};

/// "%04d-%02d-%02d".
std::string format(const YearMonthDay& date);
/// Splits at every "-", drops empty fields and fields that are not decimal integers; exactly three
/// must remain. "2024-5-2" reads like "2024-05-02".
std::optional<YearMonthDay> parse(std::string_view key);

/// The calendar date of `date`, no day-start shift.
std::string calendarKey(kit::Date date, const kit::Calendar& calendar);
/// The logical day that holds `date` under `dayStartHour`.
std::string logicalKey(kit::Date date, const kit::Calendar& calendar, int dayStartHour);
/// The instant the logical day `key` begins: hour `dayStartHour` of that date. None when the key
/// does not parse.
std::optional<kit::Date> boundary(std::string_view key, const kit::Calendar& calendar, int dayStartHour);
/// The logical day before `key`; none when the key does not parse.
std::optional<std::string> keyBefore(std::string_view key, const kit::Calendar& calendar, int dayStartHour);

} // namespace tessavin::dayKeys
