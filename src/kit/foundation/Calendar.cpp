/*
 * Does calendar arithmetic in one time zone by setting an ICU calendar and reading its fields
 * back. That ICU object is shared scratch state which even the const methods change, so the mutex
 * must be held around each call of a helper ending in Locked. Day operations split a date into
 * local fields, shift the day number and let ICU normalise the result.
 */
#include "kit/foundation/Calendar.hpp"

#include "kit/foundation/CivilDays.hpp"
#include "kit/foundation/IcuMoments.hpp"
#include "kit/foundation/TimeZoneRules.hpp"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <stdexcept>
#include <unicode/basictz.h>
#include <unicode/gregocal.h>

namespace kit {

namespace {

using IcuMoments::fromUDate;
using IcuMoments::toUDate;

double wholeSeconds(Date date)
{
    // Rounds down and not towards zero, so -0.5 belongs to second -1, and the fraction left over
    // is not negative.
    return std::floor(IcuMoments::clampedSeconds(date));
}

} // namespace

struct Calendar::Impl {
    TimeZone zone;
    int firstWeekday;
    mutable std::mutex mutex;
    std::unique_ptr<icu::GregorianCalendar> calendar;

    Impl(TimeZone z, int first) : zone(std::move(z)), firstWeekday(first)
    {
        UErrorCode status = U_ZERO_ERROR;
        // The ICU calendar takes ownership of the zone it is given, hence the clone.
        calendar = std::make_unique<icu::GregorianCalendar>(zone.rules().zone->clone(), status);
        if (U_FAILURE(status)) {
            throw std::runtime_error("calendar unavailable for zone " + zone.identifier());
        }
        // One proleptic Gregorian calendar, as the ISO 8601 texts use.
        calendar->setGregorianChange(-1.0e300, status);
        // Lenient mode accepts days outside the month, which addingDays() and startOfWeek() rely
        // on: day 0 of March is the last day of February.
        calendar->setLenient(true);
        calendar->setSkippedWallTimeOption(UCAL_WALLTIME_LAST); // moved forward by the gap
        // When clocks go back, a local time that occurs twice means the earlier of the two
        // moments.
        calendar->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
    }

    DateComponents componentsLocked(double seconds) const
    {
        UErrorCode status = U_ZERO_ERROR;
        calendar->setTime(toUDate(seconds), status);
        DateComponents c;
        c.year = calendar->get(UCAL_EXTENDED_YEAR, status);
        // ICU counts months from 0, DateComponents from 1; dateLocked() undoes this.
        c.month = calendar->get(UCAL_MONTH, status) + 1;
        c.day = calendar->get(UCAL_DATE, status);
        c.hour = calendar->get(UCAL_HOUR_OF_DAY, status);
        c.minute = calendar->get(UCAL_MINUTE, status);
        c.second = calendar->get(UCAL_SECOND, status);
        c.weekday = calendar->get(UCAL_DAY_OF_WEEK, status);
        return c;
    }

    double dateLocked(const DateComponents& c) const
    {
        UErrorCode status = U_ZERO_ERROR;
        // Drops the fields left by the previous conversion, such as the weekday, which could
        // otherwise compete with the day being set. The weekday in `c` is not used.
        calendar->clear();
        calendar->set(UCAL_EXTENDED_YEAR, c.year);
        calendar->set(UCAL_MONTH, c.month - 1);
        calendar->set(UCAL_DATE, c.day);
        calendar->set(UCAL_HOUR_OF_DAY, c.hour);
        calendar->set(UCAL_MINUTE, c.minute);
        calendar->set(UCAL_SECOND, c.second);
        calendar->set(UCAL_MILLISECOND, 0);
        const UDate time = calendar->getTime(status);
        if (U_FAILURE(status)) {
            throw std::runtime_error("calendar cannot represent the date");
        }
        return fromUDate(time);
    }

