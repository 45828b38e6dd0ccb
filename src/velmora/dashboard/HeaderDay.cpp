/*
 * Formats the calendar's month and day with leading zeros, so March 5 becomes "03/05" in six
 * bytes.
 */
#include "velmora/dashboard/HeaderDay.hpp"

#include <cstdio>

namespace velmora::HeaderDay {

std::string formatted(kit::Date now, const kit::Calendar& calendar)
{
    const auto parts = calendar.components(now);
    char text[8];
    std::snprintf(text, sizeof text, "%02d/%02d", parts.month, parts.day);
    return text;
}

} // namespace velmora::HeaderDay
