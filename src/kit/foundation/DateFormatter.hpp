#pragma once

#include "kit/foundation/Date.hpp"
#include "kit/foundation/TimeZone.hpp"

#include <memory>
#include <string>

namespace kit {

/// Writes moments as people read them, in a given language and time zone: the medium date without a
/// time ("Dec 14, 2026" in English, year-month-day with the Chinese date signs in Chinese) or the short time
/// without a date ("9:05 PM" in English, "21:05" in Chinese), the two together, or the time with seconds
/// ("9:05:03 PM", "21:05:03").
///
/// The language is chosen by the caller (the interface language), never taken from the system's
/// region. A language the formatting data does not know falls back to its root data; an invalid tag
/// falls back to English. A moment out of range (not a number, or beyond ±300 000 years) is clamped
/// as the calendar clamps it. One formatter may be used from several threads.
class DateFormatter {
  public:
    enum class Style {
        abbreviatedDate,          ///< medium date, no time
        shortTime,                ///< short time, no date
        abbreviatedDateShortTime, ///< medium date with the short time: "Dec 14, 2026, 9:05 PM"
        timeWithSeconds,          ///< the standard (medium) time with seconds, no date
    };

    /// `languageTag`: a BCP 47 tag such as "zh-Hans" or "en".
    DateFormatter(Style style, const std::string& languageTag, const TimeZone& zone);
    DateFormatter(DateFormatter&&) noexcept;
    DateFormatter& operator=(DateFormatter&&) noexcept;
    ~DateFormatter();

    /// The formatter of this style, language and zone, built once and kept for the process; building
    /// one reads the formatting data, so views drawing many rows share these.
    static const DateFormatter& shared(Style style, const std::string& languageTag, const TimeZone& zone);

    std::string string(Date date) const;

    Style style() const;
    const std::string& languageTag() const;
    const TimeZone& timeZone() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace kit