    /// First existing moment of the local day year-month-day (which may be denormalised).
    double startOfDayLocked(int year, int month, int day) const
    {
        const double midnight = dateLocked(DateComponents{year, month, day, 0, 0, 0, 0});
        const DateComponents found = componentsLocked(midnight);
        if (found.hour == 0 && found.minute == 0 && found.second == 0) {
            return midnight;
        }
        // Midnight fell into a skipped span: the day then begins at the transition itself,
        // which may be earlier than midnight moved forward by the gap.
        const auto* basic = dynamic_cast<const icu::BasicTimeZone*>(&calendar->getTimeZone());
        if (basic != nullptr) {
            icu::TimeZoneTransition transition;
            // If clocks jump from 23:30 to 00:30, midnight resolves to 01:00 although the day
            // began at 00:30. `true` also accepts a transition exactly at the resolved moment.
            if (basic->getPreviousTransition(toUDate(midnight), true, transition)) {
                const double at = fromUDate(transition.getTime());
                const DateComponents there = componentsLocked(at);
                // A transition that lands on another day is not the start of this one.
                if (there.year == found.year && there.month == found.month && there.day == found.day) {
                    return at;
                }
            }
        }
        return midnight;
    }
};

Calendar::Calendar(TimeZone zone, int firstWeekday)
    : impl_(std::make_unique<Impl>(std::move(zone), std::clamp(firstWeekday, 1, 7)))
{
}

// The copy gets its own ICU calendar and mutex, so the two can be used on different threads
// without waiting for each other.
Calendar::Calendar(const Calendar& other)
    : impl_(std::make_unique<Impl>(other.impl_->zone, other.impl_->firstWeekday))
{
}

Calendar& Calendar::operator=(const Calendar& other)
{
    if (this != &other) {
        // The new Impl is complete before the old one is released, so an exception leaves this
        // calendar as it was.
        impl_ = std::make_unique<Impl>(other.impl_->zone, other.impl_->firstWeekday);
    }
    return *this;
}

// A moved-from calendar has no Impl and may only be assigned to or destroyed.
Calendar::Calendar(Calendar&&) noexcept = default;
Calendar& Calendar::operator=(Calendar&&) noexcept = default;
Calendar::~Calendar() = default;

const TimeZone& Calendar::timeZone() const
{
    return impl_->zone;
}
int Calendar::firstWeekday() const
{
    return impl_->firstWeekday;
}

DateComponents Calendar::components(Date date) const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->componentsLocked(wholeSeconds(date));
}

Date Calendar::date(const DateComponents& components) const
{
    std::lock_guard lock(impl_->mutex);
    return Date{impl_->dateLocked(components)};
}

Date Calendar::startOfDay(Date date) const
{
    std::lock_guard lock(impl_->mutex);
    const DateComponents c = impl_->componentsLocked(wholeSeconds(date));
    return Date{impl_->startOfDayLocked(c.year, c.month, c.day)};
}

Date Calendar::addingDays(int days, Date date) const
{
    if (days == 0 || !std::isfinite(date.seconds)) {
        return date;
    }
    const double whole = wholeSeconds(date);
    // ICU is given whole seconds, so the fraction is set aside and added back: -0.25 splits into
    // -1 and 0.75.
    const double fraction = date.seconds - whole;
    std::lock_guard lock(impl_->mutex);
    DateComponents c = impl_->componentsLocked(whole);
    // Shifting the local day instead of adding 86400 seconds per day keeps the wall-clock time
    // across a clock change. January 30 plus 3 becomes day 33, which is February 2.
    c.day += days;
    return Date{impl_->dateLocked(c) + fraction};
}

Date Calendar::startOfWeek(Date date) const
{
    std::lock_guard lock(impl_->mutex);
    const DateComponents c = impl_->componentsLocked(wholeSeconds(date));
    // Adding 7 keeps the remainder from going negative: weekday 1 with first weekday 2 gives 6
    // days back.
    const int back = (c.weekday - impl_->firstWeekday + 7) % 7;
    return Date{impl_->startOfDayLocked(c.year, c.month, c.day - back)};
}

int Calendar::daysBetween(Date from, Date to) const
{
    // components() takes the mutex itself, so it must not be held here: a std::mutex cannot be
    // locked twice by one thread.
    const DateComponents a = components(from);
    const DateComponents b = components(to);
    // Counts calendar dates, not elapsed time: 23:59 to 00:01 is one day, and so is a day of 23 or
    // 25 hours. The result is negative when `to` falls on an earlier date.
    return static_cast<int>(civil::daysFromCivil(b.year, b.month, b.day) -
                            civil::daysFromCivil(a.year, a.month, a.day));
}

bool Calendar::isDateInSameDay(Date a, Date b) const
{
    const DateComponents x = components(a);
    const DateComponents y = components(b);
    return x.year == y.year && x.month == y.month && x.day == y.day;
}

} // namespace kit
