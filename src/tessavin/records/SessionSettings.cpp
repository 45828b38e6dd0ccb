/*
 * Keeps the work and rest lengths and the day-start hour within their limits, finds where a
 * logical day starts, and converts the settings to and from JSON. Reading ends in the same
 * constructor as direct creation, so both follow one set of limits.
 */
#include "tessavin/records/SessionSettings.hpp"

#include "tessavin/records/DayKeys.hpp"

#include "kit/foundation/JsonReader.hpp"
#include "kit/foundation/JsonWriter.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tessavin {

// Finiteness is tested first because clamp would let a NaN through. An infinite work length
// therefore gives 40, not the maximum, while 500 gives 240.
SessionSettings::SessionSettings(double workMinutes, double restMinutes, int dayStartHour)
    : workMinutes_(std::isfinite(workMinutes) ? std::clamp(workMinutes, minimumMinutes, maximumWorkMinutes)
                                              : 40.0),
      restMinutes_(std::isfinite(restMinutes) ? std::clamp(restMinutes, minimumMinutes, maximumRestMinutes)
                                              : 8.0),
      dayStartHour_(std::clamp(dayStartHour, minimumDayStartHour, maximumDayStartHour))
{
}

kit::Date SessionSettings::dayStart(kit::Date date, const kit::Calendar& calendar) const
{
    const std::string key = dayKeys::logicalKey(date, calendar, dayStartHour_);
    // A key made by logicalKey always parses.
    return dayKeys::boundary(key, calendar, dayStartHour_).value_or(date);
}

} // namespace tessavin

using tessavin::SessionSettings;

kit::Json kit::JsonCoding<SessionSettings>::encode(const SessionSettings& value)
{
    JsonWriter writer;
    writer.set("workMinutes", value.workMinutes())
        .set("restMinutes", value.restMinutes())
        .set("dayStartHour", value.dayStartHour());
    return std::move(writer).json();
}

SessionSettings kit::JsonCoding<SessionSettings>::decode(const Json& value, const std::string& path)
{
    const JsonReader reader(value, path);
    const double work = reader.required<double>("workMinutes");
    const double rest = reader.required<double>("restMinutes");
    // Any whole number is accepted and clamped; only a non-integer fails.
    const std::int64_t hour = reader.optionalOr<std::int64_t>("dayStartHour", 0);
    // Clamped in 64 bits before narrowing: 4294967300 gives 6, where a cast first could wrap it to
    // 4.
    const int clampedHour = static_cast<int>(std::clamp<std::int64_t>(
        hour, SessionSettings::minimumDayStartHour, SessionSettings::maximumDayStartHour));
    return SessionSettings(work, rest, clampedHour);
}
