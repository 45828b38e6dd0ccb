#pragma once

#include "kit/foundation/Date.hpp"
#include "kit/foundation/TimeZone.hpp"

#include <optional>
#include <string>
#include <string_view>

/// ISO 8601 texts of dates. Every formatter writes whole seconds: the fraction is dropped toward the
/// past (floor), so 08:30:00.999 is written 08:30:00 and a moment is never written later than it was.
/// Years outside 1 … 9999 are clamped to that range when written.
namespace kit::iso8601 {

/// "2025-01-15T08:30:00Z" (UTC).
std::string formatDateTime(Date date);
/// Reads "YYYY-MM-DDTHH:MM:SS" followed by "Z" or an offset "+hh:mm"/"-hh:mm", with an optional
/// fraction of the second (".5", ".123456") that is kept. Anything else is none.
std::optional<Date> parseDateTime(std::string_view text);

/// "2025-01-15": the calendar date of `date` in `zone`.
std::string formatFullDate(Date date, const TimeZone& zone);
/// The start of that calendar day in `zone` (the first moment that exists on it).
std::optional<Date> parseFullDate(std::string_view text, const TimeZone& zone);

/// "20250115T083000Z": the basic form without separators (UTC).
std::string formatBasicDateTime(Date date);
std::optional<Date> parseBasicDateTime(std::string_view text);

/// "2025-01-15T083000": full date, "T", then hours, minutes and seconds without separators and
/// without a zone, in `zone` (used where a local time must be part of a file name).
std::string formatDateWithCompactTime(Date date, const TimeZone& zone);
/// Reads that form as a wall-clock time in `zone` (skipped or repeated hours as `Calendar` does).
std::optional<Date> parseDateWithCompactTime(std::string_view text, const TimeZone& zone);

} // namespace kit::iso8601
