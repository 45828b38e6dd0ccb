#pragma once

#include "kit/foundation/Date.hpp"
#include "kit/foundation/TimeZone.hpp"

#include <memory>

namespace kit {

/// Wall-clock fields of a moment in a calendar's zone (Gregorian calendar).
struct DateComponents {
    int year = 2001;
    int month = 1;  ///< 1 … 12
    int day = 1;    ///< 1 … 31
    int hour = 0;   ///< 0 … 23
    int minute = 0;
    int second = 0;
    int weekday = 0; ///< 1 = Sunday … 7 = Saturday; filled by `components`, ignored by `date`

    friend bool operator==(const DateComponents&, const DateComponents&) = default;
};

/// The Gregorian calendar bound to one time zone.
///
/// Daylight-saving rules, the same on every path:
/// - a wall-clock time that does not exist (the hour skipped when clocks go forward) is moved
///   forward by the length of the gap: 02:30 on a day that jumps from 02:00 to 03:00 is 03:30;
/// - a wall-clock time that occurs twice (clocks go back) means its first occurrence;
/// - the start of a day is the first moment that exists on it (01:00 when midnight was skipped).
class Calendar {
public:
    /// `firstWeekday`: 1 = Sunday … 7 = Saturday; used by `startOfWeek`.
    explicit Calendar(TimeZone zone, int firstWeekday = 1);
    Calendar(const Calendar& other);
    Calendar& operator=(const Calendar& other);
    Calendar(Calendar&&) noexcept;
    Calendar& operator=(Calendar&&) noexcept;
    ~Calendar();

    const TimeZone& timeZone() const;
    int firstWeekday() const;

    /// Wall-clock fields of `date`; the fraction of the second is dropped toward the past.
    DateComponents components(Date date) const;
    /// The moment the fields name. Fields out of range carry over (month 13 is January of the next
    /// year, day 0 the last day of the previous month); `weekday` is ignored.
    Date date(const DateComponents& components) const;
    /// First moment of the local day that holds `date`.
    Date startOfDay(Date date) const;
    /// The same wall-clock time `days` calendar days later (earlier when negative); the fraction of
    /// the second is kept.
    Date addingDays(int days, Date date) const;
    /// Start of the first day of the week that holds `date`, weeks beginning on `firstWeekday`.
    Date startOfWeek(Date date) const;
    /// Calendar days from the local day of `from` to the local day of `to` (a 23- or 25-hour day
    /// counts as one).
    int daysBetween(Date from, Date to) const;
    bool isDateInSameDay(Date a, Date b) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace kit
