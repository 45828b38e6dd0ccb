/*
 * Converts dates to and from four fixed text layouts. Writing goes through unixWholeSeconds, which
 * yields a clamped integer count, then wallTime, which splits it into fields, then print; the
 * zoned formats add the zone's offset in between. Reading moves a Scanner from left to right over
 * the text, fills a Fields, checks its ranges and turns it into a Date, by plain arithmetic for
 * UTC and through Calendar for a zone. A parser returns none at the first mismatch and also when
 * text is left over.
 */
#include "kit/foundation/Iso8601.hpp"

#include "kit/foundation/Calendar.hpp"
#include "kit/foundation/CivilDays.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kit::iso8601 {

namespace {

constexpr std::int64_t secondsPerDay = 86400;
// Seconds from 1970 to the reference date, as an integer for exact day splitting.
constexpr std::int64_t referenceOffset = 978307200;
// Written years stay within 0001 … 9999 so every text has the same shape.
const std::int64_t earliestUnix = civil::daysFromCivil(1, 1, 1) * secondsPerDay;
// The last second of 9999-12-31, taken as one second before year 10000 begins.
const std::int64_t latestUnix = civil::daysFromCivil(10000, 1, 1) * secondsPerDay - 1;

struct WallTime {
    std::int64_t year;
    int month, day, hour, minute, second;
};

/// Whole seconds since 1970 of `date` (fraction dropped toward the past), clamped to the writable years.
std::int64_t unixWholeSeconds(Date date)
{
    // Both comparisons below are false for not-a-number, so it would reach the cast; it is written
    // as the reference date, 2001-01-01T00:00:00Z, instead.
    if (std::isnan(date.seconds)) {
        return referenceOffset;
    }
    const double unix = std::floor(date.seconds) + static_cast<double>(referenceOffset);
    // The bounds are compared as doubles, before the cast, because converting a double that does
    // not fit the integer is undefined.
    if (unix <= static_cast<double>(earliestUnix)) {
        return earliestUnix;
    }
    if (unix >= static_cast<double>(latestUnix)) {
        return latestUnix;
    }
    return static_cast<std::int64_t>(unix);
}

WallTime wallTime(std::int64_t unixSeconds)
{
    // The quotient must round down: -1 has to give day -1 and second 86399, which is 23:59:59,
    // where truncation would leave a negative second of the day.
    const std::int64_t days = civil::floorDiv(unixSeconds, secondsPerDay);
    const auto secondOfDay = static_cast<int>(unixSeconds - days * secondsPerDay);
    const civil::YearMonthDay ymd = civil::civilFromDays(days);
    return {ymd.year, ymd.month, ymd.day, secondOfDay / 3600, secondOfDay / 60 % 60, secondOfDay % 60};
}

/// Local wall time of `date` in `zone`.
WallTime localWallTime(Date date, const TimeZone& zone)
{
    const std::int64_t unix = unixWholeSeconds(date);
    // Clamped a second time because the zone's offset can carry a moment near either end into year
    // 0 or 10000.
    const std::int64_t local = std::clamp(unix + zone.secondsFromGMT(date), earliestUnix, latestUnix);
    return wallTime(local);
}

// All six fields are passed whatever the format; a date-only format uses the first three and the
// surplus is ignored. With years held to four digits the longest text is 20 characters, which fits
// the buffer.
std::string print(const char* format, const WallTime& t)
{
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, format, static_cast<long long>(t.year), t.month, t.day, t.hour,
                  t.minute, t.second);
    return buffer;
}

/// A cursor over the text; every reader consumes exactly what it expects or fails.
class Scanner {
  public:
    explicit Scanner(std::string_view text) : text_(text) {}

    // Reads exactly count digits, so "7" fails where two are wanted. On failure the position stays
    // put, though value may have been overwritten.
    bool digits(int count, int& value)
    {
        if (text_.size() - position_ < static_cast<std::size_t>(count)) {
            return false;
        }
        value = 0;
        for (int i = 0; i < count; ++i) {
            const char c = text_[position_ + static_cast<std::size_t>(i)];
            if (c < '0' || c > '9') {
                return false;
            }
            value = value * 10 + (c - '0');
        }
        position_ += static_cast<std::size_t>(count);
        return true;
    }
    bool literal(char c)
    {
        if (position_ < text_.size() && text_[position_] == c) {
            ++position_;
            return true;
        }
        return false;
    }
    bool peek(char c) const { return position_ < text_.size() && text_[position_] == c; }
    bool atEnd() const { return position_ == text_.size(); }

    /// ".5", ".123456789": the digits after the point as a fraction of a second.
    bool fraction(double& value)
    {
        if (!literal('.')) {
            return false;
        }
        const std::size_t start = position_;
        while (position_ < text_.size() && text_[position_] >= '0' && text_[position_] <= '9') {
            ++position_;
        }
        // At least one digit and at most 18 are taken. The point is already consumed on failure,
        // so the caller has to give up.
        if (position_ == start || position_ - start > 18) {
            return false;
        }
        const std::string digits = "0." + std::string(text_.substr(start, position_ - start));
        value = std::strtod(digits.c_str(), nullptr);
        return true;
    }

