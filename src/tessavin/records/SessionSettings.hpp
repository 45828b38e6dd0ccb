#pragma once

#include "kit/foundation/Calendar.hpp"
#include "kit/foundation/Date.hpp"
#include "kit/foundation/Json.hpp"

namespace tessavin {

/// The rhythm settings. Every way of making one (also reading) clamps, so the values always lie in
/// their ranges: work 1/60 … 240 minutes (40 when not finite), rest 1/60 … 120 (8 when not
/// finite), day start hour 0 … 6.
class SessionSettings {
  public:
    static constexpr int minimumDayStartHour = 0;
    static constexpr int maximumDayStartHour = 6;
    static constexpr double minimumMinutes = 1.0 / 60.0;
    static constexpr double maximumWorkMinutes = 240;
    static constexpr double maximumRestMinutes = 120;

    /// Work 40, rest 8, day start 4: what a fresh document gets.
    SessionSettings() = default;
    SessionSettings(double workMinutes, double restMinutes, int dayStartHour);

    double workMinutes() const { return workMinutes_; }
    double restMinutes() const { return restMinutes_; }
    /// Hour of the wall clock at which a logical day begins.
    int dayStartHour() const { return dayStartHour_; }

    /// The start (boundary) of the logical day that holds `date`: an instant whose calendar date is
    /// that logical day.
    kit::Date dayStart(kit::Date date, const kit::Calendar& calendar) const;

    friend bool operator==(const SessionSettings&, const SessionSettings&) = default;

  private:
    double workMinutes_ = 40;
    double restMinutes_ = 8;
    int dayStartHour_ = 4;
};

} // namespace tessavin

/// A missing `dayStartHour` reads as 0; every value is clamped on reading, never rejected.
template <> struct kit::JsonCoding<tessavin::SessionSettings> {
    static Json encode(const tessavin::SessionSettings& value);
    static tessavin::SessionSettings decode(const Json& value, const std::string& path);
};
