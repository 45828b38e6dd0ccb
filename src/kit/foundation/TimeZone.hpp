#pragma once

#include "kit/foundation/Date.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace kit {

/// An IANA time zone ("Europe/Berlin", "UTC"). A plain value: the rules are looked up
/// from the system's zone database when asked.
class TimeZone {
public:
    /// The zone with this IANA identifier; none when the database does not know it.
    static std::optional<TimeZone> named(std::string_view identifier);
    static TimeZone utc();
    /// The user's zone: $TZ when it names a known zone, else the zone /etc/localtime
    /// points to, else UTC.
    static TimeZone current();

    const std::string& identifier() const { return identifier_; }
    /// Offset of local wall-clock time from UTC at `date`, in seconds (east positive).
    int secondsFromGMT(Date date) const;

    friend bool operator==(const TimeZone&, const TimeZone&) = default;

private:
    explicit TimeZone(std::string identifier) : identifier_(std::move(identifier)) {}
    std::string identifier_;
};

} // namespace kit
