#pragma once

#include <compare>

namespace kit {

/// A moment in time: seconds since 2001-01-01T00:00:00Z, the reference date every stored time counts
/// from. Fractions are kept; leap seconds are not counted.
struct Date {
    double seconds = 0;

    /// Seconds between 1970-01-01T00:00:00Z and the reference date.
    static constexpr double unixEpochOffset = 978307200.0;

    static constexpr Date fromUnixTime(double unixSeconds) { return Date{unixSeconds - unixEpochOffset}; }
    constexpr double unixTime() const { return seconds + unixEpochOffset; }

    /// Seconds from `other` to this date (positive when this date is later).
    constexpr double timeIntervalSince(Date other) const { return seconds - other.seconds; }
    constexpr Date addingTimeInterval(double interval) const { return Date{seconds + interval}; }

    friend constexpr bool operator==(Date, Date) = default;
    friend constexpr std::partial_ordering operator<=>(Date a, Date b) { return a.seconds <=> b.seconds; }
};

} // namespace kit
