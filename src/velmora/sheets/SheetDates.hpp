#pragma once

#include "kit/foundation/Calendar.hpp"
#include "kit/foundation/Date.hpp"

#include <string>

namespace velmora {

// Dates and times in the sheets: in the calendar's zone and in the interface language ("zh-Hans" or
// "en"), not the system's region, so an English interface on a Chinese system writes English dates.
namespace SheetDates {

// The medium date without a time: "Dec 14, 2026" in English, year, month and day in Chinese.
std::string abbreviatedDate(kit::Date date, const kit::Calendar& calendar);
// The short time without a date: "9:05 PM", "21:05".
std::string shortTime(kit::Date date, const kit::Calendar& calendar);
// The two together: "Dec 14, 2026, 9:05 PM".
std::string abbreviatedDateShortTime(kit::Date date, const kit::Calendar& calendar);

} // namespace SheetDates
} // namespace velmora
