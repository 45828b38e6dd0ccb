/*
 * Builds the inputs for suggestion tests out of short literals: dates, identifiers, records,
 * rounds and tasks. Dates and records share one Shanghai calendar, so a day boundary falls in the
 * same place whatever zone the machine is set to. Rounds and tasks take a small number that fixes
 * their identifier, and `ids` reduces the resulting suggestions to strings for comparison.
 */
#pragma once

#include "kit/foundation/Calendar.hpp"
#include "kit/foundation/TimeZone.hpp"
#include "kit/foundation/Uuid.hpp"
#include "tessavin/records/SessionSnapshot.hpp"
#include "tessavin/suggestions/StartSuggestions.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace suggestions_test {

using namespace tessavin;

/// Seconds in a day.
inline constexpr double day = 86400;

inline const kit::Calendar& shanghai()
{
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid.
    static const kit::Calendar calendar(kit::TimeZone::named("Asia/Shanghai").value());
    return calendar;
}

/// Wall-clock time in Shanghai.
inline kit::Date at(int year, int month, int day, int hour, int minute = 0)
{
    kit::DateComponents c;
    c.year = year;
    c.month = month;
    c.day = day;
    c.hour = hour;
    c.minute = minute;
    return shanghai().date(c);
}

/// Wednesday 15 January 2025, 09:00.
inline kit::Date wednesdayMorning()
{
    return at(2025, 1, 15, 9);
}

inline kit::Date before(kit::Date date, double seconds)
{
    return date.addingTimeInterval(-seconds);
}

inline kit::UUID uuid(std::uint64_t n)
{
    // Both words come from `n` alone: 2 gives the words 2 and 15839. A round and a task built with
    // the same number therefore get the same identifier.
    return kit::UUID::fromRandomWords(n, n * 7919 + 1);
}

/// A fresh record (day start 4) made at `now`.
inline SessionSnapshot record(kit::Date now)
{
    return SessionSnapshot(now, shanghai());
}

enum class Outcome { completed, setAside, inProgress };

/// A round with the given intention started at `started`: completed (with `workSeconds` of work),
/// closed without being completed, or still running.
inline WorkSessionRecord round(std::uint64_t n, const std::string& intention, kit::Date started,
                               Outcome outcome, double workSeconds = 1500)
{
    WorkSessionRecord r;
    r.id = uuid(n);
    r.intention = intention;
    r.startedAt = started;
    r.workSeconds = workSeconds;
    // With the default 1500 s, a completed round completes at +1500 s and closes at +2100 s. One
    // set aside closes at +1500 s with `completedAt` left untouched, and a running one gets
    // neither date.
    if (outcome == Outcome::completed) {
        r.completedAt = started.addingTimeInterval(workSeconds);
        r.closedAt = started.addingTimeInterval(workSeconds + 600);
        r.endReason = WorkSessionRecord::endReasonReturned;
    } else if (outcome == Outcome::setAside) {
        r.closedAt = started.addingTimeInterval(workSeconds);
        r.endReason = WorkSessionRecord::endReasonSetAside;
    }
    return r;
}

inline DailyTask task(std::uint64_t n, const std::string& title, bool important = false,
                      bool complete = false)
{
    DailyTask t;
    t.id = uuid(n);
    t.title = title;
    t.isImportant = important;
    t.isComplete = complete;
    return t;
}

// Keeps the order of the list, so comparing the result checks the ranking too.
inline std::vector<std::string> ids(const std::vector<StartSuggestion>& list)
{
    std::vector<std::string> out;
    for (const StartSuggestion& s : list)
        out.push_back(s.id);
    return out;
}

} // namespace suggestions_test