  private:
    std::string_view text_;
    std::size_t position_ = 0;
};

struct Fields {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// The month is tested before daysInMonth is called, so that call only sees 1 to 12.
bool validDate(const Fields& f)
{
    return f.year >= 1 && f.month >= 1 && f.month <= 12 && f.day >= 1 &&
           f.day <= civil::daysInMonth(f.year, f.month);
}

// No lower bounds are needed because digits cannot give a negative; 24:00:00 and a leap second
// written as :60 are refused.
bool validTime(const Fields& f)
{
    return f.hour <= 23 && f.minute <= 59 && f.second <= 59;
}

bool readDate(Scanner& s, Fields& f, bool separators)
{
    return s.digits(4, f.year) && (!separators || s.literal('-')) && s.digits(2, f.month) &&
           (!separators || s.literal('-')) && s.digits(2, f.day) && validDate(f);
}

bool readTime(Scanner& s, Fields& f, bool separators)
{
    return s.digits(2, f.hour) && (!separators || s.literal(':')) && s.digits(2, f.minute) &&
           (!separators || s.literal(':')) && s.digits(2, f.second) && validTime(f);
}

/// Seconds since the reference date of the fields read as UTC.
double utcSeconds(const Fields& f)
{
    // For 2001-01-02 at 01:00:00 the result is 86400 + 3600 = 90000 once the reference offset is
    // taken off.
    const std::int64_t days = civil::daysFromCivil(f.year, f.month, f.day);
    const std::int64_t unix =
        days * secondsPerDay + std::int64_t{f.hour} * 3600 + std::int64_t{f.minute} * 60 + f.second;
    return static_cast<double>(unix - referenceOffset);
}

Date localDate(const Fields& f, const TimeZone& zone)
{
    return Calendar(zone).date(DateComponents{f.year, f.month, f.day, f.hour, f.minute, f.second, 0});
}

} // namespace

std::string formatDateTime(Date date)
{
    return print("%04lld-%02d-%02dT%02d:%02d:%02dZ", wallTime(unixWholeSeconds(date)));
}

std::optional<Date> parseDateTime(std::string_view text)
{
    Scanner s(text);
    Fields f;
    if (!readDate(s, f, true) || !s.literal('T') || !readTime(s, f, true)) {
        return std::nullopt;
    }
    double fraction = 0;
    // A missing fraction is fine, but a point with no digits after it fails the whole text.
    if (s.peek('.') && !s.fraction(fraction)) {
        return std::nullopt;
    }
    int offset = 0;
    if (!s.literal('Z')) {
        int sign = 0;
        if (s.literal('+')) {
            sign = 1;
        } else if (s.literal('-')) {
            sign = -1;
        } else {
            return std::nullopt;
        }
        int hours = 0;
        int minutes = 0;
        if (!s.digits(2, hours) || !s.literal(':') || !s.digits(2, minutes) || hours > 23 || minutes > 59) {
            return std::nullopt;
        }
        // The sign is kept apart from the hours so that -00:30 still gives -1800.
        offset = sign * (hours * 3600 + minutes * 60);
    }
    if (!s.atEnd()) {
        return std::nullopt;
    }
    // The offset is subtracted to reach UTC: 08:30:00+02:00 has offset 7200 and becomes 06:30:00Z.
    return Date{utcSeconds(f) - offset + fraction};
}

std::string formatFullDate(Date date, const TimeZone& zone)
{
    return print("%04lld-%02d-%02d", localWallTime(date, zone));
}

std::optional<Date> parseFullDate(std::string_view text, const TimeZone& zone)
{
    Scanner s(text);
    Fields f;
    if (!readDate(s, f, true) || !s.atEnd()) {
        return std::nullopt;
    }
    const Calendar calendar(zone);
    // Noon always exists; the calendar then finds the day's first moment.
    return calendar.startOfDay(calendar.date(DateComponents{f.year, f.month, f.day, 12, 0, 0, 0}));
}

std::string formatBasicDateTime(Date date)
{
    return print("%04lld%02d%02dT%02d%02d%02dZ", wallTime(unixWholeSeconds(date)));
}

std::optional<Date> parseBasicDateTime(std::string_view text)
{
    Scanner s(text);
    Fields f;
    // Only Z is accepted here; an offset or a fraction makes the result none.
    if (!readDate(s, f, false) || !s.literal('T') || !readTime(s, f, false) || !s.literal('Z') ||
        !s.atEnd()) {
        return std::nullopt;
    }
    return Date{utcSeconds(f)};
}

std::string formatDateWithCompactTime(Date date, const TimeZone& zone)
{
    return print("%04lld-%02d-%02dT%02d%02d%02d", localWallTime(date, zone));
}

std::optional<Date> parseDateWithCompactTime(std::string_view text, const TimeZone& zone)
{
    Scanner s(text);
    Fields f;
    // Separators are required in the date and refused in the time.
    if (!readDate(s, f, true) || !s.literal('T') || !readTime(s, f, false) || !s.atEnd()) {
        return std::nullopt;
    }
    return localDate(f, zone);
}

} // namespace kit::iso8601
